// The test level, the template of a new level: scrubs shrink the spot, the task waits for the
// paint-enabling delay, and the completion reveals and hands off once.
#include <gtest/gtest.h>

#include "levels/frame/test_level.h"
#include "platform/input/input.h"
#include "platform/ui/ui.h"
#include "tests/support/level_test.h"

namespace sudsy {
namespace {

class TestLevel : public test::LevelTest<TestLevelScript> {
protected:
    void SetUp() override { Boot("Test Level"); }
    void Scrub() {
        input().PointerDown(kSpot);
        Frames(1);
        input().PointerUp(kSpot);
        Frames(1);
    }
    float Fill() const { return level->fill->fillAmount(); }

    static constexpr Vec2 kSpot{540, 1150};
};

TEST_F(TestLevel, ScrubsBeforeTheDelayCountButTheTaskWaitsForIt) {
    for (int k = 0; k < 5; ++k) Scrub();
    EXPECT_EQ(level->scrubs(), 5);
    EXPECT_EQ(Fill(), 0);
    Seconds(1.2);
    EXPECT_GT(Fill(), 0);
}

TEST_F(TestLevel, RevealsThenHandsOffOnceWithTheEndEffect) {
    Seconds(1.1);
    for (int k = 0; k < 5; ++k) Scrub();
    Seconds(0.6);
    EXPECT_FALSE(level->reveal.BeforeAfterCanvas->activeSelf());
    Seconds(1.5);
    EXPECT_TRUE(level->reveal.BeforeAfterCanvas->activeSelf());
    Seconds(2);
    EXPECT_EQ(Of("handoff").size(), 1u);
    EXPECT_EQ(Plays("Woosh"), 1);
    EXPECT_EQ(Plays("InterfaceSFx"), 1);
    for (int k = 0; k < 3; ++k) Scrub();
    Seconds(3);
    EXPECT_EQ(Of("handoff").size(), 1u);
}

TEST(TestLevelBot, PlaysThroughToOneHandOff) {
    test::LevelRunOptions options;
    options.scene = "Test Level";
    const test::LevelRun run = test::PlayLevel(options);
    ASSERT_TRUE(test::HandedOffOnce(run));
}

}  // namespace
}  // namespace sudsy
