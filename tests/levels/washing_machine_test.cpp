// The washing machine level: its two tasks on the real scene, driven by rewriting the foam layer
// directly, the physics-step pointer handling, the gallery looks, and the bot's playthrough.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "app/game.h"
#include "app/options.h"
#include "flow/level_complete.h"
#include "levels/appliance/WashingMachinManager.h"
#include "platform/audio/audio_source.h"
#include "platform/constraint/constraint.h"
#include "platform/core/log.h"
#include "platform/core/trace.h"
#include "platform/input/input.h"
#include "platform/paint/components/paint_components.h"
#include "platform/prefs/prefs.h"
#include "platform/render/particles.h"
#include "platform/render/renderer.h"
#include "platform/ui/ui.h"
#include "tests/support/level_test.h"

namespace sudsy::test {
namespace {

constexpr float kDt = 1.0f / 60.0f;
constexpr const char* kScene = "Washing Machine";
const Vec3 kCloseUp{-0.85f, 5.5f, -11.17f};
const Vec3 kRevealPosition{0.1f, 0.1f, 0};

using Unlocks = test::AwardFills;

bool Near(Vec3 a, Vec3 b, float tolerance = 1e-3f) {
    return glm::length(a - b) < tolerance;
}

// The forward direction of a rotation, which is what frames the machine.
Vec3 Forward(const Transform& t) {
    return t.rotation() * Vec3(0, 0, 1);
}

class WashingMachine : public test::LevelTest<WashingMachinManager> {
protected:
    void Boot(Unlocks unlocks = {}, float dt = kDt) {
        LevelTest::Boot(kScene, {.fills = unlocks, .dt = dt});
        wm = level;
        Frames(1);
    }

    PaintableLayer& FoamLayer() { return *wm->FoamSheet->GetComponent<PaintableLayer>(); }
    // Rewrites the foam layer with full foam over a centred square of `share` of its UV square
    // and none elsewhere; the counter sees it at the end of the next frame.
    void Foam(float share) {
        FoamLayer().color = {1, 1, 1, 1};
        test::FillAlpha(FoamLayer(), share > 0 ? 1.0f : 0.0f, share > 0 ? share : 1);
    }
    float Ratio() const { return wm->FoamCC->alphaRatio(); }
    float Fill() const { return wm->fill->fillAmount(); }
    Transform& Cam() { return wm->Cam->transform(); }

    // The foam task and the camera's move in.
    void FinishFoam() {
        Foam(1);
        Seconds(1.1);
        ASSERT_TRUE(wm->removingFoam());
    }

    int Soft() const { return Haptics("soft"); }
    void Choose(const std::string& button) {
        Object* b = engine().Find("LevelCanvas/galleryPannel/Slots/" + button);
        ASSERT_NE(b, nullptr) << button;
        EventSystem::Current().SetSelectedGameObject(b);
        wm->ToolsActivation();
    }
    bool SecondLook() {
        const auto& mesh = wm->FoamSpray->GetComponent<MeshFilter>()->mesh();
        const auto& mat = wm->FoamSpray->GetComponent<MeshRenderer>()->sharedMaterial();
        EXPECT_EQ(mesh == wm->NewFoamSprayer, mat == wm->GreenMat) << "mesh and material agree";
        return mesh == wm->NewFoamSprayer;
    }
    // A point on the machine, away from the UI.
    static Vec2 ScenePoint() { return {540, 900}; }

    WashingMachinManager* wm = nullptr;
};

TEST_F(WashingMachine, FoamThenSpongeMoveTheCameraInAndBackAndHandOffSevenSecondsLater) {
    Boot();
    EXPECT_EQ(wm->incFactor, 0.5f);
    const Vec3 start = Cam().position();
    EXPECT_TRUE(Near(wm->camStartPos, start));
    EXPECT_TRUE(Near(wm->SprayPos, wm->FoamSpray->transform().position()));
    EXPECT_EQ(wm->Chime->volume(), 0);
    EXPECT_FALSE(wm->Sponge->activeSelf());
    EXPECT_FALSE(wm->Dirtpaintable->paintEnabled);

    Foam(1);
    Frames(2);
    EXPECT_TRUE(wm->foamDone());
    EXPECT_FALSE(wm->FoamSpray->activeSelf());
    EXPECT_EQ(wm->SpraySound->volume(), 0);
    EXPECT_EQ(Plays("Ting"), 1);
    Frames(1);  // the constraint goes at the end of the frame
    EXPECT_EQ(wm->Cam->GetComponent<PositionConstraint>(), nullptr);
    Seconds(0.3);
    EXPECT_EQ(Fill(), 0.5f);
    // The sponge waits for the camera.
    EXPECT_FALSE(wm->Sponge->activeSelf());
    Seconds(0.8);
    EXPECT_TRUE(Near(Cam().localPosition(), kCloseUp));
    EXPECT_TRUE(Near(Forward(Cam()), {0, 0, -1}));
    EXPECT_TRUE(wm->Sponge->activeSelf());
    EXPECT_TRUE(wm->Dirtpaintable->paintEnabled);
    EXPECT_TRUE(wm->removingFoam());
    EXPECT_EQ(wm->Chime->volume(), 1);

    Foam(0);
    Frames(2);
    EXPECT_FALSE(wm->removingFoam());
    EXPECT_FALSE(wm->Sponge->activeSelf());
    EXPECT_EQ(wm->Chime->volume(), 0);
    EXPECT_EQ(Plays("Ting"), 2);
    const double done = engine().time.sceneTime;
    Seconds(0.9);
    EXPECT_TRUE(wm->FoamSheet->activeSelf());
    Seconds(0.2);
    // Back at the start, tilted down 15 degrees; the overlays go and the end effect plays.
    EXPECT_TRUE(Near(Cam().position(), start));
    EXPECT_TRUE(Near(Forward(Cam()), EulerToQuat({15, 180, 0}) * Vec3(0, 0, 1)));
    EXPECT_EQ(Fill(), 1);
    EXPECT_FALSE(wm->FoamSheet->activeSelf());
    EXPECT_FALSE(wm->DirtSheet->activeSelf());
    EXPECT_TRUE(wm->EndPs->isPlaying());
    EXPECT_EQ(Plays("LevelCompleteSound"), 1);
    // The reveal at 4 s, the hand-off at 7 s, once.
    Seconds(2.8);
    EXPECT_FALSE(wm->reveal.BeforeAfterCanvas->activeSelf());
    Seconds(0.8);
    EXPECT_TRUE(wm->reveal.BeforeAfterCanvas->activeSelf());
    EXPECT_TRUE(Near(wm->reveal.HalfDirtyMesh->transform().localPosition(), kRevealPosition));
    EXPECT_EQ(Plays("Woosh"), 1);
    EXPECT_TRUE(Of("handoff").empty());
    Seconds(7.05 - (engine().time.sceneTime - done));
    ASSERT_EQ(Of("handoff").size(), 1u);
    EXPECT_NEAR(Of("handoff")[0]["scene_time"].get<double>() - done, 7, 3 * kDt);
    Seconds(3);
    EXPECT_EQ(Of("handoff").size(), 1u);
    EXPECT_EQ(Fill(), 1);
}

TEST_F(WashingMachine, TheSpongeTaskWaitsForTheCameraMoveEvenWithTheFoamAlreadyGone) {
    Boot();
    Foam(1);
    Frames(2);
    ASSERT_TRUE(wm->foamDone());
    // The foam is gone at once, long before the camera arrives.
    Foam(0);
    Seconds(0.9);
    EXPECT_LT(Ratio(), 0.08f);
    EXPECT_EQ(Fill(), 0.5f);
    EXPECT_EQ(Plays("Ting"), 1);
    Seconds(0.2);
    // Arrived: the test passes in the next physics step.
    EXPECT_EQ(Plays("Ting"), 2);
    EXPECT_FALSE(wm->Sponge->activeSelf());
    Seconds(0.3);
    EXPECT_EQ(Fill(), 1);
}

// Each test against the foam ratio: the foam task above 0.965, the sponge task below 0.08.
struct ThresholdCase {
    const char* name;
    bool spongePhase;
    float share;  // of the layer under full foam
    bool passes;
};

void PrintTo(const ThresholdCase& c, std::ostream* os) {
    *os << c.name;
}

class WashingMachineThresholds : public WashingMachine,
                                 public ::testing::WithParamInterface<ThresholdCase> {};

TEST_P(WashingMachineThresholds, ATaskPassesOnlyOnItsSideOfItsThresholdAndOnce) {
    const ThresholdCase& c = GetParam();
    Boot();
    if (c.spongePhase) FinishFoam();
    const float before = Fill();
    Foam(c.share);
    Frames(3);
    // The reading is on the side the case means.
    if (c.spongePhase)
        EXPECT_EQ(static_cast<double>(Ratio()) < 0.08, c.passes) << Ratio();
    else
        EXPECT_EQ(Ratio() > 0.965f, c.passes) << Ratio();
    Seconds(0.3);
    EXPECT_EQ(Fill() - before, c.passes ? 0.5f : 0) << "ratio " << Ratio();
    // The condition staying true does not repeat the step.
    Seconds(2);
    EXPECT_EQ(Fill() - before, c.passes ? 0.5f : 0);
    EXPECT_EQ(Plays("Ting"), (c.spongePhase ? 1 : 0) + (c.passes ? 1 : 0));
}

INSTANTIATE_TEST_SUITE_P(Readings, WashingMachineThresholds,
                         ::testing::Values(ThresholdCase{"noFoam", false, 0, false},
                                           ThresholdCase{"mostlyFoamed", false, 0.9f, false},
                                           ThresholdCase{"allFoamed", false, 1, true},
                                           ThresholdCase{"foamStill", true, 1, false},
                                           ThresholdCase{"tenthLeft", true, 0.12f, false},
                                           ThresholdCase{"littleLeft", true, 0.04f, true},
                                           ThresholdCase{"allWiped", true, 0, true}),
                         [](const ::testing::TestParamInfo<ThresholdCase>& p) {
                             return std::string(p.param.name);
                         });

TEST_F(WashingMachine, WithTheGalleryOpenNoStepRunsButThePlayerIsStillClamped) {
    Boot();
    OpenGallery();
    const int soft = Soft();
    Foam(1);
    input().PointerDown(ScenePoint());
    Frames(10);
    input().PointerUp(ScenePoint());
    Frames(2);
    EXPECT_FALSE(wm->foamDone());
    EXPECT_EQ(Soft(), soft);
    EXPECT_FALSE(wm->FoamPs->isPlaying());
    // The clamp is per frame, not per step.
    wm->foamplayer->transform().SetPosition({1, 20, 5});
    Frames(1);
    EXPECT_TRUE(Near(wm->foamplayer->transform().position(), {1, 7.63f, -19}));
    wm->foamplayer->transform().SetPosition({-2, -3, -30});
    Frames(1);
    EXPECT_TRUE(Near(wm->foamplayer->transform().position(), {-2, -0.16f, -19}));
    LevelCompleteScript::i->CrossBtn();
    Frames(3);
    EXPECT_TRUE(wm->foamDone());
}

TEST_F(WashingMachine, SoftVibrationsRepeatEveryPhysicsStepWhileHeldAlsoAfterBothTasks) {
    Boot();
    FinishFoam();
    Foam(0);
    Seconds(2);
    ASSERT_FALSE(wm->removingFoam());
    ASSERT_EQ(Plays("Ting"), 2);
    const int soft = Soft();
    input().PointerDown(ScenePoint());
    Frames(60);  // 1 s: 50 physics steps
    EXPECT_NEAR(Soft() - soft, 50, 1);
    EXPECT_TRUE(wm->SpraySound->enabled());
    EXPECT_TRUE(wm->Chime->enabled());
    input().PointerUp(ScenePoint());
    Frames(3);
    EXPECT_FALSE(wm->SpraySound->enabled());
    EXPECT_FALSE(wm->Chime->enabled());
    const int after = Soft();
    Frames(30);
    EXPECT_EQ(Soft(), after);
}

TEST_F(WashingMachine, APressOnTheUiSpraysNothingButItsReleaseStillStopsTheSpray) {
    Boot();
    const std::optional<Vec2> ui = UiElementCenter(engine(), "GalleryButton");
    ASSERT_TRUE(ui.has_value());
    wm->FoamPs->Play();
    const int soft = Soft();
    input().PointerDown(*ui);
    Frames(5);
    EXPECT_EQ(Soft(), soft);
    EXPECT_FALSE(wm->SpraySound->enabled());
    // Let go off the button (no click), in a frame with a physics step.
    input().PointerMove(ScenePoint());
    input().PointerUp(ScenePoint());
    Frame(0.02f);
    EXPECT_FALSE(wm->FoamPs->isPlaying());
    EXPECT_FALSE(LevelCompleteScript::i->isgalleryActive);
}

// At 200 frames a second only every fourth frame runs a physics step: a release in a frame
// without one is never seen, and the spray plays on until the next release.
// Above the step rate some frames have no physics step; a release in one is still seen by the
// next step, and the spray stops.
TEST_F(WashingMachine, AReleaseInAFrameWithoutAPhysicsStepStopsTheSpray) {
    Boot({}, 1.0f / 200.0f);
    input().PointerDown(ScenePoint());
    // Run up to the frame right after a step.
    int soft = Soft();
    for (int k = 0; k < 8 && Soft() == soft; ++k) Frames(1);
    ASSERT_GT(Soft(), soft);
    ASSERT_TRUE(wm->FoamPs->isPlaying());
    input().PointerUp(ScenePoint());
    Frames(1);
    Frames(8);
    EXPECT_FALSE(wm->FoamPs->isPlaying());
    EXPECT_FALSE(wm->SpraySound->enabled());
}

struct UnlockCase {
    const char* name;
    Unlocks unlocks;
};

void PrintTo(const UnlockCase& c, std::ostream* os) {
    *os << c.name;
}

class WashingMachineUnlocks : public WashingMachine,
                              public ::testing::WithParamInterface<UnlockCase> {};

TEST_P(WashingMachineUnlocks, EachFullPictureUnlocksItsButtonAndTheFirstTheSecondLook) {
    const UnlockCase& c = GetParam();
    Boot(c.unlocks);
    EXPECT_TRUE(wm->mygalleryButtons[0]->interactable);
    EXPECT_EQ(wm->mygalleryButtons[1]->interactable, c.unlocks.FS1 >= 1);
    EXPECT_EQ(wm->mygalleryButtons[3]->interactable, c.unlocks.FS2 >= 1);
    EXPECT_EQ(wm->mygalleryButtons[4]->interactable, c.unlocks.FS3 >= 1);
    EXPECT_EQ(SecondLook(), c.unlocks.FS1 >= 1);
}

INSTANTIATE_TEST_SUITE_P(
    Pictures, WashingMachineUnlocks,
    ::testing::Values(UnlockCase{"none", {0, 0, 0}}, UnlockCase{"almost", {0.99f, 0.75f, 0.5f}},
                      UnlockCase{"FS1", {1, 0, 0}}, UnlockCase{"FS2", {0, 1, 0}},
                      UnlockCase{"FS3", {0.25f, 0, 1.25f}}, UnlockCase{"all", {1, 1, 1}}),
    [](const ::testing::TestParamInfo<UnlockCase>& p) { return std::string(p.param.name); });

TEST_F(WashingMachine, AGalleryChoiceSwitchesTheLookBackAndForthInAnyPhase) {
    Boot({1, 0, 0});
    ASSERT_TRUE(SecondLook());
    OpenGallery();
    Choose("FoamSprayBtn1");
    EXPECT_FALSE(SecondLook());
    EXPECT_FALSE(LevelCompleteScript::i->isgalleryActive);
    EXPECT_EQ(engine().time.timeScale, 1);
    EXPECT_EQ(Plays("UISound"), 1);
    // In the sponge phase, with the sprayer hidden, the choice still lands.
    FinishFoam();
    OpenGallery();
    Choose("FoamSprayBtn2");
    EXPECT_TRUE(SecondLook());
    EXPECT_EQ(Plays("UISound"), 2);
    // Another button only closes the gallery.
    OpenGallery();
    Choose("StarBtn");
    EXPECT_TRUE(SecondLook());
    EXPECT_EQ(Plays("UISound"), 2);
    EXPECT_FALSE(LevelCompleteScript::i->isgalleryActive);
}

// The bot plays from load to the hand-off, which comes 7 s after the sponge task (the second
// task's chime).
TEST(WashingMachinePlaythrough, TheBotPlaysToExactlyOneHandOff) {
    LevelRunOptions options;
    options.scene = kScene;
    const LevelRun run = PlayLevel(options);
    ASSERT_TRUE(HandedOffOnce(run));
    std::vector<double> tings;
    for (const auto& e : run.Events("audio"))
        if (e.value("name", "") == "Ting" && e.value("action", "") == "play")
            tings.push_back(e["scene_time"].get<double>());
    ASSERT_EQ(tings.size(), 2u);
    EXPECT_NEAR(run.handoffSceneTime - tings[1], 1 + 3 + 3, 2 * kDt);
    EXPECT_LT(run.handoffSceneTime, 60);
}

// Let go, the sprayer glides back to its start in 0.2 s at an even pace: half-way at 0.1 s.
TEST_F(WashingMachine, TheSprayerReturnsLinearlyOnRelease) {
    Boot({}, 0.02f);
    Transform& spray = wm->FoamSpray->transform();
    input().PointerDown(ScenePoint());
    Frames(5);
    const Vec3 away = wm->SprayPos + Vec3(2, 1, 0);
    spray.SetLocalPosition(away);
    input().PointerUp(ScenePoint());
    Frame(0.02f);  // the step that sees the release starts the return
    const Vec3 from = spray.localPosition();
    Frames(5);
    const Vec3 half = (from + wm->SprayPos) * 0.5f;
    EXPECT_LT(glm::length(spray.localPosition() - half), 0.15f * glm::length(from - wm->SprayPos));
    Frames(6);
    EXPECT_TRUE(Near(spray.localPosition(), wm->SprayPos));
}

}  // namespace
}  // namespace sudsy::test
