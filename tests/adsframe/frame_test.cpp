/*
 * Tests the frame:: building blocks that level controllers share, from the paint-enabling delay
 * and once flags through task-bar steps to the reveal and the single hand-off, and then the camera
 * constraint and gallery helpers. Some tests place a FakeLevel, whose Update runs three
 * below-threshold tasks against a ratio that stays 0 and then starts its completion; others call
 * the helpers directly. Timing is checked by running a counted number of frames, 1/60 s each
 * unless a test passes its own step. Order within a run is checked through trace listeners, which
 * see the scene at the moment of an event.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "platform/constraint/constraint.h"
#include "tests/adsframe/level_fixture.h"

namespace sudsy::test {
namespace {

// ---------------------------------------------------------------------------------------------
// Paint-enabling delay

struct DelayCase {
    const char* name;
    // Sets the unscaled frame step, 1 / fps. The enabler's delay runs on scaled time, so timeScale
    // stretches how many such frames it takes.
    float fps;
    float timeScale;
};

class PaintDelay : public MiniLevelTest, public testing::WithParamInterface<DelayCase> {};

// The counter reads 0 from the first frame, which passes every below-threshold test: none may
// count before the enabler has run, 1 s of scaled time after start.
TEST_P(PaintDelay, NoBelowThresholdTaskBeforeOneSecondOfScaledTime) {
    const DelayCase& c = GetParam();
    engine.time.timeScale = c.timeScale;
    FakeLevel& level = PlaceLevel();
    const float dt = 1.0f / c.fps;
    // Lets Start run, which records startTime and schedules the enabler.
    Frames(1, dt);
    EXPECT_EQ(level.taskSteps, 0);
    // Runs 1.5 s of scaled time whatever the case: at half speed that is 1.5 / 0.5 x 60 = 180
    // frames.
    Frames(static_cast<int>(std::ceil(1.5f / c.timeScale * c.fps)), dt);
    ASSERT_GT(level.taskSteps, 0);
    // Due in the first frame a second has passed; the test sees it in the next frame's update.
    const double waited = level.firstTaskTime - level.startTime;
    EXPECT_GE(waited, 1.0 - 1e-6);
    // The margin is two frames of scaled time, one for the enabler to fall due and one for Update
    // to see it. At 30 fps the upper bound is about 1.067 s, at half speed about 1.017 s.
    EXPECT_LT(waited, 1.0 + 2 * dt * c.timeScale + 1e-6);
}

INSTANTIATE_TEST_SUITE_P(, PaintDelay,
                         testing::Values(DelayCase{"at60", 60, 1}, DelayCase{"at30", 30, 1},
                                         DelayCase{"at144", 144, 1},
                                         DelayCase{"halfSpeed", 60, 0.5f}),
                         [](const auto& tpi) { return std::string(tpi.param.name); });

TEST_F(MiniLevelTest, GalleryOpenStopsTheDelayAndTheGuardedTests) {
    FakeLevel& level = PlaceLevel();
    Frames(1);
    EXPECT_FALSE(GalleryOpen());
    // The flag makes FakeLevel::Update return early, and the zero time scale holds the enabler's
    // delay where it was. Without the freeze, the 180 frames below would be 3 s and the delay
    // would run out behind the gallery.
    screen->isgalleryActive = true;
    engine.time.timeScale = 0;
    EXPECT_TRUE(GalleryOpen());
    Frames(180);
    EXPECT_EQ(level.taskSteps, 0);
    screen->isgalleryActive = false;
    engine.time.timeScale = 1;
    // 70 frames are about 1.17 s, enough for what is left of the one-second delay. All three tasks
    // then pass in the same Update.
    Frames(70);
    EXPECT_EQ(level.taskSteps, 3);
}

// Uses the plain GameTest fixture because MiniLevelTest would build a level-complete screen.
// GalleryOpen() tolerates its absence, but HandOff() throws.
TEST_F(GameTest, WithoutAScreenTheGalleryIsClosedAndTheHandOffIsAMissingReference) {
    EXPECT_FALSE(GalleryOpen());
    EXPECT_THROW(frame::HandOff(), MissingReference);
}

// ---------------------------------------------------------------------------------------------
// Once flags

TEST(OnceFlags, FirstCallOnlyAndTestsSetTheirFlagOnlyWhenPassing) {
    bool flag = false;
    EXPECT_TRUE(frame::Once(flag));
    EXPECT_FALSE(frame::Once(flag));
    frame::OnceFlag once;
    EXPECT_FALSE(once);
    EXPECT_TRUE(once.Fire());
    EXPECT_FALSE(once.Fire());

    // One flag is carried through all four calls, so their order matters. A call that fails must
    // leave it false; otherwise a task tried too early could never pass later.
    bool below = false;
    EXPECT_FALSE(frame::PassBelow(0.0f, 0.5f, false, below));  // paint not yet enabled
    EXPECT_FALSE(below);
    EXPECT_FALSE(frame::PassBelow(0.6f, 0.5f, true, below));
    EXPECT_TRUE(frame::PassBelow(0.4f, 0.5f, true, below));
    EXPECT_FALSE(frame::PassBelow(0.4f, 0.5f, true, below));
    // This variant takes no paint flag and instead treats a ratio of exactly 0 as not counted yet.
    // PassAbove needs neither guard, since an uncounted 0 is not above its threshold.
    bool nonZero = false;
    EXPECT_FALSE(frame::PassBelowNonZero(0.0f, 0.107f, nonZero));  // not yet counted
    EXPECT_TRUE(frame::PassBelowNonZero(0.1f, 0.107f, nonZero));
    bool above = false;
    EXPECT_FALSE(frame::PassAbove(0.0f, 0.965f, above));
    EXPECT_TRUE(frame::PassAbove(0.97f, 0.965f, above));
    EXPECT_FALSE(frame::PassAbove(0.97f, 0.965f, above));
}

// The condition stays true frame after frame; each task still steps once, and all three finish
// in one frame because each later test sees the flag the earlier one has just set.
TEST_F(MiniLevelTest, ConditionsThatStayTrueStepTheBarExactlyOncePerTask) {
    FakeLevel& level = PlaceLevel();
    // Ten seconds, with the ratio at 0 and therefore under all three thresholds in each frame
    // after the enabler has run.
    Frames(600);
    EXPECT_EQ(level.taskSteps, 3);
    EXPECT_EQ(level.completions, 1);
    EXPECT_EQ(fill->fillAmount(), 1.0f);
}

// ---------------------------------------------------------------------------------------------
// Bar steps

struct StepCase {
    const char* name;
    int steps;
    float incFactor;
    int framesApart;  // 0: all in one frame
};

class BarSteps : public MiniLevelTest, public testing::WithParamInterface<StepCase> {};

// The fill is compared exactly, so a bar that stops a rounding error short of full fails.
// Overlapping steps must add up as well: if three thirds started in one frame each aimed at 0 +
// 1/3, the bar would end at a third.
TEST_P(BarSteps, StepsOfOneShareEachLeaveTheBarFull) {
    const StepCase& c = GetParam();
    for (int k = 0; k < c.steps; ++k) {
        frame::TaskStep(*fill, c.incFactor);
        // A step lasts 15 frames. A gap of 30 lets it finish, 6 starts the next one while the bar
        // is still moving, and 0 runs no frame at all between steps.
        Frames(c.framesApart);
    }
    // Half a second, so that the last step can finish in the cases with short gaps.
    Frames(30);
    EXPECT_EQ(fill->fillAmount(), 1.0f);
}

INSTANTIATE_TEST_SUITE_P(, BarSteps,
                         testing::Values(StepCase{"thirdsApart", 3, 0.33333334f, 30},
                                         StepCase{"halvesApart", 2, 0.5f, 30},
                                         StepCase{"whole", 1, 1.0f, 30},
                                         StepCase{"thirdsInOneFrame", 3, 0.33333334f, 0},
                                         StepCase{"thirdsOverlapping", 3, 0.33333334f, 6}),
                         [](const auto& tpi) { return std::string(tpi.param.name); });

TEST_F(MiniLevelTest, AStepTakesAQuarterSecondFromTheFillItFinds) {
    // Starting from 0.25 shows that the step is relative: it ends at 0.25 + 0.5 = 0.75, on the
    // 15th frame.
    fill->SetFillAmount(0.25f);
    frame::TaskStep(*fill, 0.5f);
    Frames(1);
    EXPECT_GT(fill->fillAmount(), 0.25f);
    Frames(13);  // 14 frames: 0.2333 s
    EXPECT_LT(fill->fillAmount(), 0.75f);
    Frames(1);
    EXPECT_EQ(fill->fillAmount(), 0.75f);
}

TEST_F(MiniLevelTest, AbsoluteTargetsGoToHalfThenFull) {
    frame::TaskStepTo(*fill, 0.5f);
    Frames(20);
    EXPECT_EQ(fill->fillAmount(), 0.5f);
    // The target is absolute. Added to the current fill it would ask for 1.5.
    frame::TaskStepTo(*fill, 1);
    Frames(20);
    EXPECT_EQ(fill->fillAmount(), 1.0f);
}

// ---------------------------------------------------------------------------------------------
// Completion, reveal and hand-off

class Completion : public MiniLevelTest, public testing::WithParamInterface<bool> {};

// A fake controller whose last condition stays true: one completion, one hand-off, after the
// reveal has started and with its slides finished.
TEST_P(Completion, ExactlyOneHandOffAfterTheReveal) {
    FakeLevel& level = PlaceLevel(GetParam());
    bool slidInAtHandOff = false;
    // The end state alone cannot show that the slides finished before the hand-off, so the
    // positions are sampled inside the event. The text must have reached x = 290 and the mesh must
    // have moved from x = 30 to FakeLevel's reveal position.
    const int listener = trace::AddListener([&](const nlohmann::json& e) {
        if (e["event"] != "handoff") return;
        auto* after = level.reveal.AfterText->GetComponent<RectTransform>();
        slidInAtHandOff =
            level.reveal.BeforeAfterCanvas->activeSelf() && after->anchoredPosition().x == 290.0f &&
            level.reveal.HalfDirtyMesh->transform().localPosition() == Vec3(0.5f, 0, 0);
    });
    // Twelve seconds cover both completion shapes and leave time in which a repeated completion or
    // hand-off would show up.
    Frames(60 * 12);
    // The callback holds references to this test's locals, so it must be gone before they are.
    trace::RemoveListener(listener);
    EXPECT_EQ(level.completions, 1);
    EXPECT_EQ(Of("handoff").size(), 1u);
    // revealTime starts at -1, so a value of 0 or more means that BeforeAfterFun ran.
    EXPECT_GE(level.revealTime, 0.0);
    EXPECT_TRUE(slidInAtHandOff);
    EXPECT_EQ(camera->transform().localPosition(), level.endView);
    EXPECT_EQ(level.reveal.BeforeText->GetComponent<RectTransform>()->anchoredPosition().x,
              -290.0f);
    EXPECT_EQ(Plays("Woosh"), 1);
    EXPECT_EQ(Plays("InterfaceSFx"), 1);
    // The screen's own reveal has started.
    EXPECT_FALSE(engine.Find("Skip"));
}

INSTANTIATE_TEST_SUITE_P(, Completion, testing::Values(false, true), [](const auto& tpi) {
    return tpi.param ? "confettiLoop" : "sceneComplete";
});

TEST_F(MiniLevelTest, ASecondHandOffToTheSameScreenIsRefused) {
    Frames(1);
    frame::HandOff();
    // The second call neither throws nor writes an event; it only logs. That log text must not
    // contain "MissingReference" or "Error in", because the fixture's TearDown fails on either.
    frame::HandOff();
    EXPECT_EQ(Of("handoff").size(), 1u);
    EXPECT_TRUE(log_.Contains("already made"));
}

struct ConfettiCase {
    const char* name;
    float fps;
    // Each pass waits 0.01 s; gap is the further pause between the last pass and the reveal.
    int passes;
    float gap;
};

class Confetti : public MiniLevelTest, public testing::WithParamInterface<ConfettiCase> {};

// Waits of 0.01 s resume at most once a frame, so the loop is at least `passes` frames long at
// a low frame rate and at least passes x 0.01 s long at a high one.
TEST_P(Confetti, ThirtySixMediumVibrationsThenTheRevealAfterTheLastPass) {
    const ConfettiCase& c = GetParam();
    Frames(1);
    Object& owner = engine.CreateObject("Owner");
    auto& holder = owner.AddComponent<SequenceOwner>();
    double revealAt = -1;
    long revealFrame = -1;
    std::vector<long> vibrationFrames;
    const int listener = trace::AddListener([&](const nlohmann::json& e) {
        // The default is needed because a haptic event may carry a request name and no pattern.
        if (e["event"] == "haptic" && e.value("pattern", "") == "medium")
            vibrationFrames.push_back(e["frame"].get<long>());
    });
    const long startFrame = engine.time.frameCount;
    const double startTime = engine.time.sceneTime;
    engine.StartSequence(holder, frame::ConfettiLoop({.passes = c.passes,
                                                      .gap = c.gap,
                                                      .reveal =
                                                          [&] {
                                                              revealAt = engine.time.sceneTime;
                                                              revealFrame = engine.time.frameCount;
                                                          },
                                                      .finalWait = 2}));
    const float dt = 1.0f / c.fps;
    // The time term alone is too short at low frame rates, where each pass costs a whole frame. At
    // 30 fps, 150 passes take 150 frames, or 5 s, instead of 1.5 s, so c.passes is added: about
    // 138 + 150 + 10 = 298 frames.
    Frames(static_cast<int>((c.passes * 0.01f + c.gap + 3) * c.fps) + c.passes + 10, dt);
    // Done ahead of the ASSERT lines below, which return from the test at once when they fail and
    // would leave the callback with dangling references.
    trace::RemoveListener(listener);

    EXPECT_EQ(vibrationFrames.size(), 36u);
    // The set drops repeated frame numbers, so a size of 36 means that no two vibrations shared a
    // frame.
    EXPECT_EQ(std::set<long>(vibrationFrames.begin(), vibrationFrames.end()).size(), 36u);
    // Still -1 if the reveal callback never ran, which would make the differences below
    // meaningless.
    ASSERT_GE(revealFrame, 0);
    EXPECT_GE(revealFrame - startFrame, c.passes);
    EXPECT_GE(revealAt - startTime, c.passes * 0.01 + c.gap - 1e-4);
    ASSERT_EQ(Of("handoff").size(), 1u);
    // Measures finalWait, which runs from the reveal and not from the start of the loop.
    EXPECT_GE(Of("handoff")[0]["scene_time"].get<double>() - revealAt, 2.0 - 1e-4);
}

// At 30 and 60 fps a frame is longer than the 0.01 s wait, so the frame count is the tighter
// bound. At 240 and 1000 fps a frame is shorter and elapsed time takes over: 200 passes need at
// least 2 s.
INSTANTIATE_TEST_SUITE_P(, Confetti,
                         testing::Values(ConfettiCase{"at30", 30, 150, 0.1f},
                                         ConfettiCase{"at60", 60, 150, 0.1f},
                                         ConfettiCase{"at1000", 1000, 150, 0.12f},
                                         ConfettiCase{"twoHundredNoGapAt240", 240, 200, 0}),
                         [](const auto& tpi) { return std::string(tpi.param.name); });

// ---------------------------------------------------------------------------------------------
// Camera steps of the reveal

TEST_F(MiniLevelTest, RevealWithoutCameraStepSlidesAtOnce) {
    // The test ends after 16 frames, well inside the one-second paint delay, so the level's own
    // completion cannot start a reveal of its own.
    FakeLevel& level = PlaceLevel();
    Frames(1);
    frame::BeforeAfter(level, {.scene = level.reveal,
                               .cameraStep = frame::BeforeAfterParams::CameraStepKind::None});
    EXPECT_TRUE(level.reveal.BeforeAfterCanvas->activeSelf());
    // A quarter of a second, in which the mesh slides from x = 30 exactly to the origin. The
    // camera must not have moved.
    Frames(15);
    EXPECT_EQ(level.reveal.HalfDirtyMesh->transform().localPosition(), Vec3(0));
    EXPECT_EQ(camera->transform().localPosition(), Vec3(0));
}

TEST_F(MiniLevelTest, RevealAfterAFieldOfViewStepOfOneSecond) {
    FakeLevel& level = PlaceLevel();
    Frames(1);
    frame::BeforeAfter(level, {.scene = level.reveal,
                               .cameraStep = frame::BeforeAfterParams::CameraStepKind::FieldOfView,
                               .labelSeconds = 0.5f});
    Frames(30);
    // 65 half-way and 70 at the end of a linear step put the starting field of view at 60. The
    // canvas must stay hidden until the step is over, 60 frames in.
    EXPECT_NEAR(camera->fieldOfView, 65.0f, 0.01f);  // linear, half-way
    EXPECT_FALSE(level.reveal.BeforeAfterCanvas->activeSelf());
    Frames(30);
    EXPECT_EQ(camera->fieldOfView, 70.0f);
    EXPECT_TRUE(level.reveal.BeforeAfterCanvas->activeSelf());
    Frames(15);
    // labelSeconds stretches the label slide to 0.5 s, about 30 frames: still under way after 15,
    // and in place after 31.
    EXPECT_NE(level.reveal.AfterText->GetComponent<RectTransform>()->anchoredPosition().x, 290.0f);
    Frames(16);
    EXPECT_EQ(level.reveal.AfterText->GetComponent<RectTransform>()->anchoredPosition().x, 290.0f);
}

}  // namespace
}  // namespace sudsy::test

namespace sudsy::test {
namespace {

TEST_F(MiniLevelTest, TheCameraConstraintGoesAfterItsDelay) {
    Object& tool = engine.CreateObject("Tool");
    tool.transform().SetPosition({3, 0, 0});
    auto& constraint = camera->object().AddComponent<PositionConstraint>();
    constraint.AddSource(ConstraintSource::Of(tool.transform()));
    Frames(1);
    // 0.1 s is six frames, so the constraint is still there after five and gone after seven.
    frame::RemoveCameraConstraint(0.1f);
    Frames(5);
    EXPECT_NE(camera->object().GetComponent<PositionConstraint>(), nullptr);
    Frames(2);
    EXPECT_EQ(camera->object().GetComponent<PositionConstraint>(), nullptr);
    frame::RemoveCameraConstraint();  // none left: nothing happens
}

TEST_F(MiniLevelTest, ANamedCameraLosesItsOwnConstraintOnly) {
    Object& tool = engine.CreateObject("Tool");
    Object& other = engine.CreateObject("OtherCamera");
    for (Object* cam : {&camera->object(), &other})
        cam->AddComponent<PositionConstraint>().AddSource(ConstraintSource::Of(tool.transform()));
    Frames(1);
    // Naming an object limits the removal to it. Both cameras carry a constraint, so taking the
    // main camera's by mistake would show up here.
    frame::RemoveCameraConstraint(0, &other);
    Frames(1);
    EXPECT_EQ(other.GetComponent<PositionConstraint>(), nullptr);
    EXPECT_NE(camera->object().GetComponent<PositionConstraint>(), nullptr);
}

// ---------------------------------------------------------------------------------------------
// The gallery's unlocks and counts that reach a target

struct UnlockCase {
    const char* name;
    // Only a full 1 unlocks; 0.99 does not. FS1 opens button 1, FS2 button 3 and FS3 button 4,
    // each independently of the others, while buttons 0 and 2 are left alone.
    float FS1, FS2, FS3;
    std::set<int> interactable;  // of the five tool buttons
};

class GalleryUnlocks : public MiniLevelTest, public testing::WithParamInterface<UnlockCase> {};

TEST_P(GalleryUnlocks, EachFullAwardPictureUnlocksItsOwnButton) {
    const UnlockCase& c = GetParam();
    prefs_.SetFloat("FS1", c.FS1);
    prefs_.SetFloat("FS2", c.FS2);
    prefs_.SetFloat("FS3", c.FS3);
    std::vector<Ref<Button>> buttons;
    for (int k = 0; k < 5; ++k) {
        auto& b = UiElement("Tool" + std::to_string(k), canvas).AddComponent<Button>();
        // All buttons start locked, so any that can be used afterwards was opened by
        // UnlockGallery.
        b.interactable = false;
        buttons.push_back(&b);
    }
    frame::UnlockGallery(buttons);
    for (int k = 0; k < 5; ++k)
        EXPECT_EQ(buttons[k]->interactable, c.interactable.count(k) == 1) << "button " << k;
}

INSTANTIATE_TEST_SUITE_P(, GalleryUnlocks,
                         testing::Values(UnlockCase{"none", 0, 0, 0, {}},
                                         UnlockCase{"almostFull", 0.99f, 0.5f, 0, {}},
                                         UnlockCase{"first", 1, 0, 0, {1}},
                                         UnlockCase{"secondAlone", 0, 1, 0, {3}},
                                         UnlockCase{"all", 1, 1, 1, {1, 3, 4}}),
                         [](const auto& tpi) { return std::string(tpi.param.name); });

TEST_F(MiniLevelTest, AShortToolListIsANamedMissingReference) {
    // FS2 asks for button 3, past the end of a list of two. FS1 is left unset so that entry 1, an
    // empty Ref, is not asked for first.
    prefs_.SetFloat("FS2", 1);
    std::vector<Ref<Button>> buttons(2);
    try {
        frame::UnlockGallery(buttons);
        ADD_FAILURE() << "a list of two has no button 3";
    } catch (const MissingReference& e) {
        // The message has to name the list and the index, so that the log points to the field to
        // fill in.
        EXPECT_THAT(e.what(), testing::HasSubstr("mygalleryButtons[3]"));
    }
}

// The test is "at least", not "equal": a count going from 249 to 252 never equals 250 and would
// otherwise be missed. The flag then keeps 253 from passing again.
TEST(Reached, ACountThatJumpsPastItsTargetStillPassesOnce) {
    bool once = false;
    EXPECT_FALSE(frame::Reached(249, 250, once));
    EXPECT_TRUE(frame::Reached(252, 250, once));  // two steps arrived in one frame
    EXPECT_FALSE(frame::Reached(253, 250, once));
}

}  // namespace
}  // namespace sudsy::test
