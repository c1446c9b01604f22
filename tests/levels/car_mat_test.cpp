// The car mat level: the mud threshold on the counter's readings, the end (clean look, the gun
// switched off and sent away, the confetti loop, the reveal and one hand-off) at several frame
// rates, the spray's sound and haptics, the ratio in the log, the gallery guard, and the bot's and
// a scrubbing player's playthroughs.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "flow/level_complete.h"
#include "levels/household/MatCleaningHandler.h"
#include "platform/audio/audio_source.h"
#include "platform/core/log.h"
#include "platform/input/input.h"
#include "platform/paint/components/paint_components.h"
#include "platform/render/renderer.h"
#include "platform/ui/ui.h"
#include "tests/support/level_run.h"
#include "tests/support/level_test.h"
#include "tools/held_tool.h"

namespace sudsy::test {
namespace {

constexpr const char* kScene = "Car Mat";
constexpr float kRates[] = {1.0f / 30, 1.0f / 60, 1.0f / 90, 1.0f / 120, 1.0f / 144};
// A point on the mat, away from the UI.
constexpr Vec2 kOnMat{270, 480};

class CarMat : public test::LevelTest<MatCleaningHandler> {
protected:
    // Boots and runs the first frame, so that the level has started.
    void BootAt(float dt = 1.0f / 60) {
        Boot(kScene, {.dt = dt});
        Frames(1);
    }

    PaintableLayer& Mud() { return *level->carmat->GetComponent<PaintableLayer>(); }
    CoverageCounterComponent& Counter() {
        return *level->carmat->GetComponent<CoverageCounterComponent>();
    }
    Renderer& MatRenderer() { return *level->carmat->GetComponent<Renderer>(); }
    HeldTool& Gun() { return *level->spraytool->GetComponent<HeldTool>(); }
    float Bar() { return level->fill->fillAmount(); }
    float GunX() { return level->spraytool->transform().localPosition().x; }

    // Most of the mud washed off: a reading above 0 and under the threshold.
    void WashMostOff() {
        test::FillAlpha(Mud(), 1, 0.05f);
        Frames(2);
        ASSERT_GT(Counter().alphaRatio(), 0);
        ASSERT_LE(Counter().alphaRatio(), MatCleaningHandler::kCleanAtMost);
    }
    void Press(Vec2 at = kOnMat) {
        input().PointerDown(at);
        Frames(1);
    }
    void Release(Vec2 at = kOnMat) {
        input().PointerUp(at);
        Frames(1);
    }
    int RatioLines() { return Count("log", {{"text", FloatText(Counter().alphaRatio())}}); }
};

TEST_F(CarMat, TheSceneStartsMuddyWithTheWholeCarpetOpenToTheSpray) {
    BootAt();
    Frames(1);
    ASSERT_TRUE(Counter().hasCounted());
    EXPECT_GT(Counter().alphaRatio(), 0.6f);
    EXPECT_GE(MatRenderer().materialCount(), 2);
    EXPECT_EQ(level->noOfTask, 1);
    EXPECT_EQ(level->incFactor, 1);
    // The gun is on the layer the pointer's rays pass through, and off until held.
    EXPECT_EQ(level->spraytool->layer, 2);
    EXPECT_FALSE(Gun().working());
}

// The test against the counter's reading: at most 0.107, once the counter has counted.
struct ReadingCase {
    const char* name;
    float alpha;  // over `share` of the layer, none elsewhere
    float share;
    bool ends;
};

void PrintTo(const ReadingCase& c, std::ostream* os) {
    *os << c.name;
}

class CarMatReadings : public CarMat, public ::testing::WithParamInterface<ReadingCase> {};

INSTANTIATE_TEST_SUITE_P(
    Readings, CarMatReadings,
    ::testing::Values(ReadingCase{"muddy", 1, 1, false},
                      ReadingCase{"aLittleTooMuchLeft", 1, 0.14f, false},
                      ReadingCase{"justUnder", 1, 0.09f, true},
                      ReadingCase{"aFewSpotsLeft", 1, 0.01f, true},
                      // Washed off completely in one frame: a true 0 once the counter has counted.
                      ReadingCase{"allOffAtOnce", 0, 1, true}),
    [](const ::testing::TestParamInfo<ReadingCase>& p) { return std::string(p.param.name); });

TEST_P(CarMatReadings, TheTaskEndsOnceAtOrUnderTheThreshold) {
    const ReadingCase& c = GetParam();
    BootAt();
    test::FillAlpha(Mud(), c.alpha, c.share);
    Frames(3);
    EXPECT_EQ(level->ended(), c.ends) << "ratio " << Counter().alphaRatio();
    Seconds(4);
    EXPECT_EQ(Bar(), c.ends ? 1 : 0);
    EXPECT_EQ(level->confetti->activeSelf(), c.ends);
}

TEST_F(CarMat, AReadingOfZeroBeforeTheFirstCountDoesNotEndTheTask) {
    Boot(kScene);
    // Kept from counting, the counter reads 0 frame after frame.
    Counter().SetEnabled(false);
    Seconds(2);
    EXPECT_FALSE(Counter().hasCounted());
    EXPECT_FALSE(level->ended());
    Counter().SetEnabled(true);
    Frames(2);
    EXPECT_FALSE(level->ended());
}

class CarMatEnd : public CarMat, public ::testing::WithParamInterface<float> {};

INSTANTIATE_TEST_SUITE_P(FrameTimes, CarMatEnd, ::testing::ValuesIn(kRates));

TEST_P(CarMatEnd, TheGunLeavesThenConfettiTheLoopTheRevealAndOneHandOff) {
    const float dt = GetParam();
    BootAt(dt);
    WashMostOff();
    const double cleanAt = engine().time.sceneTime;
    ASSERT_TRUE(level->ended());
    for (int k = 0; k < 2; ++k) EXPECT_EQ(MatRenderer().sharedMaterials()[k], level->newmat) << k;
    EXPECT_EQ(Mud().opacity, 0);
    EXPECT_FALSE(Gun().enabled());
    EXPECT_FALSE(level->spraytool->GetComponent<PaintBrush>()->enabled());

    ScaledSeconds(1.9);
    EXPECT_LT(GunX(), MatCleaningHandler::kToolAwayX);
    ScaledSeconds(0.2);
    EXPECT_EQ(GunX(), MatCleaningHandler::kToolAwayX);
    EXPECT_FALSE(level->confetti->activeSelf());
    // 1 s after the gun has gone: confetti and the bar's step.
    ScaledSeconds(1);
    EXPECT_TRUE(level->confetti->activeSelf());
    ScaledSeconds(0.3);
    EXPECT_EQ(Bar(), 1);
    ScaledSeconds(8);

    EXPECT_EQ(Haptics("medium"), 36);
    const double loopAt = FirstEventTime(events(), "haptic", {{"pattern", "medium"}});
    const double wooshAt =
        FirstEventTime(events(), "audio", {{"name", "Woosh"}, {"action", "play"}});
    const double handoffAt = FirstEventTime(events(), "handoff", {});
    EXPECT_GE(loopAt - cleanAt, 3 - 1e-3);
    // 150 passes of at least a frame each and of 0.01 s, the reveal with no gap (its mesh
    // arrives 0.2 s in), then 2 s to the hand-off.
    const double revealAt = wooshAt - 0.2;
    EXPECT_GE(revealAt - loopAt, 149 * std::max(dt, 0.01f) - 1e-3);
    EXPECT_NEAR(handoffAt - revealAt, 2, 2.5 * dt);
    EXPECT_EQ(level->reveal.HalfDirtyMesh->transform().localPosition(), Vec3(-0.1f, 0, 0));
    EXPECT_EQ(Of("handoff").size(), 1u);
}

TEST_F(CarMat, HeldThroughTheEndTheGunNeitherFollowsNorPaintsAndTheReleaseStillStopsTheSound) {
    BootAt();
    Press();
    input().PointerMove({300, 500});
    Frames(5);
    ASSERT_TRUE(Gun().working());
    test::FillAlpha(Mud(), 1, 0.05f);
    Frames(2);
    ASSERT_TRUE(level->ended());
    EXPECT_FALSE(Gun().working());
    const float ratio = Counter().alphaRatio();
    const int soft = Haptics("soft");
    // The finger goes on moving over the mat: nothing follows, nothing is washed, no haptics.
    for (int k = 0; k < 30; ++k) {
        input().PointerMove({200.0f + 5 * k, 400.0f + 4 * k});
        Frames(1);
    }
    EXPECT_EQ(Counter().alphaRatio(), ratio);
    EXPECT_EQ(Haptics("soft"), soft);
    EXPECT_GT(GunX(), 2);
    EXPECT_TRUE(level->spraysound->isPlaying());
    Release({350, 520});
    EXPECT_FALSE(level->spraysound->isPlaying());
    // A new press after the end plays nothing.
    Press();
    Frames(5);
    EXPECT_FALSE(level->spraysound->isPlaying());
    EXPECT_EQ(Plays("SpraySound"), 1);
    EXPECT_EQ(Haptics("soft"), soft);
    Release();
}

TEST_F(CarMat, APressSpraysWithTheSoundAndASoftTickOnEveryHeldFrame) {
    BootAt();
    Press();
    EXPECT_TRUE(level->spraysound->isPlaying());
    Frames(9);
    EXPECT_EQ(Haptics("soft"), 10);
    EXPECT_TRUE(Gun().working());
    Release();
    EXPECT_FALSE(level->spraysound->isPlaying());
    Frames(5);
    EXPECT_EQ(Haptics("soft"), 10);
    EXPECT_EQ(Plays("SpraySound"), 1);
}

TEST_F(CarMat, APressOnTheUiNeitherSpraysNorTicks) {
    BootAt();
    const Vec2 bar = ButtonPoint("TaskBar");
    Press(bar);
    input().PointerMove(kOnMat);
    Frames(10);
    EXPECT_FALSE(level->spraysound->isPlaying());
    EXPECT_EQ(Haptics("soft"), 0);
    EXPECT_FALSE(Gun().working());
    Release();
    EXPECT_EQ(Plays("SpraySound"), 0);
}

TEST_F(CarMat, TheRatioGoesToTheLogEveryFrameWithTheGalleryClosedAlsoAfterTheTask) {
    BootAt();
    Frames(2);
    int before = RatioLines();
    Frames(10);
    EXPECT_EQ(RatioLines() - before, 10);
    WashMostOff();
    Seconds(1);
    before = RatioLines();
    Frames(10);
    EXPECT_EQ(RatioLines() - before, 10);
}

TEST_F(CarMat, WithTheGalleryOpenNothingReactsUntilItCloses) {
    BootAt();
    OpenGallery();
    test::FillAlpha(Mud(), 1, 0.05f);
    Press();
    Frames(10);
    Release();
    EXPECT_FALSE(level->ended());
    EXPECT_EQ(Plays("SpraySound"), 0);
    EXPECT_EQ(Haptics("soft"), 0);
    // The counter has taken the new reading, but the level has not looked at it.
    EXPECT_EQ(RatioLines(), 0);
    LevelCompleteScript::i->CrossBtn();
    Frames(3);
    EXPECT_TRUE(level->ended());
    EXPECT_GT(RatioLines(), 0);
}

TEST_F(CarMat, AMatWithOneMaterialSlotTakesTheCleanLookThereAndStillEnds) {
    Boot(kScene);
    MatRenderer().SetMaterials({MatRenderer().sharedMaterial()});
    Frames(1);
    WashMostOff();
    ASSERT_EQ(MatRenderer().materialCount(), 1);
    EXPECT_EQ(MatRenderer().sharedMaterial(), level->newmat);
    EXPECT_TRUE(Logged("carmat has 1 of its 2 material slots"));
    ScaledSeconds(10);
    EXPECT_EQ(Of("handoff").size(), 1u);
}

TEST_F(CarMat, APlayerWhoScrubsTheWholeScreenWashesTheMatClean) {
    BootAt();
    ScrubScreen(10);
    ScrubScreen(10);
    EXPECT_TRUE(level->ended()) << "ratio " << Counter().alphaRatio();
}

class CarMatBot : public ::testing::TestWithParam<float> {};

TEST_P(CarMatBot, PlaysThroughToOneHandOff) {
    const test::LevelRun run = test::PlayLevel({.scene = kScene, .dt = GetParam()});
    ASSERT_TRUE(HandedOffOnce(run));
}

INSTANTIATE_TEST_SUITE_P(FrameTimes, CarMatBot, ::testing::ValuesIn(kRates));

}  // namespace
}  // namespace sudsy::test
