// The laser tray level: the shared one-tool cases, the dirt on the tray's top face only, and
// LoadNew, which goes straight to the weighing scale.
#include <gtest/gtest.h>

#include <vector>

#include "levels/appliance/LaserScriipt.h"
#include "tests/levels/one_tool_level_test.h"

namespace sudsy::test {
namespace {

struct LaserTray {
    using Controller = LaserScriipt;
    static constexpr const char* kScene = "Laser Tray";
    static std::vector<PaintableLayer*> Dirt(Controller& level) {
        return {level.DirtyTray->GetComponent<PaintableLayer>()};
    }
};

INSTANTIATE_TYPED_TEST_SUITE_P(LaserTray, OneToolLevelTest, LaserTray);

class LaserTrayLevel : public LevelTest<LaserScriipt> {};

TEST_F(LaserTrayLevel, TheSceneHoldsOneCounterOnTheTraysTopFace) {
    Boot("Laser Tray");
    Frames(2);
    EXPECT_EQ(&level->CC->object(), &*level->DirtyTray);
    const PaintableLayer& dirt = *level->DirtyTray->GetComponent<PaintableLayer>();
    // A flat face, facing up to the camera.
    EXPECT_NEAR(dirt.localBounds().max.y - dirt.localBounds().min.y, 0, 1e-4);
    EXPECT_GT(level->DirtyTray->transform().up().y, 0.99f);
    int counters = 0;
    for (const auto& o : engine().objects())
        if (o->alive() && o->GetComponent<CoverageCounterComponent>()) ++counters;
    EXPECT_EQ(counters, 1);
}

TEST_F(LaserTrayLevel, LoadNewGoesStraightToTheWeighingScale) {
    Boot("Laser Tray");
    Frames(1);
    level->LoadNew();
    Frames(2);
    EXPECT_EQ(engine().sceneName(), "WeightScaeCleaning");
}

}  // namespace
}  // namespace sudsy::test
