// The windscreen level: its phases on the real scene, driven by filling the foam and wet layers
// directly, and the bot's playthrough.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "app/game.h"
#include "app/options.h"
#include "flow/level_complete.h"
#include "levels/vehicle/WindScreenScript.h"
#include "levels/vehicle/WiperScript.h"
#include "platform/audio/audio_source.h"
#include "platform/core/log.h"
#include "platform/core/trace.h"
#include "platform/input/input.h"
#include "platform/paint/components/paint_components.h"
#include "platform/prefs/prefs.h"
#include "platform/render/camera.h"
#include "platform/render/particles.h"
#include "platform/render/renderer.h"
#include "platform/ui/ui.h"
#include "tests/support/level_test.h"

namespace sudsy::test {
namespace {

constexpr float kDt = 1.0f / 60.0f;
// The shutter (2.6 s) and the camera move (0.5 s) are over.
constexpr double kIntroSeconds = 3.3;

using Unlocks = test::AwardFills;

// The level scene booted headless, with the award pictures of `unlocks`.
class WindScreen : public test::LevelTest<WindScreenScript> {
protected:
    void Boot(Unlocks unlocks = {}) {
        LevelTest::Boot("wind screen", {.fills = unlocks, .dt = kDt});
        wss = level;
    }

    PaintableLayer& FoamLayer() { return *wss->FoamCC->target(); }
    PaintableLayer& WetLayer() { return *wss->WindBubbleScreen->GetComponent<PaintableLayer>(); }

    // Foam over the mark until the water phase has begun.
    void FinishFoam() {
        test::FillAlpha(FoamLayer(), 1);
        Seconds(0.7);
    }
    // Foam washed off; the wiper is out 0.8 s later.
    void FinishWater() {
        test::FillAlpha(FoamLayer(), 0);
        Seconds(1.0);
    }

    static Vec2 GlassPoint() { return {540, 960}; }

    WindScreenScript* wss = nullptr;
};

TEST_F(WindScreen, FirstLaunchOffersTheFirstSprayerAndTheRedGunOnly) {
    Boot();
    EXPECT_TRUE(Logged("FS1 value 0"));
    EXPECT_FALSE(Logged("Working"));
    for (int k : {1, 3, 4}) EXPECT_FALSE(wss->mygalleryButtons[k]->interactable) << k;
    EXPECT_FALSE(wss->FoamSprayer->activeSelf());
    Seconds(kIntroSeconds);
    EXPECT_TRUE(wss->shutterGone());
    EXPECT_TRUE(wss->FoamSprayer->activeSelf());
    EXPECT_FALSE(wss->FoamSprayer_2->activeSelf());
    EXPECT_FALSE(wss->HidePlan->activeSelf());
    EXPECT_EQ(wss->FoamSound->volume(), 1);
    FinishFoam();
    EXPECT_TRUE(wss->WaterSprayer->activeSelf());
    EXPECT_FALSE(wss->BlueWaterSprayer->activeSelf());
    EXPECT_FALSE(wss->CyanWaterSprayer->activeSelf());
}

struct PickCase {
    const char* name;
    Unlocks unlocks;
    bool secondSprayer;
    const char* gun;  // the one gun shown
};

void PrintTo(const PickCase& c, std::ostream* os) {
    *os << c.name;
}

class WindScreenPicks : public WindScreen, public ::testing::WithParamInterface<PickCase> {};

TEST_P(WindScreenPicks, AwardPicturesPickTheTools) {
    const PickCase& c = GetParam();
    Boot(c.unlocks);
    EXPECT_EQ(Logged("Working in if"), c.unlocks.FS1 >= 1);
    EXPECT_EQ(wss->mygalleryButtons[1]->interactable, c.unlocks.FS1 >= 1);
    EXPECT_EQ(wss->mygalleryButtons[3]->interactable, c.unlocks.FS2 >= 1);
    EXPECT_EQ(wss->mygalleryButtons[4]->interactable, c.unlocks.FS3 >= 1);
    Seconds(kIntroSeconds);
    EXPECT_EQ(wss->FoamSprayer_2->activeSelf(), c.secondSprayer);
    EXPECT_EQ(wss->FoamSprayer->activeSelf(), !c.secondSprayer);
    FinishFoam();
    for (const auto* gun : {&wss->WaterSprayer, &wss->BlueWaterSprayer, &wss->CyanWaterSprayer})
        EXPECT_EQ((*gun)->activeSelf(), (*gun)->name == c.gun) << (*gun)->name;
}

INSTANTIATE_TEST_SUITE_P(
    Unlocks, WindScreenPicks,
    ::testing::Values(PickCase{"none", {0, 0, 0}, false, "WaterSprayer"},
                      PickCase{"almost", {0.75f, 0.99f, 0.5f}, false, "WaterSprayer"},
                      PickCase{"FS1", {1, 0, 0}, true, "WaterSprayer"},
                      PickCase{"FS2", {0, 1, 0.75f}, false, "BlueWaterSprayer"},
                      PickCase{"FS3", {0, 0, 1}, false, "CyanWaterSprayer"},
                      PickCase{"all", {1, 1, 1}, true, "CyanWaterSprayer"}),
    [](const ::testing::TestParamInfo<PickCase>& p) { return std::string(p.param.name); });

TEST_F(WindScreen, FoamStepsRepeatButTheWaterPhaseStartsOnce) {
    Boot();
    Seconds(kIntroSeconds);
    test::FillAlpha(FoamLayer(), 1);
    Seconds(2);  // the ratio stays above the mark all along
    EXPECT_TRUE(wss->foamPlayed());
    EXPECT_TRUE(wss->waterTestArmed());
    EXPECT_EQ(wss->foamChecking(), 1);
    EXPECT_TRUE(wss->FoamSplash->activeSelf());
    EXPECT_EQ(Plays("Splash"), 1);
    EXPECT_FALSE(wss->DirtyScreen->activeSelf());
    EXPECT_TRUE(wss->OrignalScreen->activeSelf());
    // The sprayers are hidden again every frame: a gun is out, no sprayer.
    EXPECT_FALSE(wss->FoamSprayer->activeSelf());
    EXPECT_TRUE(wss->WaterSprayer->activeSelf());
    for (int k = 0; k < 5; ++k) EXPECT_EQ(wss->dark[k]->object().activeSelf(), k < 2) << k;
    // The camera has settled on the foam view.
    EXPECT_NEAR(wss->MyCamera->transform().localPosition().z, 4.56f, 1e-3f);
}

TEST_F(WindScreen, NoWaterTestBeforeTheFoamCallback) {
    Boot();
    Seconds(kIntroSeconds);
    // The foam layer starts empty: below the water mark, but the test is not armed yet.
    ASSERT_LT(wss->FoamCC->alphaRatio(), 0.005f);
    Seconds(2);
    EXPECT_FALSE(wss->S2);
    EXPECT_EQ(Plays("Ting"), 0);
    FinishFoam();
    EXPECT_FALSE(WetLayer().paintEnabled);
    FinishWater();
    EXPECT_TRUE(wss->S2);
    EXPECT_EQ(Plays("Ting"), 1);
    EXPECT_TRUE(WetLayer().paintEnabled);
    EXPECT_TRUE(wss->wiperHandedOut());
    EXPECT_TRUE(wss->Wiper->activeSelf());
    for (const auto& b : wss->mygalleryButtons) EXPECT_FALSE(b->interactable);
}

TEST_F(WindScreen, AWiperCounterReadingZeroDoesNotEndTheLevel) {
    Boot();
    Seconds(kIntroSeconds);
    FinishFoam();
    FinishWater();
    auto* wiper = wss->Wiper->GetComponent<WiperScript>();
    ASSERT_NE(wiper, nullptr);
    ASSERT_EQ(wiper->CCWiper.get(),
              wss->WindBubbleScreen->GetComponent<CoverageCounterComponent>());
    test::FillAlpha(WetLayer(), 0);
    Seconds(1);
    EXPECT_EQ(wiper->CCWiper->alphaRatio(), 0);
    EXPECT_FALSE(wiper->sceneController());
    EXPECT_TRUE(wiper->WiperObj->activeSelf());
    // A speck left over ends it at once.
    test::FillAlpha(WetLayer(), 1, 0.002f);
    Frames(2);
    EXPECT_GT(wiper->CCWiper->alphaRatio(), 0);
    EXPECT_TRUE(wiper->sceneController());
    EXPECT_FALSE(wiper->WiperObj->activeSelf());
    EXPECT_EQ(wss->WiperSqueaks->volume(), 0);
    EXPECT_TRUE(wss->S3);
}

TEST_F(WindScreen, TheLevelCompleteScreenComesTenSecondsAfterTheWiperTest) {
    Boot();
    Seconds(kIntroSeconds);
    FinishFoam();
    FinishWater();
    test::FillAlpha(WetLayer(), 1, 0.002f);
    Frames(2);
    const double wiped = engine().time.sceneTime;
    Seconds(9.8);
    EXPECT_TRUE(Of("handoff").empty());
    EXPECT_TRUE(wss->HidePlan->activeSelf());
    EXPECT_NEAR(wss->MyCamera->transform().localPosition().z, 5, 1e-3f);
    EXPECT_EQ(Plays("EndSound"), 1);
    Seconds(0.4);
    const auto handoffs = Of("handoff");
    ASSERT_EQ(handoffs.size(), 1u);
    EXPECT_NEAR(handoffs[0]["scene_time"].get<double>() - wiped, 10, 0.05);
    EXPECT_EQ(wss->fillImage->fillAmount(), 1);
}

TEST_F(WindScreen, PressesOnTheUiStartNoSpray) {
    Boot();
    Seconds(kIntroSeconds);
    auto& foam = *wss->AllFoam[0];
    input().PointerDown(ButtonPoint("WaterGunBtn"));
    Frames(3);
    EXPECT_FALSE(foam.isPlaying());
    EXPECT_EQ(wss->heldFrames(), 0);
    EXPECT_EQ(Plays("FoamSound"), 0);
    // The tap hands out the gun in place of the sprayer.
    input().PointerUp(ButtonPoint("WaterGunBtn"));
    Frames(1);
    EXPECT_FALSE(wss->FoamSprayer->activeSelf());
    auto& water = *wss->AllWater[0];
    input().PointerDown(GlassPoint());
    Frames(3);
    EXPECT_TRUE(water.isPlaying());
    EXPECT_TRUE(wss->carbelowPs->isPlaying());
    EXPECT_EQ(wss->heldFrames(), 3);
    EXPECT_EQ(Plays("WaterGunSound"), 1);
    input().PointerUp(GlassPoint());
    Frames(1);
    EXPECT_FALSE(water.isPlaying());
    EXPECT_FALSE(wss->WaterGunSound->isPlaying());
    EXPECT_FALSE(wss->WiperSqueaks->enabled());
}

TEST_F(WindScreen, SqueaksOnlyAfterTheWiperEveryTwentiethHeldFrameWithMotion) {
    Boot();
    Seconds(kIntroSeconds);
    // Holds the pointer for `frames` frames, moving it right by `step` pixels a frame.
    auto hold = [&](int frames, float step) {
        Vec2 p = GlassPoint() - Vec2(200, 0);
        input().PointerDown(p);
        for (int k = 0; k < frames; ++k) {
            Frames(1);
            p.x += step;
            input().PointerMove(p);
        }
        input().PointerUp(p);
        Frames(1);
    };
    hold(40, 4);  // moving, but no wiper yet
    EXPECT_EQ(Plays("WiperSqueaks"), 0);
    FinishFoam();
    FinishWater();
    ASSERT_TRUE(wss->wiperHandedOut());
    const int start = wss->heldFrames();
    const int soft = Haptics("soft");
    hold(60, 0);  // held still: no squeak
    EXPECT_EQ(Plays("WiperSqueaks"), 0);
    const int still = wss->heldFrames();
    hold(60, 4);  // moving right: one squeak on each 20th held frame that moved
    const int moving = wss->heldFrames();
    ASSERT_GE(moving - still, 60);
    // Multiples of 20 among the moving frames; the press frame does not move.
    int expected = 0;
    for (int n = still + 2; n <= moving; ++n) expected += n % 20 == 0;
    EXPECT_GE(expected, 2);
    EXPECT_EQ(Plays("WiperSqueaks"), expected);
    EXPECT_EQ(Haptics("soft") - soft, expected);
    EXPECT_GT(still, start);
}

struct GalleryCase {
    const char* name;
    bool waterPhase;
    const char* button;
    // The one tool of the chosen kind shown afterwards.
    const char* shown;
    bool clicks;  // the choice takes effect (with its click sound)
};

void PrintTo(const GalleryCase& c, std::ostream* os) {
    *os << c.name;
}

class WindScreenGallery : public WindScreen, public ::testing::WithParamInterface<GalleryCase> {};

TEST_P(WindScreenGallery, AChoiceWorksOnlyInItsPhaseAndAlwaysClosesTheGallery) {
    const GalleryCase& c = GetParam();
    Boot({1, 1, 1});
    Seconds(kIntroSeconds);
    if (c.waterPhase) FinishFoam();
    LevelCompleteScript::i->GalleryButton();
    Seconds(0.4);  // the panel scales in, then time stops
    ASSERT_TRUE(LevelCompleteScript::i->isgalleryActive);
    Object* button = engine().Find(std::string("LevelCanvas/galleryPannel/Slots/") + c.button);
    ASSERT_NE(button, nullptr);
    EventSystem::Current().SetSelectedGameObject(button);
    wss->ToolsActivation();
    EXPECT_FALSE(LevelCompleteScript::i->isgalleryActive);
    EXPECT_EQ(engine().time.timeScale, 1);
    EXPECT_EQ(Plays("UISOund"), c.clicks ? 1 : 0);
    const auto& kind =
        c.waterPhase ? std::vector<const Ref<Object>*>{&wss->WaterSprayer, &wss->BlueWaterSprayer,
                                                       &wss->CyanWaterSprayer}
                     : std::vector<const Ref<Object>*>{&wss->FoamSprayer, &wss->FoamSprayer_2};
    for (const auto* tool : kind)
        EXPECT_EQ((*tool)->activeSelf(), (*tool)->name == c.shown) << (*tool)->name;
}

// With every picture complete the intro hands out the second sprayer and the water phase the
// cyan gun; a choice of the other phase's kind leaves the tools as they are.
INSTANTIATE_TEST_SUITE_P(
    Choices, WindScreenGallery,
    ::testing::Values(
        GalleryCase{"firstSprayer", false, "FoamSprayBtn1", "FoamSprayer", true},
        GalleryCase{"secondSprayer", false, "FoamSprayBtn2", "FoamSprayer_2", true},
        GalleryCase{"gunInFoamPhase", false, "WaterGunRedBtn", "FoamSprayer_2", false},
        GalleryCase{"redGun", true, "WaterGunRedBtn", "WaterSprayer", true},
        GalleryCase{"blueGun", true, "WaterGunBlueBtn", "BlueWaterSprayer", true},
        GalleryCase{"sprayerInWaterPhase", true, "FoamSprayBtn1", "CyanWaterSprayer", false}),
    [](const ::testing::TestParamInfo<GalleryCase>& p) { return std::string(p.param.name); });

// The bar on its own: a controller with only its fill wired, stepped by hand.
TEST(WindScreenBar, ClimbsToEachMarkByOneHundredthAFrame) {
    Engine engine;
    Object& canvas = engine.CreateObject("Canvas");
    canvas.AddComponent<Canvas>();
    Object& bar = engine.CreateObject("fill", &canvas.transform());
    bar.AddComponent<RectTransform>();
    auto& fill = bar.AddComponent<Image>();
    fill.SetFillAmount(0);
    WindScreenScript wss;
    wss.fillImage = &fill;
    struct Step {
        bool* mark;
        int frames;
        float expected;
    };
    int total = 0;
    for (const Step& s : {Step{&wss.S1, 30, 0.3f}, Step{&wss.S1, 1, 0.31f},
                          Step{&wss.S2, 40, 0.71f}, Step{&wss.S3, 30, 1.0f}}) {
        *s.mark = true;
        for (int k = 0; k < s.frames; ++k) wss.fillbarFun();
        total += s.frames;
        if (total == 30) {
            EXPECT_LT(fill.fillAmount(), 0.3f);  // 30 additions stay just under the mark
        } else {
            EXPECT_NEAR(fill.fillAmount(), s.expected, 1e-5f) << total << " frames";
        }
    }
    EXPECT_EQ(total, 101);
    wss.fillbarFun();
    EXPECT_EQ(fill.fillAmount(), 1);
}

TEST(WindScreenPlaythrough, TheBotHandsOffOnceAboutTenSecondsAfterTheWiperTest) {
    LevelRunOptions options;
    options.scene = "wind screen";
    const LevelRun run = PlayLevel(options);
    ASSERT_TRUE(HandedOffOnce(run));
    // The wiper test logs the ratio it passed with.
    double wiped = -1;
    for (const auto& e : run.Events("log")) {
        const std::string text = e["text"];
        char* end = nullptr;
        const double v = std::strtod(text.c_str(), &end);
        if (end != text.c_str() && *end == '\0' && v > 0 && v < 0.0033) {
            wiped = e["scene_time"].get<double>();
            break;
        }
    }
    ASSERT_GE(wiped, 0) << "no wiper test in the trace";
    EXPECT_NEAR(run.handoffSceneTime - wiped, 10, 0.1);
    EXPECT_TRUE(run.Logged("FS1 value 0"));
}

// ---------------------------------------------------------------------------------------------
// Tool buttons tapped out of order, as players do

struct TapOrder {
    const char* name;
    std::vector<std::string> taps;  // in the foam phase, before any foam
};

class WindScreenTaps : public WindScreen, public ::testing::WithParamInterface<TapOrder> {};

// Whatever is tapped first, the player who takes the foam sprayer back and then just scrubs
// finishes the level, and the wiper phase ends on the wiper layer's own counter: clean glass.
TEST_P(WindScreenTaps, AnyOrderOfToolTapsStaysFinishableByPlayingOn) {
    Boot();
    Seconds(kIntroSeconds);
    for (const std::string& tap : GetParam().taps) {
        Tap(tap);
        ScrubScreen(0.5);  // the wrong tool changes nothing that ends a phase
        ASSERT_EQ(wss->foamChecking(), 0);
    }
    if (wss->FoamSprayBtn->object().activeSelf()) Tap("FoamSprayBtn");
    EXPECT_TRUE(wss->FoamSprayer->activeSelf());
    EXPECT_FALSE(wss->WaterSprayer->activeSelf());
    EXPECT_FALSE(wss->Wiper->activeSelf());
    for (int k = 0; k < 20 && Of("handoff").empty(); ++k) ScrubScreen(2);
    Seconds(11);
    EXPECT_EQ(Of("handoff").size(), 1u);
    auto* wiper = engine().FindObjectOfType<WiperScript>();
    ASSERT_NE(wiper, nullptr);
    EXPECT_EQ(wiper->CCWiper->object().name, "WindBubbleScreen");
    EXPECT_LT(wiper->CCWiper->alphaRatio(), 0.0033f);
}

INSTANTIATE_TEST_SUITE_P(Orders, WindScreenTaps,
                         ::testing::Values(TapOrder{"none", {}},
                                           TapOrder{"gunFirst", {"WaterGunBtn"}},
                                           TapOrder{"wiperFirst", {"WiperBtn"}},
                                           TapOrder{"gunThenWiper", {"WaterGunBtn", "WiperBtn"}}),
                         [](const ::testing::TestParamInfo<TapOrder>& p) {
                             return std::string(p.param.name);
                         });

// A wiper handed out before any foam reads its own layer's counter, not the foam layer's (the
// first counter in the scene then): wiping the bare glass does not end the level.
TEST_F(WindScreen, AnEarlyWiperReadsItsOwnLayerAndDoesNotEndTheLevel) {
    Boot();
    Seconds(kIntroSeconds);
    Tap("WiperBtn");
    auto* wiper = wss->Wiper->GetComponent<WiperScript>();
    ASSERT_NE(wiper, nullptr);
    ASSERT_TRUE(wiper->CCWiper);
    EXPECT_EQ(wiper->CCWiper->object().name, "WindBubbleScreen");
    ScrubScreen(2);
    Seconds(1);
    EXPECT_FALSE(wiper->sceneController());
    EXPECT_TRUE(Of("handoff").empty());
}

// A tool paints only while held: after the release the foam stops growing.
TEST_F(WindScreen, TheSprayerStopsPaintingWhenThePointerIsReleased) {
    Boot();
    Seconds(kIntroSeconds);
    input().PointerDown(GlassPoint());
    Seconds(0.5);
    input().PointerUp(GlassPoint());
    Frames(2);
    const float released = wss->FoamCC->alphaRatio();
    EXPECT_GT(released, 0);
    Seconds(1);
    EXPECT_EQ(wss->FoamCC->alphaRatio(), released);
}

// A finger kept on the glass while the foam phase ends washes with the gun that comes out, as if
// pressed again: the spray shows and sounds, and the foam goes.
TEST_F(WindScreen, AFingerHeldThroughTheFoamsEndWashesOnWithTheGun) {
    Boot();
    Seconds(kIntroSeconds);
    input().PointerDown(GlassPoint());
    Frames(2);
    FinishFoam();
    ASSERT_TRUE(wss->WaterSprayer->activeSelf());
    Seconds(0.3);
    EXPECT_TRUE(wss->AllWater[0]->isPlaying());
    EXPECT_TRUE(wss->PlayWithWater->isPlaying());
    EXPECT_TRUE(wss->WaterGunSound->isPlaying());
    const float before = wss->FoamCC->alphaRatio();
    Seconds(1);
    EXPECT_LT(wss->FoamCC->alphaRatio(), before);
    input().PointerUp(GlassPoint());
    Frames(1);
    EXPECT_FALSE(wss->AllWater[0]->isPlaying());
    EXPECT_FALSE(wss->WaterGunSound->isPlaying());
}

// In the foam phase the guns sit under dark overlays; a tap on one still reaches its button,
// which closes the gallery and changes nothing else.
TEST_F(WindScreen, AGunTappedInTheGalleryDuringTheFoamPhaseClosesItAndChangesNothing) {
    Boot();
    Seconds(kIntroSeconds);
    OpenGallery();
    Tap("WaterGunRedBtn");
    EXPECT_FALSE(LevelCompleteScript::i->isgalleryActive);
    EXPECT_EQ(engine().time.timeScale, 1);
    EXPECT_TRUE(wss->FoamSprayer->activeSelf());
    EXPECT_FALSE(wss->WaterSprayer->activeSelf());
    EXPECT_EQ(Plays("UISOund"), 0);
}

// The open gallery is modal: the level's own tool buttons under its shade take no tap.
TEST_F(WindScreen, TheLevelsToolButtonsUnderTheOpenGalleryTakeNoTap) {
    Boot();
    Seconds(kIntroSeconds);
    OpenGallery();
    Tap("WaterGunBtn");
    EXPECT_TRUE(LevelCompleteScript::i->isgalleryActive);
    EXPECT_TRUE(wss->FoamSprayer->activeSelf());
    EXPECT_FALSE(wss->WaterSprayer->activeSelf());
    EXPECT_EQ(Count("ui", {{"action", "click"}, {"object", "WaterGunBtn"}}), 0);
}

}  // namespace
}  // namespace sudsy::test
