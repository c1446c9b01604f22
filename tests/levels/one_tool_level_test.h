#pragma once
// The cases every one-tool level shares (laser tray, weighing scale, carpet, knife), as a typed
// suite each level's test file instantiates with its own description: the threshold on either
// side, the 3 s wait before the test counts, the touch that switches the tool's effect and sound
// on and off (read once per press at any frame rate, never from a press on a button), the soft
// vibrations of a moving touch, the gallery that stops it all, the end with or without a camera
// constraint, and the bot's playthrough at the frame rates players have.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "flow/level_complete.h"
#include "levels/appliance/one_tool_level.h"
#include "platform/audio/audio_source.h"
#include "platform/constraint/constraint.h"
#include "platform/input/input.h"
#include "platform/paint/components/paint_components.h"
#include "platform/render/renderer.h"
#include "platform/ui/ui.h"
#include "tests/support/level_run.h"
#include "tests/support/level_test.h"

namespace sudsy::test {

// A level's description: `Controller`, `kScene`, and the dirt layers that must all be clean.
//     struct LaserTray { using Controller = LaserScriipt; static constexpr const char* kScene =
//         "Laser Tray"; static std::vector<PaintableLayer*> Dirt(Controller&); };
template <class Level>
class OneToolLevelTest : public LevelTest<typename Level::Controller> {
protected:
    using Base = LevelTest<typename Level::Controller>;
    using Base::Frames;
    using Base::input;
    using Base::level;
    using Base::Seconds;

    static constexpr const OneToolRow& kRow = Level::Controller::kRow;
    static constexpr Vec2 kMiddle{540, 900};

    void BootAt(float frameTime = 1.0f / 60) {
        Base::Boot(Level::kScene, {.dt = frameTime});
        Frames(1);
    }
    // Every dirt layer of the level to `share` dirty.
    void DirtAll(float share) {
        for (PaintableLayer* layer : Level::Dirt(*level)) {
            if (share == 0)
                FillAlpha(*layer, 0);
            else
                FillAlpha(*layer, 1, share);
        }
    }
    Object& Effect() { return level->parts().effect.Require(); }
    AudioSource& Sound() { return level->parts().sound.Require(); }
    Object& Tool() { return level->parts().tool.Require(); }
    Object& Dirty() { return level->parts().dirty.Require(); }
    float Bar() { return level->fill->fillAmount(); }
    int Handoffs() { return this->Count("handoff", nlohmann::json::object()); }
    int Stops() { return this->Count("haptic", {{"request", "stop"}}); }
    // The time from the task's end to the hand-off, as the level's sequence adds it up.
    static double SequenceSeconds() {
        return kRow.firstWait + kRow.waitAfterCamera + kRow.finalWait;
    }

    void Press(Vec2 at = kMiddle) {
        input().PointerDown(at);
        Frames(1);
        Seconds(0.05);
    }
    void Release(Vec2 at = kMiddle) {
        input().PointerUp(at);
        Frames(1);
        Seconds(0.05);
    }
};

TYPED_TEST_SUITE_P(OneToolLevelTest);

TYPED_TEST_P(OneToolLevelTest, StartsDirtyWithTheToolOffAndTheBarEmpty) {
    this->BootAt();
    this->Frames(2);
    for (PaintableLayer* layer : TypeParam::Dirt(*this->level)) {
        ASSERT_NE(layer->layer(), nullptr);
    }
    ASSERT_TRUE(this->level->CC->hasCounted());
    EXPECT_GT(this->level->CC->alphaRatio(), 0.95f);
    EXPECT_FALSE(this->Effect().activeInHierarchy());
    EXPECT_FALSE(this->Sound().enabled());
    EXPECT_EQ(this->Bar(), 0);
}

// Just below the threshold ends the task once; just above keeps the level in play.
TYPED_TEST_P(OneToolLevelTest, TheTaskEndsOnceJustBelowItsThresholdAndNotJustAbove) {
    struct Case {
        float share;
        bool ends;
    };
    const float at = this->kRow.cleanBelow;
    for (const Case c : {Case{at + 0.02f, false}, Case{at - 0.02f, true}}) {
        SCOPED_TRACE(c.share);
        this->BootAt();
        this->DirtAll(c.share);
        this->Seconds(3.2);
        EXPECT_EQ(this->level->Cleanerbool, c.ends);
        EXPECT_EQ(this->Tool().activeSelf(), !c.ends);
        EXPECT_EQ(this->Dirty().template GetComponent<MeshRenderer>()->enabled(), !c.ends);
        this->Seconds(1);
        EXPECT_NEAR(this->Bar(), c.ends ? 1 : 0, 1e-5);
        if (c.ends) {
            EXPECT_EQ(this->Sound().volume(), 0);
        }
        this->TearDown();
    }
}

TYPED_TEST_P(OneToolLevelTest, ACleanLayerInTheFirstThreeSecondsWaitsForThePaintEnabler) {
    this->BootAt();
    this->DirtAll(0);
    this->ScaledSeconds(2.9);
    EXPECT_FALSE(this->level->Waitbool);
    EXPECT_FALSE(this->level->Cleanerbool);
    this->ScaledSeconds(0.2);
    EXPECT_TRUE(this->level->Waitbool);
    EXPECT_TRUE(this->level->Cleanerbool);
}

// The whole sequence after the task: the camera at the end view, the reveal, one hand-off at the
// sum of the level's waits.
TYPED_TEST_P(OneToolLevelTest, TheEndMovesTheCameraRevealsAndHandsOffOnce) {
    this->BootAt();
    this->Seconds(3.1);
    this->DirtAll(0);
    this->Frames(2);
    ASSERT_TRUE(this->level->Cleanerbool);
    const double ended = this->engine().time.sceneTime;
    this->Seconds(this->SequenceSeconds() + 1);
    EXPECT_EQ(this->Handoffs(), 1);
    const double handoff = FirstEventTime(this->events(), "handoff", nlohmann::json::object());
    EXPECT_NEAR(handoff - ended, this->SequenceSeconds(), 0.1);
    const Vec3 cam = this->level->Cam->transform().localPosition();
    EXPECT_NEAR(glm::distance(cam, this->kRow.revealView), 0, 1e-3);
    EXPECT_FALSE(this->level->Cam->template GetComponent<PositionConstraint>());
    EXPECT_NEAR(glm::distance(this->level->reveal.HalfDirtyMesh->transform().localPosition(),
                              this->kRow.revealPosition),
                0, 1e-3);
    EXPECT_EQ(this->Plays("EndSound"), 1);
    EXPECT_EQ(this->Plays("Ting"), this->kRow.chime ? 1 : 0);
}

// A camera with no constraint left (or none authored) still makes its end move.
TYPED_TEST_P(OneToolLevelTest, ACameraWithoutAConstraintStillEnds) {
    this->BootAt();
    this->engine().Destroy(this->level->Cam->template GetComponent<PositionConstraint>());
    this->Seconds(3.1);
    this->DirtAll(0);
    this->Seconds(this->SequenceSeconds() + 1);
    EXPECT_EQ(this->Handoffs(), 1);
}

// Presses and releases are seen once however many physics steps a frame holds.
TYPED_TEST_P(OneToolLevelTest, ATouchShowsTheEffectUntilItsReleaseAtEveryFrameRate) {
    for (const float dt : {1.0f / 30, 1.0f / 60, 1.0f / 90, 1.0f / 120, 1.0f / 144}) {
        SCOPED_TRACE(1 / dt);
        this->BootAt(dt);
        const int stops = this->Stops();
        this->Press();
        EXPECT_TRUE(this->Effect().activeInHierarchy());
        EXPECT_TRUE(this->Sound().enabled());
        this->Release();
        EXPECT_FALSE(this->Effect().activeInHierarchy());
        EXPECT_FALSE(this->Sound().enabled());
        EXPECT_EQ(this->Stops() - stops, 1);
        // A tap, down and up in one frame, leaves the tool off too.
        this->input().PointerDown(this->kMiddle);
        this->input().PointerUp(this->kMiddle);
        this->Seconds(0.1);
        EXPECT_FALSE(this->Effect().activeInHierarchy());
        this->TearDown();
    }
}

// At a high frame rate one physics step can follow both a release and a new press.
TYPED_TEST_P(OneToolLevelTest, ALiftAndAPressBetweenTwoStepsKeepTheToolOn) {
    this->BootAt(1.0f / 144);
    this->Press();
    for (int phase = 0; phase < 3; ++phase) {
        SCOPED_TRACE(phase);
        this->Frames(phase + 1);
        this->input().PointerUp(this->kMiddle);
        this->Frames(1);
        this->input().PointerDown(this->kMiddle);
        this->Seconds(0.05);
        EXPECT_TRUE(this->Effect().activeInHierarchy());
        EXPECT_TRUE(this->Sound().enabled());
    }
    this->Release();
    EXPECT_FALSE(this->Effect().activeInHierarchy());
}

TYPED_TEST_P(OneToolLevelTest, APressOnAButtonStartsNoTool) {
    this->BootAt();
    const Vec2 skip = this->ButtonPoint("Skip");
    const Vec3 toolAt = this->Tool().transform().position();
    this->input().PointerDown(skip);
    this->Seconds(0.2);
    EXPECT_NEAR(glm::distance(this->Tool().transform().position(), toolAt), 0, 1e-4)
        << "the tool followed a press on a button";
    EXPECT_FALSE(this->Effect().activeInHierarchy());
    EXPECT_FALSE(this->Sound().enabled());
    this->input().PointerUp(skip);
    this->Seconds(0.1);
    EXPECT_EQ(this->Stops(), 0);
}

// A moving touch gives a soft vibration on every fifth run it moves in, and ending it stops.
TYPED_TEST_P(OneToolLevelTest, AMovingTouchVibratesEveryFifthRunAndItsEndStops) {
    this->BootAt();
    this->input().PointerDown(this->kMiddle);
    this->Frames(3);
    const int began = this->Haptics("soft");
    const int before = this->level->counter;
    for (int k = 1; k <= 40; ++k) {
        this->input().PointerMove(this->kMiddle + Vec2{static_cast<float>(k % 2) * 30, 0});
        this->Frames(1);
    }
    const int moved = this->level->counter - before;
    EXPECT_GE(moved, 20);
    EXPECT_EQ(this->Haptics("soft") - began, (before + moved) / 5 - before / 5);
    this->input().PointerUp(this->kMiddle);
    this->Seconds(0.1);
    EXPECT_EQ(this->Stops(), 1);
}

TYPED_TEST_P(OneToolLevelTest, WithTheGalleryOpenTouchesAndTheTestWait) {
    this->BootAt();
    this->Seconds(3.1);
    this->OpenGallery();
    this->DirtAll(0);
    this->Press();
    EXPECT_FALSE(this->Effect().activeInHierarchy());
    this->Seconds(0.5);
    EXPECT_FALSE(this->level->Cleanerbool);
    this->Release();
    frame::CloseGallery();
    this->Seconds(0.5);
    EXPECT_TRUE(this->level->Cleanerbool);
}

// The effect is the tool's child: once the tool is hidden a touch shows nothing, though the
// level still switches the effect.
TYPED_TEST_P(OneToolLevelTest, TouchesAfterTheEndShowNothing) {
    this->BootAt();
    this->Seconds(3.1);
    this->DirtAll(0);
    this->Seconds(0.2);
    ASSERT_TRUE(this->level->Cleanerbool);
    this->Press();
    EXPECT_FALSE(this->Effect().activeInHierarchy());
    EXPECT_EQ(this->Sound().volume(), 0);
    this->Release();
}

TYPED_TEST_P(OneToolLevelTest, APlayerWhoJustScrubsTheScreenFinishes) {
    this->BootAt();
    for (int k = 0; k < 4 && !this->level->Cleanerbool; ++k) this->ScrubScreen(8, 14);
    ASSERT_TRUE(this->level->Cleanerbool) << this->level->CC->alphaRatio();
    this->Seconds(this->SequenceSeconds() + 1);
    EXPECT_EQ(this->Handoffs(), 1);
}

TYPED_TEST_P(OneToolLevelTest, TheBotPlaysThroughAtEveryFrameRate) {
    for (const float dt : {1.0f / 30, 1.0f / 60, 1.0f / 144}) {
        SCOPED_TRACE(1 / dt);
        LevelRunOptions options;
        options.scene = TypeParam::kScene;
        options.dt = dt;
        const LevelRun run = PlayLevel(options);
        ASSERT_TRUE(HandedOffOnce(run));
        EXPECT_GE(run.handoffSceneTime, 3 + this->SequenceSeconds());
    }
}

REGISTER_TYPED_TEST_SUITE_P(OneToolLevelTest, StartsDirtyWithTheToolOffAndTheBarEmpty,
                            TheTaskEndsOnceJustBelowItsThresholdAndNotJustAbove,
                            ACleanLayerInTheFirstThreeSecondsWaitsForThePaintEnabler,
                            TheEndMovesTheCameraRevealsAndHandsOffOnce,
                            ACameraWithoutAConstraintStillEnds,
                            ATouchShowsTheEffectUntilItsReleaseAtEveryFrameRate,
                            ALiftAndAPressBetweenTwoStepsKeepTheToolOn, APressOnAButtonStartsNoTool,
                            AMovingTouchVibratesEveryFifthRunAndItsEndStops,
                            WithTheGalleryOpenTouchesAndTheTestWait, TouchesAfterTheEndShowNothing,
                            APlayerWhoJustScrubsTheScreenFinishes,
                            TheBotPlaysThroughAtEveryFrameRate);

}  // namespace sudsy::test
