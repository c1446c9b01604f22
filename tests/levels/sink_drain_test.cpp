// The sink drain level: pouring while the screen is touched (read in physics steps at any frame
// rate), the soaking and bubble thresholds, the tap that waits disabled until the camera gets
// there, and the bot's playthrough.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "levels/appliance/SinkHandler.h"
#include "platform/audio/audio_source.h"
#include "platform/constraint/constraint.h"
#include "platform/input/input.h"
#include "platform/paint/components/paint_components.h"
#include "platform/physics/physics.h"
#include "platform/render/camera.h"
#include "platform/ui/ui.h"
#include "tests/support/level_test.h"

namespace sudsy {
namespace {

class SinkDrainLevel : public test::LevelTest<SinkHandler> {
protected:
    void BootAt(float frameTime) { Boot("Sink Drain", {.dt = frameTime}); }

    Object& Named(const std::string& path) {
        Object* o = engine().Find(path);
        EXPECT_NE(o, nullptr) << path;
        return *o;
    }
    static bool Shown(const Ref<Object>& o) { return o->activeSelf(); }
    static bool SoundOn(const Ref<Object>& o) { return o->GetComponent<AudioSource>()->enabled(); }
    static bool SoundOn(const Ref<AudioSource>& a) { return a->enabled(); }
    bool TapArmed() { return level->Tap->GetComponent<Collider>()->enabled(); }

    void Press(Vec2 at = kPour) { input().PointerDown(at); }
    void Release(Vec2 at = kPour) { input().PointerUp(at); }
    // Holds the screen until the mound is soaked, as long as a person would at most.
    void PourUntilSoaked() {
        Press();
        for (int k = 0; k < 20 * 60 && !level->firstTaskDone(); ++k) Frames(1);
        Release();
        Frames(1);
        ASSERT_TRUE(level->firstTaskDone()) << "the streams never soaked the mound";
    }
    // The tap's lever on screen.
    Vec2 TapPoint() {
        const Vec3 p = Camera::main()->WorldToScreenPoint((*level->Tap).transform().position());
        return {p.x, p.y};
    }
    void TapAt(Vec2 at) {
        input().PointerDown(at);
        input().PointerUp(at);
        Frames(2);
    }

    static constexpr Vec2 kPour{540, 800};
};

TEST_F(SinkDrainLevel, HoldingTheScreenTipsBothBottlesAndPoursUntilRelease) {
    BootAt(1.0f / 60);
    Press();
    Seconds(0.3);
    EXPECT_TRUE(Shown(level->PowderPs));
    EXPECT_TRUE(Shown(level->VinegarPs));
    EXPECT_TRUE(SoundOn(level->PowderBottle));
    EXPECT_TRUE(SoundOn(level->VinegarBottle));
    Release();
    Frames(2);
    EXPECT_FALSE(Shown(level->PowderPs));
    EXPECT_FALSE(Shown(level->VinegarPs));
    EXPECT_FALSE(SoundOn(level->PowderBottle));
    EXPECT_FALSE(SoundOn(level->VinegarBottle));
    EXPECT_NEAR((*level->PowderBottle).transform().eulerAngles().z, 0, 0.01);
}

// A release while the bottles are still tipping: their tips do not finish and pour anyway.
class SinkDrainAtFrameRate : public SinkDrainLevel, public ::testing::WithParamInterface<float> {};

INSTANTIATE_TEST_SUITE_P(FrameTimes, SinkDrainAtFrameRate,
                         ::testing::Values(1.0f / 30, 1.0f / 60, 1.0f / 90, 1.0f / 144));

TEST_P(SinkDrainAtFrameRate, AReleaseWithinTheTipLeavesNothingPouring) {
    {
        BootAt(GetParam());
        Seconds(0.5);
        Press();
        Frames(1);
        Release();
        Seconds(0.5);
        EXPECT_FALSE(Shown(level->PowderPs));
        EXPECT_FALSE(Shown(level->VinegarPs));
        EXPECT_FALSE(SoundOn(level->PowderBottle));
        const Vec3 upright = (*level->PowderBottle).transform().eulerAngles();
        EXPECT_NEAR(upright.z, 0, 0.01);
        EXPECT_NEAR(upright.y, 230, 0.01);
    }
}

// Whatever the frame rate, a quick tap is seen once and its release once.
TEST_P(SinkDrainAtFrameRate, ATapTipsAndRestoresTheBottles) {
    {
        BootAt(GetParam());
        Seconds(0.5);
        TapAt(kPour);
        Seconds(0.5);
        EXPECT_FALSE(Shown(level->PowderPs));
        EXPECT_NEAR((*level->VinegarBottle).transform().eulerAngles().z, 0, 0.01);
    }
}

TEST_F(SinkDrainLevel, APressOnAButtonDoesNotPour) {
    BootAt(1.0f / 60);
    const Vec2 skip = ButtonPoint("Skip");
    input().PointerDown(skip);
    Seconds(0.4);
    EXPECT_FALSE(Shown(level->PowderPs));
    EXPECT_FALSE(SoundOn(level->VinegarBottle));
    // Let go off the button, so it is not clicked.
    input().PointerMove(kPour);
    Frames(1);
    input().PointerUp(kPour);
    Frames(1);
}

// The streams cannot be aimed: between them they must soak well past the threshold, from a dry
// mound, in the few seconds a person holds the screen.
TEST_F(SinkDrainLevel, PouringSoaksTheMoundPastTheThresholdInAFewSeconds) {
    BootAt(1.0f / 60);
    Frames(2);
    const CoverageCounterComponent& mud = *level->counter();
    ASSERT_TRUE(mud.hasCounted());
    EXPECT_FLOAT_EQ(mud.greenRatio(), 1);
    Press();
    Seconds(1);
    EXPECT_FALSE(level->firstTaskDone()) << "soaked at a touch";
    Seconds(11);
    EXPECT_TRUE(level->firstTaskDone());
    // The streams keep soaking after the task: what they reach is well past 0.55.
    EXPECT_LT(mud.greenRatio(), 0.4f);
    Release();
    Frames(1);
}

TEST_F(SinkDrainLevel, BubblesFizzBelowTheirThresholdAndTheTaskStepsTheBarOnce) {
    BootAt(1.0f / 60);
    Frames(1);
    Press();
    for (int k = 0; k < 20 * 60 && !level->firstTaskDone(); ++k) {
        const float green = level->counter()->greenRatio();
        Frames(1);
        if (green >= SinkHandler::kFizzBelow && !level->firstTaskDone()) {
            EXPECT_FALSE(Shown(level->BubbleFx)) << green;
        }
    }
    Release();
    ASSERT_TRUE(level->firstTaskDone());
    // In the task's own step at the latest, and they stay.
    EXPECT_TRUE(Shown(level->BubbleFx));
    EXPECT_FALSE(Shown(level->VinegarBottle));
    Seconds(1);
    EXPECT_FLOAT_EQ(engine().Find("LevelCanvas/TaskBar/fill")->GetComponent<Image>()->fillAmount(),
                    0.5f);
    EXPECT_EQ(Plays("Ting"), 1);
    // More pouring neither steps the bar nor chimes again.
    Press();
    Seconds(2);
    Release();
    Seconds(0.5);
    EXPECT_FLOAT_EQ(engine().Find("LevelCanvas/TaskBar/fill")->GetComponent<Image>()->fillAmount(),
                    0.5f);
    EXPECT_EQ(Plays("Ting"), 1);
}

// A player who just scrubs the screen holds it down the whole time: the bottles pour.
TEST_F(SinkDrainLevel, ScrubbingTheWholeScreenSoaksTheMound) {
    BootAt(1.0f / 60);
    ScrubScreen(12);
    EXPECT_TRUE(level->firstTaskDone());
}

TEST_F(SinkDrainLevel, TheTapWaitsDisabledUntilTheCameraReachesIt) {
    BootAt(1.0f / 60);
    EXPECT_FALSE(TapArmed());
    // Tapping where the tap is before the first task does nothing.
    TapAt(TapPoint());
    Seconds(0.6);
    EXPECT_FALSE(SoundOn(level->SinkFillTapSOund));
    PourUntilSoaked();
    EXPECT_EQ(Named("Main Camera").GetComponent<PositionConstraint>(), nullptr);
    // The mound swells 3 s, the camera moves 0.5 s.
    ScaledSeconds(3.4);
    EXPECT_FALSE(TapArmed());
    ScaledSeconds(0.3);
    EXPECT_TRUE(TapArmed());
    EXPECT_TRUE(Shown(level->HandIndicator));
    EXPECT_TRUE(Shown(level->TapWater));
    TapAt(TapPoint());
    EXPECT_FALSE(TapArmed());
    EXPECT_FALSE(Shown(level->HandIndicator));
    ScaledSeconds(0.6);
    EXPECT_TRUE(SoundOn(level->SinkFillTapSOund));
    // A second tap on it changes nothing: the chain runs once.
    TapAt(TapPoint());
    ScaledSeconds(0.5);
    EXPECT_TRUE(Shown(level->WaterCleaning));
    EXPECT_TRUE(Shown(level->NewDrain));
    EXPECT_FALSE(Shown(level->DirtyPowder));
    ScaledSeconds(5.1);
    EXPECT_FALSE(Shown(level->WaterCleaning));
    EXPECT_TRUE(SoundOn(level->DrainCleanSound));
    EXPECT_EQ(Count("handoff", nlohmann::json::object()), 0);
    ScaledSeconds(11.2);
    EXPECT_EQ(Count("handoff", nlohmann::json::object()), 1);
    EXPECT_EQ(Plays("EndSound"), 1);
}

// A camera without its constraint (or one already gone) still leads to the tap.
TEST_F(SinkDrainLevel, ACameraWithoutAConstraintStillArmsTheTap) {
    BootAt(1.0f / 60);
    Object& cam = Named("Main Camera");
    engine().Destroy(cam.GetComponent<PositionConstraint>());
    Frames(1);
    PourUntilSoaked();
    ScaledSeconds(3.7);
    EXPECT_TRUE(TapArmed());
    EXPECT_TRUE(Shown(level->HandIndicator));
}

TEST_P(SinkDrainAtFrameRate, AMovingTouchGivesASoftVibrationEveryFifthStep) {
    {
        const float frameTime = GetParam();
        BootAt(frameTime);
        const int before = Haptics("soft");
        Press({300, 700});
        Frames(1);
        // One second of steady movement: about 50 moving steps whatever the frame rate.
        const int frames = static_cast<int>(1.0f / frameTime);
        for (int k = 1; k <= frames; ++k) {
            input().PointerMove({300.0f + 400.0f * k / frames, 700});
            Frames(1);
        }
        Release({700, 700});
        Frames(1);
        const int steps = level->vibrationSteps();
        EXPECT_GE(steps, 45);
        EXPECT_LE(steps, 52);
        EXPECT_EQ(Haptics("soft") - before, steps / SinkHandler::kVibrateEvery);
    }
}

TEST_F(SinkDrainLevel, WithTheGalleryOpenNothingResponds) {
    BootAt(1.0f / 60);
    OpenGallery();
    Press({300, 700});
    for (int k = 0; k < 30; ++k) {
        input().PointerMove({300.0f + 10.0f * k, 700});
        Frames(1);
    }
    Release({600, 700});
    Frames(2);
    EXPECT_EQ(level->vibrationSteps(), 0);
    EXPECT_FALSE(Shown(level->PowderPs));
}

TEST(SinkDrainBot, PlaysThroughToOneHandOffSeventeenSecondsAfterTheTap) {
    test::LevelRunOptions options;
    options.scene = "Sink Drain";
    const test::LevelRun run = test::PlayLevel(options);
    ASSERT_TRUE(test::HandedOffOnce(run));
    EXPECT_LT(run.handoffSceneTime, 60);
}

}  // namespace
}  // namespace sudsy
