// The mobile phone level on its real scene: the held dirt stages, the two protector handles, the
// screen test on the dust's absolute count, the plug, the completion, and the bot's playthrough.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "levels/appliance/MobileCleaningScript.h"
#include "levels/appliance/OnMouseClick.h"
#include "levels/vehicle/PathFollower.h"
#include "platform/audio/audio_source.h"
#include "platform/paint/components/paint_components.h"
#include "platform/render/animator.h"
#include "platform/render/camera.h"
#include "platform/render/particles.h"
#include "platform/render/renderer.h"
#include "platform/touch/touch.h"
#include "platform/ui/ui.h"
#include "tests/support/level_test.h"

namespace sudsy::test {
namespace {

constexpr const char* kScene = "Mobile Phone";
// One physics step per frame, so frames count steps.
constexpr float kStepDt = 0.02f;

class MobilePhone : public test::LevelTest<MobileCleaningScript> {
protected:
    void Boot(float dt = kStepDt) {
        LevelTest::Boot(kScene, {.dt = dt});
        m = level;
    }

    float Fill() const { return m->fill->fillAmount(); }
    float Weight() const { return m->currentBlend->GetBlendShapeWeight(0); }
    SkinnedMeshRenderer& ProtectorSkin() {
        return *m->Protector->GetComponent<SkinnedMeshRenderer>();
    }
    // Runs until the hold button of the next stage shows (the intro, or a slide and a view move).
    void UntilButton() {
        for (int k = 0; k < 400 && !m->mainButton->activeSelf(); ++k) Frames(1);
        ASSERT_TRUE(m->mainButton->activeSelf());
    }
    void HoldThroughStage() {
        UntilButton();
        m->MainButtonPressed();
        for (int k = 0; k < 400 && m->holding(); ++k) Frames(1);
        m->MainButtonReleased();
    }
    // Skips the stages: with no views, the intro leads straight to the peel handle.
    void ToPeel() {
        m->views.clear();
        ScaledSeconds(2 + 1 + 1 + 0.1);
        ASSERT_TRUE(m->ProtectorDrag->activeInHierarchy());
    }
    // A tap on a handle's tab, as a finger's.
    void PressTab(Object& handle) {
        const Vec2 tab = ScreenPointOf(handle.transform().GetChild(0)->object());
        input().PointerDown(tab);
        Frames(1);
        input().PointerUp(tab);
        Frames(2);
    }
    // The peel handle pressed and pulled out past 5.
    void ToScreen() {
        ToPeel();
        PressTab(*m->ProtectorDrag);
        m->ProtectorDrag->transform().SetLocalPosition({0, 0.05f, 5.5f});
        ScaledSeconds(3.2);
        ASSERT_TRUE(m->screenLive());
    }
    Vec2 ScreenPointOf(Object& o) {
        const Vec3 s = Camera::main()->WorldToScreenPoint(o.transform().position());
        return {s.x, s.y};
    }

    MobileCleaningScript* m = nullptr;
};

TEST_F(MobilePhone, EachStageTakesAHundredHeldStepsAndAReleaseKeepsTheBlobsWeight) {
    Boot();
    EXPECT_EQ(m->stageCount(), 3);
    EXPECT_FALSE(m->mainButton->activeSelf());
    UntilButton();
    // The intro (2 s) and the first view move (1 s).
    EXPECT_NEAR(engine().time.sceneTime, 3, 0.05);
    ASSERT_NE(m->pf->pathTrack.get(), nullptr);
    EXPECT_EQ(m->pf->speed, 0);
    EXPECT_EQ(m->pf->distanceTravelled, 0);

    m->MainButtonPressed();
    EXPECT_TRUE(Logged("1.6 follower speed"));
    EXPECT_TRUE(Logged("1.6 blob speed"));
    Frames(40);
    m->MainButtonReleased();
    EXPECT_EQ(m->pf->speed, 0);
    const float held = Weight();
    EXPECT_EQ(held, 40);
    Frames(20);
    EXPECT_EQ(Weight(), held);
    EXPECT_EQ(Haptics("soft"), 40);

    m->MainButtonPressed();
    Frames(60);
    EXPECT_EQ(Weight(), 100);
    // Tested below 100 before the raise: the step after the hundredth ends the stage.
    EXPECT_TRUE(m->holding());
    Frames(1);
    EXPECT_FALSE(m->holding());
    EXPECT_FALSE(m->mainButton->activeSelf());
    EXPECT_EQ(m->pf->pathTrack.get(), nullptr);
    EXPECT_EQ(Haptics("soft"), 100);

    // The blob slides away (1 s) and the camera travels (1 s) with the button hidden.
    ScaledSeconds(1.9);
    EXPECT_EQ(m->stage(), 1);
    EXPECT_FALSE(m->mainButton->activeSelf());
    UntilButton();
    // The new path is followed from its start.
    EXPECT_EQ(m->pf->distanceTravelled, 0);
    EXPECT_EQ(Weight(), 0);
}

TEST_F(MobilePhone, AfterTheLastStageTheToothpickLeavesAndTheBarTakesItsFifth) {
    Boot();
    for (int s = 0; s < 3; ++s) HoldThroughStage();
    ScaledSeconds(1 + 1 + 0.3);
    EXPECT_EQ(m->Toothpick->transform().localPosition().x, 10);
    EXPECT_FLOAT_EQ(Fill(), 0.2f);
    ScaledSeconds(1);
    EXPECT_TRUE(m->ProtectorDrag->activeInHierarchy());
    EXPECT_TRUE(m->Protector->GetComponent<Animator>()->enabled());
}

struct StageCase {
    const char* name;
    int views;  // views kept from the scene's; more than the scene has repeat the first
    int stages;
};

class StageCounts : public MobilePhone, public ::testing::WithParamInterface<StageCase> {};

TEST_P(StageCounts, AreTheSmallerOfViewsAndBlobs) {
    Boot();
    const StageCase& c = GetParam();
    std::vector<Ref<Object>> views;
    for (int k = 0; k < c.views; ++k) views.push_back(m->views[k < 3 ? k : 0]);
    m->views = views;
    EXPECT_EQ(m->stageCount(), c.stages);
    for (int s = 0; s < c.stages; ++s) HoldThroughStage();
    ScaledSeconds(1 + 1 + 1 + 1 + 0.2);
    EXPECT_TRUE(m->ProtectorDrag->activeInHierarchy()) << c.name;
    EXPECT_FLOAT_EQ(Fill(), 0.2f) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Views, StageCounts,
                         ::testing::Values(StageCase{"none", 0, 0}, StageCase{"fewer", 2, 2},
                                           StageCase{"more", 5, 3}),
                         [](const auto& p) { return std::string(p.param.name); });

struct HandleCase {
    const char* name;
    float dt;
};

class PeelHandle : public MobilePhone, public ::testing::WithParamInterface<HandleCase> {};

// Two physics steps in a frame reach the handle before its destruction lands.
TEST_P(PeelHandle, FollowsItsZAndCallsItsTaskOnceAtFive) {
    Boot(GetParam().dt);
    ToPeel();
    Object& handle = *m->ProtectorDrag;
    // The first press on the tab ends the hint and switches the drag on.
    PressTab(handle);
    EXPECT_EQ(m->Protector->GetComponent<Animator>(), nullptr);
    EXPECT_TRUE(handle.GetComponent<DragTranslate>()->enabled());

    Transform& t = handle.transform();
    t.SetLocalPosition({0, 0.05f, 2});
    Frames(2);
    EXPECT_NEAR(ProtectorSkin().GetBlendShapeWeight(0), 40, 1e-3);
    EXPECT_FLOAT_EQ(Fill(), 0.2f);
    t.SetLocalPosition({0, 0.05f, 5.2f});
    ScaledSeconds(0.4);
    EXPECT_FLOAT_EQ(Fill(), 0.4f);
    EXPECT_EQ(m->ProtectorDrag.get(), nullptr);
    ScaledSeconds(3);
    EXPECT_TRUE(m->screenLive());
    EXPECT_FLOAT_EQ(Fill(), 0.4f);
}

INSTANTIATE_TEST_SUITE_P(Steps, PeelHandle,
                         ::testing::Values(HandleCase{"OneStepAFrame", 0.02f},
                                           HandleCase{"TwoStepsAFrame", 0.04f}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(MobilePhone, ASecondHandleOverAFlatProtectorFinishesAtOnceAndOnlyOnce) {
    Boot(0.04f);
    ProtectorSkin().SetBlendShapeWeight(0, 0);
    m->ProtectorDrag2->SetActive(true);
    Frames(1);
    ScaledSeconds(0.4);
    EXPECT_FLOAT_EQ(Fill(), 0.2f);
    EXPECT_EQ(m->ProtectorDrag2.get(), nullptr);
    ScaledSeconds(1);
    EXPECT_TRUE(m->plugLive());
    EXPECT_TRUE(m->USB->GetComponent<DragTranslate>()->enabled());
}

TEST_F(MobilePhone, TheSecondHandleWaitsAtFiveAndLaysTheProtectorWhenPushedToZero) {
    Boot();
    ProtectorSkin().SetBlendShapeWeight(0, 100);
    m->ProtectorDrag2->SetActive(true);
    ScaledSeconds(0.5);
    EXPECT_FLOAT_EQ(Fill(), 0);
    EXPECT_NEAR(ProtectorSkin().GetBlendShapeWeight(0), 100, 1e-3);
    m->ProtectorDrag2->transform().SetLocalPosition({0, 0.05f, 2.5f});
    Frames(2);
    EXPECT_NEAR(ProtectorSkin().GetBlendShapeWeight(0), 50, 1e-3);
    m->ProtectorDrag2->transform().SetLocalPosition({0, 0.05f, -0.2f});
    ScaledSeconds(0.4);
    EXPECT_EQ(ProtectorSkin().GetBlendShapeWeight(0), 0);
    EXPECT_FLOAT_EQ(Fill(), 0.2f);
}

struct DustCase {
    const char* name;
    float share;  // of the layer still dusty
    bool passes;
};

class ScreenTest : public MobilePhone, public ::testing::WithParamInterface<DustCase> {};

// The layer holds 160 x 320 texels: a quarter is 12800 (below 15200), 0.35 is 17920.
TEST_P(ScreenTest, PassesOnTheAbsoluteAlphaCount) {
    Boot();
    ToScreen();
    auto& dust = *m->ScreenDust->GetComponent<PaintableLayer>();
    test::FillAlpha(dust, 1, GetParam().share);
    ScaledSeconds(0.4);
    const bool passed = !m->screenLive();
    EXPECT_EQ(passed, GetParam().passes) << m->p->alphaCount();
    if (!passed) return;
    EXPECT_FLOAT_EQ(Fill(), 0.6f);
    EXPECT_FALSE(m->ScreenDust->activeSelf());
    EXPECT_FALSE(m->Paint->activeSelf());
    EXPECT_TRUE(m->shineFx->isPlaying());
    EXPECT_EQ(m->Sponge->GetComponent<DragTranslate>(), nullptr);
    // The sponge leaves (1 s), the protector returns (1 s), the camera settles (1 s).
    ScaledSeconds(3.1);
    EXPECT_TRUE(m->ProtectorDrag2->activeInHierarchy());
}

INSTANTIATE_TEST_SUITE_P(Dust, ScreenTest,
                         ::testing::Values(DustCase{"Quarter", 0.25f, true},
                                           DustCase{"ThreeTenths", 0.35f, false},
                                           DustCase{"All", 1, false}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(MobilePhone, ACounterThatHasNotCountedYetDoesNotPassTheScreen) {
    Boot();
    ToScreen();
    // A counter on an inactive object reads 0 and has never counted.
    Object& idle = engine().CreateObject("IdleDust");
    idle.AddComponent<PaintableLayer>();
    auto& counter = idle.AddComponent<CoverageCounterComponent>();
    idle.SetActive(false);
    m->p = &counter;
    ScaledSeconds(0.5);
    EXPECT_TRUE(m->screenLive());
}

TEST_F(MobilePhone, APlayerWhoJustScrubsTheScreenCleansIt) {
    Boot();
    ToScreen();
    ScrubScreen(10, 14);
    Frames(2);
    EXPECT_FALSE(m->screenLive()) << m->p->alphaCount();
}

TEST_F(MobilePhone, ThePlugPastTheMarkSparksOnceAndTheLevelHandsOffAfterTheSequence) {
    Boot();
    m->USBTask();
    ScaledSeconds(1.1);
    ASSERT_TRUE(m->plugLive());
    const int soft = Haptics("soft");
    Transform& plug = m->USB->transform();
    plug.SetPosition({0, 0, -9.1f});
    Frames(3);
    EXPECT_TRUE(m->plugLive());
    plug.SetPosition({0, 0, -9.0f});
    Frames(3);
    EXPECT_FALSE(m->plugLive());
    EXPECT_EQ(Haptics("soft"), soft + 1);
    EXPECT_TRUE(m->electricFx->isPlaying());
    EXPECT_EQ(Plays("ElectricFx"), 1);
    EXPECT_EQ(m->USB->GetComponent<DragTranslate>(), nullptr);
    ScaledSeconds(0.5 + 1 + 0.1);
    EXPECT_NEAR(plug.localPosition().z, -8.66f, 1e-4);
    EXPECT_TRUE(m->screenOn->activeSelf());
    EXPECT_TRUE(m->Confetti->activeSelf());
    ScaledSeconds(0.3);
    EXPECT_EQ(m->screenMat->color.a, 1);
    EXPECT_FLOAT_EQ(Fill(), 0.4f);
    ScaledSeconds(3 + 4);
    EXPECT_EQ(Count("handoff", nlohmann::json::object()), 1);
}

class Playthrough : public ::testing::TestWithParam<float> {};

TEST_P(Playthrough, TheBotPlaysTheLevelToOneHandOff) {
    const LevelRun run = PlayLevel({.scene = kScene, .dt = GetParam()});
    ASSERT_TRUE(HandedOffOnce(run));
}

INSTANTIATE_TEST_SUITE_P(FrameRates, Playthrough,
                         ::testing::Values(1.0f / 30, 1.0f / 60, 1.0f / 144));

}  // namespace
}  // namespace sudsy::test
