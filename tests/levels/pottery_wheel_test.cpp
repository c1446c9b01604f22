// The pottery wheel: the hold button's scrape and squeeze counted at 60 frames a second of
// holding whatever the frame rate, the water's spread, the downward wipe and its end, presses
// that miss the button or start on the UI, and the bot's playthrough.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "levels/household/SpongeDrag.h"
#include "levels/household/potteryScript.h"
#include "platform/input/input.h"
#include "platform/render/particles.h"
#include "platform/render/renderer.h"
#include "platform/tween/tween.h"
#include "platform/ui/ui.h"
#include "tests/support/level_test.h"

namespace sudsy {
namespace {

constexpr float kRates[] = {1.0f / 30, 1.0f / 60, 1.0f / 144};

class PotteryLevel : public test::LevelTest<potteryScript> {
protected:
    void Start(float dt = 1.0f / 60) {
        Boot("Pottery Wheel", {.dt = dt});
        Seconds(1.4);  // the intro's camera move shows the button at 1.25 s
    }
    // Frames covering `frames` sixtieths of a second.
    void Sixtieths(int frames) { Frames(static_cast<int>(std::ceil(frames / 60.0 / dt() - 1e-3))); }
    void PressButton() { input().PointerDown(ButtonPoint("HoldButton")); }
    void ReleaseButton() {
        input().PointerUp(ButtonPoint("HoldButton"));
        Frames(1);
    }
    // Holds the button for `frames` held frames at 60 a second, then lets go.
    void HoldButton(int frames) {
        PressButton();
        Sixtieths(frames);
        ReleaseButton();
    }
    // Scrapes, squeezes and waits until the sponge's wipe is on.
    void ReachWipe() {
        HoldButton(72);
        ScaledSeconds(2.1);  // the rib leaves (1 s), the squeeze opens 1 s later
        HoldButton(17);
        ScaledSeconds(5.0);  // the water spreads, the sponge moves and shrinks
        ASSERT_TRUE(sponge().enabled());
    }
    SpongeDrag& sponge() { return *level->Sponge->GetComponent<SpongeDrag>(); }
    float WipeScale() { return sponge().FinalPlane->transform().localScale().x; }
    float Blend(const Ref<Object>& o) {
        return o->GetComponent<SkinnedMeshRenderer>()->GetBlendShapeWeight(0);
    }
    // Drags over the middle of the screen for `frames` held frames at 60 a second, `dy`
    // pixels a frame (down when negative); starts at `from` (a share of the height).
    void Drag(int frames, float dy, float from = 0.6f) {
        const Vec2 size = input().screenSize();
        Vec2 at{size.x * 0.5f, size.y * from};
        input().PointerDown(at);
        const int n = static_cast<int>(std::ceil(frames / 60.0 / dt() - 1e-3));
        for (int k = 0; k < n; ++k) {
            at.y += dy * dt() * 60;
            input().PointerMove(at);
            Frames(1);
        }
        input().PointerUp(at);
        Frames(1);
    }
    int ContinuousVibrations() const { return Count("haptic", {{"request", "continuous"}}); }
};

class PotteryRates : public PotteryLevel, public ::testing::WithParamInterface<float> {};

TEST_P(PotteryRates, TheScrapeEndsOnTheSeventyFirstHeldFrameAtSixtyASecond) {
    Start(GetParam());
    HoldButton(70);
    EXPECT_FALSE(level->isBlendStop);
    EXPECT_NEAR(level->BlendVal, 84.0f, 1e-3f);
    // One more (a 30 Hz frame holds two) passes 85.
    HoldButton(1);
    EXPECT_TRUE(level->isBlendStop);
    EXPECT_GT(level->BlendVal, 85.0f);
    // The 72nd frame takes it to 86.4, where it stops.
    HoldButton(30);
    EXPECT_NEAR(level->BlendVal, 86.4f, 1e-3f);
    EXPECT_NEAR(Blend(level->Clay), 85.2f, 1e-3f);
    EXPECT_NEAR(Blend(level->Scrapper), 85.2f, 1e-3f);
    EXPECT_NEAR(level->fill->fillAmount(), 1.0f / 3, 1e-4f);
}

TEST_P(PotteryRates, TheWipeEndsOnTheFortyFirstDownwardFrameAtSixtyASecond) {
    Start(GetParam());
    ReachWipe();
    Drag(40, -6);
    EXPECT_LT(WipeScale(), 1.0f);
    EXPECT_FALSE(Logged("Restart"));
    Drag(1, -6);
    EXPECT_NEAR(WipeScale(), 1.025f, 1e-4f);
    Frames(1);
    EXPECT_EQ(Count("log", {{"text", "Restart"}}), 1);
    // More wiping neither grows it nor restarts the end.
    Drag(30, -6);
    EXPECT_NEAR(WipeScale(), 1.025f, 1e-4f);
    EXPECT_EQ(Count("log", {{"text", "Restart"}}), 1);
}

INSTANTIATE_TEST_SUITE_P(FrameTimes, PotteryRates, ::testing::ValuesIn(kRates));

TEST_F(PotteryLevel, TheFirstPressShowsTheDishAndReleasingPausesTheScrape) {
    Start();
    EXPECT_TRUE(level->CanvasObj->activeSelf());
    EXPECT_TRUE(level->Hand1->activeSelf());
    HoldButton(30);
    EXPECT_FALSE(level->Clay2->activeSelf());
    EXPECT_TRUE(level->Clay->activeSelf());
    EXPECT_FALSE(level->Hand1->activeSelf());
    const float paused = level->BlendVal;
    Seconds(1);
    EXPECT_EQ(level->BlendVal, paused);
    HoldButton(41);
    EXPECT_TRUE(level->isBlendStop);
}

TEST_F(PotteryLevel, TheSqueezeOpensASecondAfterTheRibHasLeftAndTakesSeventeenFrames) {
    Start();
    HoldButton(72);
    // Holding while the rib leaves does nothing to the sponge.
    HoldButton(60);
    EXPECT_EQ(level->SpongeBlendVal, 0);
    EXPECT_FALSE(level->isFirstBlendComplete);
    ScaledSeconds(1.1);
    EXPECT_TRUE(level->isFirstBlendComplete);
    EXPECT_EQ(Plays("Woosh"), 1);
    EXPECT_FALSE(level->Scrapper->GetComponent<Renderer>()->enabled());
    HoldButton(16);
    EXPECT_EQ(level->SpongeBlendVal, 48);
    EXPECT_EQ(Plays("WaterDropSound"), 0);
    HoldButton(1);
    EXPECT_EQ(level->SpongeBlendVal, 51);
    EXPECT_EQ(Plays("WaterDropSound"), 1);
    EXPECT_TRUE(level->isSpongeWaterStopped);
    EXPECT_TRUE(level->ResetSpongeBlendVal);
}

TEST_F(PotteryLevel, ReleasingDuringTheWaterStopsItsParticlesButTheSpreadGoesOn) {
    Start();
    HoldButton(72);
    ScaledSeconds(2.1);
    PressButton();
    Sixtieths(20);
    EXPECT_TRUE(level->waterPs->isPlaying());
    ReleaseButton();
    EXPECT_FALSE(level->waterPs->isPlaying());
    const float bar = level->fill->fillAmount();
    ScaledSeconds(2.6);
    EXPECT_NEAR(level->CleaningPlane->transform().localScale().x, 1.0f, 1e-5f);
    ScaledSeconds(0.3);
    EXPECT_NEAR(level->fill->fillAmount(), bar + 1.0f / 3, 1e-4f);
    // The camera rides on the sponge to its place, then turns to look down on the dish.
    ScaledSeconds(4.5);
    EXPECT_EQ(level->Cam->transform().parent(), nullptr);
    const Vec3 cam = level->Cam->transform().position();
    EXPECT_NEAR(cam.y, 5.6f, 1e-3f);
    EXPECT_NEAR(cam.z, -3.0f, 1e-3f);
    EXPECT_TRUE(sponge().enabled());
    EXPECT_FALSE(level->CanvasObj->activeSelf());
    EXPECT_TRUE(level->Hand3->activeSelf());
}

TEST_F(PotteryLevel, APressBesideTheButtonVibratesButNeitherScrapesNorSqueezes) {
    Start();
    const int vibrations = ContinuousVibrations();
    Drag(30, 0, 0.5f);
    EXPECT_EQ(level->BlendVal, 0.0f);
    EXPECT_FALSE(level->isPressed);
    EXPECT_EQ(ContinuousVibrations(), vibrations + 1);
}

TEST_F(PotteryLevel, OnlyHeldDownwardFramesWipe) {
    Start();
    ReachWipe();
    // Press anywhere hides the hint.
    Drag(30, 6);
    EXPECT_FALSE(level->Hand3->activeSelf());
    EXPECT_EQ(WipeScale(), 0.0f);
    Drag(10, 0);
    EXPECT_EQ(WipeScale(), 0.0f);
    const float z = level->Sponge->transform().position().z;
    Drag(10, -6);
    EXPECT_NEAR(WipeScale(), 0.25f, 1e-4f);
    EXPECT_NEAR(level->Sponge->transform().position().z, z - 0.2f, 1e-4f);
}

TEST_F(PotteryLevel, ADragThatStartsOnTheSkipButtonDoesNotWipe) {
    Start();
    ReachWipe();
    input().PointerDown(ButtonPoint("Skip"));
    Vec2 at = ButtonPoint("Skip");
    for (int k = 0; k < 60; ++k) {
        at.y -= 8;
        input().PointerMove(at);
        Frames(1);
    }
    EXPECT_EQ(WipeScale(), 0.0f);
}

TEST_F(PotteryLevel, AHoldOnTheButtonThatOutlastsItDoesNotWipe) {
    Start();
    HoldButton(72);
    ScaledSeconds(2.1);
    // Held from the squeeze until the wipe is on, then dragged down without letting go.
    Vec2 at = ButtonPoint("HoldButton");
    input().PointerDown(at);
    ScaledSeconds(5.0);
    ASSERT_TRUE(sponge().enabled());
    for (int k = 0; k < 60; ++k) {
        at.y -= 4;
        input().PointerMove(at);
        Frames(1);
    }
    EXPECT_EQ(WipeScale(), 0.0f);
    // A fresh press wipes.
    input().PointerUp(at);
    Frames(1);
    Drag(10, -6);
    EXPECT_NEAR(WipeScale(), 0.25f, 1e-4f);
}

TEST_F(PotteryLevel, TheWipeEndsTheLevelWithTheBarFullAndOneHandOff) {
    Start();
    ReachWipe();
    Drag(45, -6);
    EXPECT_EQ(sponge().object().GetComponent<Renderer>()->enabled(), false);
    // Two seconds after the wipe the camera rises for a second; the chime comes half-way.
    ScaledSeconds(2.6);
    EXPECT_EQ(Plays("AfterChime"), 1);
    EXPECT_EQ(Plays("EndSound"), 0);
    ScaledSeconds(0.5);
    EXPECT_EQ(Plays("EndSound"), 1);
    EXPECT_NEAR(level->fill->fillAmount(), 1.0f, 1e-5f);
    const Vec3 cam = level->Cam->transform().localPosition();
    EXPECT_NEAR(cam.y, 8.079f, 1e-3f);
    EXPECT_NEAR(cam.z, -1.049f, 1e-3f);
    ScaledSeconds(4);
    EXPECT_EQ(Count("handoff", {}), 1);
    EXPECT_EQ(Plays("Wosh"), 1);
}

TEST_F(PotteryLevel, TheEndRunsThroughWithoutTheWheelsTurningTween) {
    Start();
    ReachWipe();
    engine().Destroy(sponge().CleanPlane->GetComponent<PresetTween>());
    Frames(1);
    Drag(45, -6);
    ScaledSeconds(6);
    EXPECT_EQ(Count("handoff", {}), 1);
}

class PotteryBot : public ::testing::TestWithParam<float> {};

TEST_P(PotteryBot, PlaysThroughToOneHandOff) {
    const test::LevelRun run = test::PlayLevel({.scene = "Pottery Wheel", .dt = GetParam()});
    ASSERT_TRUE(test::HandedOffOnce(run));
    EXPECT_LT(run.handoffSceneTime, 60);
}

INSTANTIATE_TEST_SUITE_P(FrameTimes, PotteryBot, ::testing::ValuesIn(kRates));

}  // namespace
}  // namespace sudsy
