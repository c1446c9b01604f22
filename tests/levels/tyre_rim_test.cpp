// The tyre and rim level: its phases on the real scene, driven by rewriting the tyre and rim
// layers directly, the gallery looks, and the bot's playthrough.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "app/game.h"
#include "app/options.h"
#include "flow/level_complete.h"
#include "levels/vehicle/TyreCleaningController.h"
#include "platform/audio/audio_source.h"
#include "platform/core/log.h"
#include "platform/core/trace.h"
#include "platform/input/input.h"
#include "platform/paint/components/paint_components.h"
#include "platform/prefs/prefs.h"
#include "platform/render/camera.h"
#include "platform/render/renderer.h"
#include "platform/ui/ui.h"
#include "tests/support/level_test.h"
#include "tools/sponge.h"

namespace sudsy::test {
namespace {

constexpr float kDt = 1.0f / 60.0f;
constexpr const char* kScene = "Tyre Rim";
// The car drives in for 5 s and the water gun comes in over the 2 s after.
constexpr double kArrivedSeconds = 7.2;
// Every tool chain: 2.5 s (the last one 2 s, then the confetti loop).
constexpr double kChainSeconds = 2.6;

using Unlocks = test::AwardFills;

bool Near(Vec3 a, Vec3 b) {
    return glm::length(a - b) < 1e-3f;
}

class TyreRim : public test::LevelTest<TyreCleaningController> {
protected:
    void Boot(Unlocks unlocks = {}) {
        LevelTest::Boot(kScene, {.fills = unlocks, .dt = kDt});
        tcc = level;
    }

    static PaintableLayer& LayerOf(const Ref<Object>& o) {
        return *o->GetComponent<PaintableLayer>();
    }
    static CoverageCounterComponent& CounterOf(const Ref<Object>& o) {
        return *o->GetComponent<CoverageCounterComponent>();
    }
    float Fill() const { return tcc->fill->fillAmount(); }
    Vec3 CameraAt() { return Camera::main()->transform().localPosition(); }

    // Half of a layer washed off: a reading between 0 and the threshold. (A layer washed off
    // completely reads exactly 0, which ends no phase.)
    static void HalfClean(const Ref<Object>& holder) { test::FillAlpha(LayerOf(holder), 1, 0.5f); }
    void FinishWater() {
        HalfClean(tcc->tyre);
        Seconds(kChainSeconds);
    }
    void FinishFoam() {
        HalfClean(tcc->dustyrim1);
        Seconds(kChainSeconds);
    }

    int AnimPlays(const std::string& state) const { return Count("anim", {{"state", state}}); }
    // A point on the scene away from the UI.
    static Vec2 ScenePoint() { return {540, 960}; }

    TyreCleaningController* tcc = nullptr;
};

TEST_F(TyreRim, ThreePhasesMoveTheToolsAndCameraOnAndFillTheBarInThirds) {
    Boot();
    Frames(1);
    EXPECT_EQ(tcc->incFactor(), 0.33333334f);
    EXPECT_EQ(Plays("CarMotor"), 1);
    Seconds(kArrivedSeconds);
    EXPECT_TRUE(tcc->paintablevehicle->activeSelf());
    EXPECT_EQ(tcc->runablevehicle.get(), nullptr);  // destroyed on arrival
    EXPECT_TRUE(Near(tcc->watergun->transform().localPosition(), {-6.98f, 0, -0.37f}));
    EXPECT_FALSE(tcc->ismoving());
    EXPECT_TRUE(tcc->issoaping());

    FinishWater();
    EXPECT_NEAR(Fill(), 1.0f / 3, 1e-6);
    EXPECT_TRUE(tcc->ismoving());
    EXPECT_FALSE(tcc->issoaping());
    EXPECT_FALSE(tcc->watergun->activeSelf());
    EXPECT_FALSE(tcc->finishpipegunbutton->activeSelf());
    EXPECT_TRUE(tcc->soapparticle->activeSelf());
    EXPECT_TRUE(Near(tcc->soapgunforsoapyrim->transform().localPosition(), {-6.2f, 0.3f, 0.1f}));
    EXPECT_TRUE(Near(CameraAt(), {-15.5f, 2.39f, 0}));
    EXPECT_TRUE(LayerOf(tcc->dustyrim1).paintEnabled);
    EXPECT_FALSE(LayerOf(tcc->tyre).paintEnabled);
    const auto& mats = tcc->tyre->GetComponent<Renderer>()->sharedMaterials();
    ASSERT_GE(mats.size(), 3u);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(mats[k], tcc->tyremats[k]) << k;
    EXPECT_EQ(LayerOf(tcc->tyre).opacity, 0);  // the clean materials show

    FinishFoam();
    EXPECT_NEAR(Fill(), 2.0f / 3, 1e-6);
    EXPECT_TRUE(tcc->issoaping());
    EXPECT_FALSE(tcc->soapgunforsoapyrim->activeSelf());
    EXPECT_FALSE(tcc->dustyrim1->activeSelf());
    EXPECT_TRUE(tcc->dustyrim2->activeSelf());
    EXPECT_TRUE(tcc->newrim->activeSelf());
    EXPECT_TRUE(LayerOf(tcc->dustyrim).paintEnabled);
    EXPECT_TRUE(Near(tcc->sponge->transform().localPosition(), {-2.53f, 0, -0.1f}));
    EXPECT_TRUE(tcc->sponge->transform().GetChild(0)->object().activeSelf());
    EXPECT_TRUE(Near(CameraAt(), {-14.35f, 1.5f, 0}));

    const int medium = Haptics("medium");
    HalfClean(tcc->dustyrim2);
    Frames(2);
    EXPECT_FALSE(tcc->dustyrim2->activeSelf());
    EXPECT_FALSE(tcc->dustyrim->activeSelf());
    Seconds(2.1);
    EXPECT_EQ(Fill(), 1);
    EXPECT_TRUE(Near(CameraAt(), {-16.3f, 1.5f, 0}));
    EXPECT_TRUE(Near(tcc->soapgun->transform().localPosition(), {-2.53f, 0, -19.5f}));
    EXPECT_TRUE(tcc->confetti->activeSelf());
    EXPECT_EQ(Plays("ConfettiSound"), 1);
    // 150 passes of at least a frame, 0.1 s, the reveal, 3 s, the hand-off.
    Seconds(2.5);
    EXPECT_EQ(Haptics("medium") - medium, 36);
    EXPECT_TRUE(Of("handoff").empty());
    Seconds(0.4);
    EXPECT_TRUE(Near(tcc->reveal.HalfDirtyMesh->transform().localPosition(), {0, 0, -0.07f}));
    Seconds(3);
    EXPECT_EQ(Of("handoff").size(), 1u);
    Seconds(2);
    EXPECT_EQ(Of("handoff").size(), 1u);
}

// Each phase test against its counter's reading: at or below the threshold and not exactly 0.
struct ThresholdCase {
    const char* name;
    int phase;    // 0 water (tyre), 1 foam (dusty rim), 2 sponge (foamy rim)
    float alpha;  // over the whole layer, or over `share` of it
    float share;
};

void PrintTo(const ThresholdCase& c, std::ostream* os) {
    *os << c.name;
}

class TyreRimThresholds : public TyreRim, public ::testing::WithParamInterface<ThresholdCase> {};

TEST_P(TyreRimThresholds, APhaseEndsAtOrBelowItsThresholdButNeverOnAZeroReading) {
    const ThresholdCase& c = GetParam();
    Boot();
    Seconds(kArrivedSeconds);
    if (c.phase >= 1) FinishWater();
    if (c.phase >= 2) FinishFoam();
    const Ref<Object>& holder = c.phase == 0   ? tcc->tyre
                                : c.phase == 1 ? tcc->dustyrim1
                                               : tcc->dustyrim2;
    const float threshold = c.phase == 0 ? 0.928f : 0.8f;
    const float before = Fill();
    test::FillAlpha(LayerOf(holder), c.alpha, c.share);
    Frames(3);
    const float ratio = CounterOf(holder).alphaRatio();
    const bool passes = ratio != 0 && ratio <= threshold;
    if (c.share < 1) {
        EXPECT_GT(ratio, 0);
        EXPECT_LT(ratio, threshold);
    } else {
        EXPECT_EQ(ratio, c.alpha >= 0.5f ? 1 : 0);
    }
    Seconds(0.3);
    EXPECT_NEAR(Fill() - before, passes ? 1.0f / 3 : 0, 1e-6) << "ratio " << ratio;
    // Staying below does not repeat the step.
    Seconds(1);
    EXPECT_NEAR(Fill() - before, passes ? 1.0f / 3 : 0, 1e-6);
}

INSTANTIATE_TEST_SUITE_P(
    Readings, TyreRimThresholds,
    ::testing::Values(ThresholdCase{"tyreWashedAway", 0, 0, 1},
                      ThresholdCase{"tyreStillDirty", 0, 1, 1},
                      ThresholdCase{"tyreHalfWashed", 0, 1, 0.5f},
                      ThresholdCase{"rimDustGone", 1, 0, 1}, ThresholdCase{"rimDustStill", 1, 1, 1},
                      ThresholdCase{"rimDustHalf", 1, 1, 0.5f},
                      ThresholdCase{"foamWipedAway", 2, 0, 1}, ThresholdCase{"foamStill", 2, 1, 1},
                      ThresholdCase{"foamHalf", 2, 1, 0.5f}),
    [](const ::testing::TestParamInfo<ThresholdCase>& p) { return std::string(p.param.name); });

TEST_F(TyreRim, HiddenLayersReadZeroSoNoPhaseEndsBeforeItsTime) {
    Boot();
    // The car (with every layer) is hidden during the drive-in: all counters read 0.
    HalfClean(tcc->tyre);
    HalfClean(tcc->dustyrim2);
    Seconds(4);
    EXPECT_EQ(CounterOf(tcc->tyre).alphaRatio(), 0);
    EXPECT_EQ(Fill(), 0);
    EXPECT_FALSE(tcc->ismoving());
    // The foamy rim stays hidden through two phases; its counter has never counted.
    test::FillAlpha(LayerOf(tcc->tyre), 1);
    Seconds(kArrivedSeconds - 4);
    FinishWater();
    EXPECT_EQ(CounterOf(tcc->dustyrim2).alphaRatio(), 0);
    EXPECT_FALSE(tcc->confetti->activeSelf());
    EXPECT_NEAR(Fill(), 1.0f / 3, 1e-6);
    // Shown by the foam phase's end, the half-wiped foam then ends the sponge phase.
    FinishFoam();
    Seconds(2.2);
    EXPECT_TRUE(tcc->confetti->activeSelf());
    EXPECT_EQ(Fill(), 1);
}

TEST_F(TyreRim, TheTyreCannotEndAPhaseOnceTheFoamPhaseHasHiddenTheDustyRim) {
    Boot();
    Seconds(kArrivedSeconds);
    // The dusty rim passes first (its counter reads from the car's arrival).
    test::FillAlpha(LayerOf(tcc->dustyrim1), 1, 0.5f);
    Seconds(kChainSeconds);
    ASSERT_FALSE(tcc->dustyrim1->activeSelf());
    EXPECT_NEAR(Fill(), 1.0f / 3, 1e-6);
    const auto dirty = tcc->tyre->GetComponent<Renderer>()->sharedMaterials();
    HalfClean(tcc->tyre);
    Seconds(1);
    EXPECT_NEAR(Fill(), 1.0f / 3, 1e-6);
    EXPECT_EQ(tcc->tyre->GetComponent<Renderer>()->sharedMaterials(), dirty);
    EXPECT_TRUE(tcc->watergun->activeSelf());
}

TEST_F(TyreRim, WithTheGalleryOpenNothingHappensUntilItCloses) {
    Boot();
    Seconds(kArrivedSeconds);
    OpenGallery();
    const int medium = Haptics("medium");
    HalfClean(tcc->tyre);
    input().PointerDown(ScenePoint());
    Frames(5);
    input().PointerUp(ScenePoint());
    Frames(5);
    EXPECT_EQ(Plays("WaterSpray"), 0);
    EXPECT_EQ(Haptics("medium"), medium);
    EXPECT_FALSE(tcc->ismoving());
    LevelCompleteScript::i->CrossBtn();
    Frames(3);
    EXPECT_TRUE(tcc->ismoving());
}

TEST_F(TyreRim, APressOnTheUiSpraysNothingButItsReleaseStopsTheSounds) {
    Boot();
    Seconds(kArrivedSeconds);
    const int medium = Haptics("medium");
    const Vec2 hint = ButtonPoint("WaterHint");
    input().PointerDown(hint);
    Frames(3);
    EXPECT_EQ(Plays("WaterSpray"), 0);
    EXPECT_EQ(Haptics("medium"), medium);
    EXPECT_EQ(AnimPlays("spongeanim 1"), 0);
    tcc->waterspraysound->Play();
    tcc->foamsound->Play();
    input().PointerUp(hint);
    Frames(1);
    EXPECT_FALSE(tcc->waterspraysound->isPlaying());
    EXPECT_FALSE(tcc->foamsound->isPlaying());
    EXPECT_EQ(AnimPlays("spongeanim"), 1);
    // The same press on the scene sprays, vibrates every held frame and works the sponge.
    input().PointerDown(ScenePoint());
    Frames(3);
    EXPECT_EQ(Plays("WaterSpray"), 2);
    EXPECT_EQ(Haptics("medium") - medium, 3);
    EXPECT_EQ(AnimPlays("spongeanim 1"), 1);
}

struct UnlockCase {
    const char* name;
    Unlocks unlocks;
};

void PrintTo(const UnlockCase& c, std::ostream* os) {
    *os << c.name;
}

class TyreRimUnlocks : public TyreRim, public ::testing::WithParamInterface<UnlockCase> {};

TEST_P(TyreRimUnlocks, EachFullAwardPictureUnlocksItsOwnGalleryButton) {
    const UnlockCase& c = GetParam();
    Boot(c.unlocks);
    EXPECT_TRUE(tcc->mygalleryButtons[0]->interactable);
    EXPECT_EQ(tcc->mygalleryButtons[1]->interactable, c.unlocks.FS1 >= 1);
    EXPECT_EQ(tcc->mygalleryButtons[3]->interactable, c.unlocks.FS2 >= 1);
    EXPECT_EQ(tcc->mygalleryButtons[4]->interactable, c.unlocks.FS3 >= 1);
}

INSTANTIATE_TEST_SUITE_P(
    Pictures, TyreRimUnlocks,
    ::testing::Values(UnlockCase{"none", {0, 0, 0}}, UnlockCase{"almost", {0.99f, 0.75f, 0.5f}},
                      UnlockCase{"FS1", {1, 0, 0}}, UnlockCase{"FS2", {0, 1, 0}},
                      UnlockCase{"FS3", {0.25f, 0, 1.25f}}, UnlockCase{"all", {1, 1, 1}}),
    [](const ::testing::TestParamInfo<UnlockCase>& p) { return std::string(p.param.name); });

struct LookCase {
    const char* name;
    const char* button;
    bool firstLook;  // the gun's own mesh shows, else its child 1
    bool clicks;
};

void PrintTo(const LookCase& c, std::ostream* os) {
    *os << c.name;
}

class TyreRimLooks : public TyreRim, public ::testing::WithParamInterface<LookCase> {};

TEST_P(TyreRimLooks, ALookChosenBeforeTheFoamPhaseStaysWhenTheGunComesIn) {
    const LookCase& c = GetParam();
    Boot({1, 1, 1});
    Seconds(kArrivedSeconds);
    OpenGallery();
    Object* button = engine().Find(std::string("LevelCanvas/galleryPannel/Slots/") + c.button);
    ASSERT_NE(button, nullptr);
    EventSystem::Current().SetSelectedGameObject(button);
    tcc->ToolsActivation();
    EXPECT_FALSE(LevelCompleteScript::i->isgalleryActive);
    EXPECT_EQ(engine().time.timeScale, 1);
    EXPECT_EQ(Plays("UiSound"), c.clicks ? 1 : 0);
    FinishWater();
    ASSERT_TRUE(tcc->soapgunforsoapyrim->activeSelf());
    EXPECT_EQ(tcc->soapgunforsoapyrim->GetComponent<MeshRenderer>()->enabled(), c.firstLook);
    EXPECT_EQ(tcc->soapgunforsoapyrim->transform().GetChild(1)->object().activeSelf(),
              !c.firstLook);
}

INSTANTIATE_TEST_SUITE_P(Choices, TyreRimLooks,
                         ::testing::Values(LookCase{"firstLook", "FoamSprayBtn1", true, true},
                                           LookCase{"secondLook", "FoamSprayBtn2", false, true},
                                           LookCase{"otherButton", "StarBtn", true, false}),
                         [](const ::testing::TestParamInfo<LookCase>& p) {
                             return std::string(p.param.name);
                         });

// The bot plays from load to the hand-off; the hand-off comes 150 frames, 0.1 s and 3 s after
// the confetti (which the end of the sponge phase starts 2 s after its test).
TEST(TyreRimPlaythrough, TheBotPlaysToExactlyOneHandOff) {
    LevelRunOptions options;
    options.scene = kScene;
    const LevelRun run = PlayLevel(options);
    ASSERT_TRUE(HandedOffOnce(run));
    double confetti = -1;
    for (const auto& e : run.Events("particles"))
        if (e.value("object", "") == "Confetti" && e.value("action", "") == "play")
            confetti = e["scene_time"].get<double>();
    ASSERT_GE(confetti, 0);
    EXPECT_NEAR(run.handoffSceneTime - confetti, 150 * kDt + 0.1 + 3, 2 * kDt);
    EXPECT_LT(run.handoffSceneTime, 60);
}

// Wherever the drag box lets a tool go, it stays on screen in the view of its phase, clear of
// the top bar and the bottom hints.
TEST_F(TyreRim, EveryToolStaysOnScreenWithinItsDragBox) {
    Boot();
    Seconds(kArrivedSeconds);
    const Vec2 screen = input().screenSize();
    auto check = [&](const Ref<Object>& tool) {
        const auto& box = *tool->GetComponent<SpongeDragController>();
        for (int i = 0; i < 8; ++i) {
            const Vec3 corner((i & 1) ? box.xmax : box.xmin, (i & 2) ? box.ymax : box.ymin,
                              (i & 4) ? box.zmax : box.zmin);
            const Vec3 p = Camera::main()->WorldToScreenPoint(corner);
            EXPECT_GT(p.x, screen.x * 0.06f) << tool->name << " corner " << i;
            EXPECT_LT(p.x, screen.x * 0.94f) << tool->name << " corner " << i;
            EXPECT_GT(p.y, screen.y * 0.15f) << tool->name << " corner " << i;
            EXPECT_LT(p.y, screen.y * 0.72f) << tool->name << " corner " << i;
        }
    };
    check(tcc->watergun);
    FinishWater();
    check(tcc->soapgunforsoapyrim);
    FinishFoam();
    check(tcc->sponge);
}

// A press on a gun starts its spray sound once, and the gun's own handling sound once.
TEST_F(TyreRim, APressOnAGunPlaysItsSpraySoundOnce) {
    Boot();
    Seconds(kArrivedSeconds);
    const Vec3 at = Camera::main()->WorldToScreenPoint(tcc->watergun->transform().position());
    input().PointerDown({at.x, at.y});
    Frames(3);
    input().PointerUp({at.x, at.y});
    Frames(1);
    EXPECT_EQ(Plays("WaterSpray"), 1);
    EXPECT_EQ(Plays("WaterGunGrip"), 1) << "the press landed on the gun";
}

}  // namespace
}  // namespace sudsy::test
