// The carpet level: the shared one-tool cases (its test and touches run every frame), the ratio
// logged only while the rug is dirty, and the foam where the spray meets the rug.
#include <gtest/gtest.h>

#include <vector>

#include "levels/appliance/CarpetCleanerSccript.h"
#include "tests/levels/one_tool_level_test.h"

namespace sudsy::test {
namespace {

struct Carpet {
    using Controller = CarpetCleanerSccript;
    static constexpr const char* kScene = "Carpet";
    static std::vector<PaintableLayer*> Dirt(Controller& level) {
        return {level.DirtyCarpet->GetComponent<PaintableLayer>()};
    }
};

INSTANTIATE_TYPED_TEST_SUITE_P(Carpet, OneToolLevelTest, Carpet);

class CarpetLevel : public LevelTest<CarpetCleanerSccript> {
protected:
    int RatioLines() {
        int lines = 0;
        for (const auto& e : Of("log"))
            if (e.value("text", "").find_first_not_of("0123456789.e-") == std::string::npos)
                ++lines;
        return lines;
    }
};

TEST_F(CarpetLevel, TheRatioIsLoggedEveryFrameOnlyWhileTheRugIsDirty) {
    Boot("Carpet");
    Frames(30);
    EXPECT_GE(RatioLines(), 30);
    Seconds(3);
    test::FillAlpha(*level->DirtyCarpet->GetComponent<PaintableLayer>(), 0);
    Frames(3);
    ASSERT_TRUE(level->Cleanerbool);
    const int atEnd = RatioLines();
    Frames(30);
    EXPECT_EQ(RatioLines(), atEnd);
}

TEST_F(CarpetLevel, TheSprayFoamsWhereItMeetsTheRug) {
    Boot("Carpet");
    Frames(2);
    ParticleSystem& bubbles =
        *level->Pipe->transform().Find("Bubbles")->object().GetComponent<ParticleSystem>();
    EXPECT_FALSE(bubbles.isPlaying());
    input().PointerDown({270, 480});
    Seconds(0.5);
    EXPECT_TRUE(bubbles.isPlaying());
    input().PointerUp({270, 480});
    Frames(1);
}

}  // namespace
}  // namespace sudsy::test
