// The tile floor: the slowed time while the machine is lifted, the paint-enabling delay, the
// once-only tasks, the bubbles' pacing, and the playthrough with its bot.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "app/game.h"
#include "app/options.h"
#include "levels/household/TileCleaningScript.h"
#include "platform/audio/audio_source.h"
#include "platform/core/log.h"
#include "platform/core/trace.h"
#include "platform/input/input.h"
#include "platform/paint/components/paint_components.h"
#include "platform/render/particles.h"
#include "platform/render/renderer.h"
#include "platform/ui/ui.h"
#include "tests/support/level_test.h"
#include "tools/sponge.h"

namespace sudsy {
namespace {

constexpr float kDt = 1.0f / 60.0f;

// The real scene, booted headless with no bot; the test is the player.
class TileFloorTest : public test::LevelTest<TileCleaningScript> {
protected:
    void SetUp() override {
        Boot("Tile Floor");
        Frames(1);  // the controller's start
        screen_ = input().screenSize();
    }

    TileCleaningScript& L() { return *level; }
    void Press() { input().PointerDown(screen_ * 0.5f); }
    void Release() { input().PointerUp(screen_ * 0.5f); }
    float timeScale() { return engine().time.timeScale; }
    Object& Find(const std::string& path) { return *engine().Find(path); }
    PaintableLayer& Floor() { return *Find("DirtyFloor").GetComponent<PaintableLayer>(); }
    // Rewrites the dirty floor as if the sponge (red) or also the machine (alpha) had cleaned it.
    void Clean(bool alphaToo) {
        PaintableLayer& layer = Floor();
        layer.color.r = 0;
        if (alphaToo) layer.color.a = 0;
        layer.Refill();
    }
    std::shared_ptr<Material> StatusLight() {
        return L()
            .BrushHandle->GetComponent<Renderer>()
            ->materials()[TileCleaningScript::kStatusSlot];
    }
    float MachineY() { return L().ActivateBrush->transform().localPosition().y; }
    int TaskEvents() { return static_cast<int>(Of("tile_task").size()); }
    int ShownBubbles() {
        int n = 0;
        for (const auto& b : L().Bubbles) n += b->object().activeSelf() ? 1 : 0;
        return n;
    }

    Vec2 screen_{0};
};

TEST_F(TileFloorTest, StartsSlowedAndTheDelayLastsASecondOfSlowedTime) {
    EXPECT_FLOAT_EQ(timeScale(), 0.3f);
    EXPECT_FALSE(L().reveal.BeforeAfterCanvas->activeSelf());
    EXPECT_FLOAT_EQ(L().incFactor, 0.5f);
    // 1 s at 0.3 is about 3.3 s of frames with the pointer up.
    while (engine().time.unscaledTime < 3.2) Frames(1);
    EXPECT_FALSE(L().paintEnabled());
    while (engine().time.unscaledTime < 3.45) Frames(1);
    EXPECT_TRUE(L().paintEnabled());
}

// Press and release work on the machine in every phase, shown or hidden; only the completing
// level keeps full speed on release.
struct PressCase {
    const char* name;
    bool finishSponge;
    bool finishMachine;
    float releasedScale;
};

class TileFloorPressTest : public TileFloorTest, public ::testing::WithParamInterface<PressCase> {};

TEST_P(TileFloorPressTest, PressLowersAndReleaseLifts) {
    const PressCase& c = GetParam();
    if (c.finishSponge) {
        Clean(c.finishMachine);
        ScaledSeconds(1.1f);
        ASSERT_FALSE(L().spongePhase());
        if (!c.finishMachine) {
            ScaledSeconds(2.3f);  // the machine shows and its sounds come up
            EXPECT_TRUE(L().ActivateBrush->activeSelf());
        }
    }
    ASSERT_EQ(L().sceneComplete(), c.finishMachine);
    const bool machineShown = c.finishSponge && !c.finishMachine;
    const float volume = machineShown ? 0.4f : 0.0f;

    Press();
    Frames(1);
    EXPECT_TRUE(L().Vac_onSfx->isPlaying());
    EXPECT_FLOAT_EQ(L().Vac_onSfx->volume(), volume);
    ScaledSeconds(0.12f);
    EXPECT_FLOAT_EQ(MachineY(), TileCleaningScript::kDownY);
    EXPECT_FLOAT_EQ(timeScale(), 1.0f);
    EXPECT_EQ(StatusLight(), L().GreenMat);
    EXPECT_EQ(L().ActivateBrush->activeSelf(), machineShown);

    Release();
    Frames(1);
    EXPECT_FALSE(L().Vac_onSfx->isPlaying());
    EXPECT_TRUE(L().VacOff_sfx->isPlaying());
    EXPECT_FLOAT_EQ(L().VacOff_sfx->volume(), volume);
    ScaledSeconds(0.12f);
    EXPECT_FLOAT_EQ(MachineY(), TileCleaningScript::kLiftedY);
    EXPECT_FLOAT_EQ(timeScale(), c.releasedScale);
    EXPECT_EQ(StatusLight(), L().RedMat);
}

INSTANTIATE_TEST_SUITE_P(Phases, TileFloorPressTest,
                         ::testing::Values(PressCase{"Sponge", false, false, 0.3f},
                                           PressCase{"Machine", true, false, 0.3f},
                                           PressCase{"Completing", true, true, 1.0f}),
                         [](const auto& p) { return std::string(p.param.name); });

// The level has no gallery guard: with scaled time stopped a press still sounds, but the drop
// and its switch to full speed wait for time to run again.
TEST_F(TileFloorTest, PressWhileTimeIsStoppedWaitsForTime) {
    engine().time.timeScale = 0;
    Press();
    Frames(30);
    EXPECT_TRUE(L().Vac_onSfx->isPlaying());
    EXPECT_FLOAT_EQ(MachineY(), TileCleaningScript::kLiftedY);
    EXPECT_FLOAT_EQ(timeScale(), 0);
    EXPECT_FALSE(L().paintEnabled());
    engine().time.timeScale = 0.3f;
    Frames(30);
    EXPECT_FLOAT_EQ(MachineY(), TileCleaningScript::kDownY);
    EXPECT_FLOAT_EQ(timeScale(), 1);
    Release();
    Frames(1);
}

TEST_F(TileFloorTest, SpongeTaskWaitsForThePaintEnabler) {
    Clean(false);
    Frames(2);
    ASSERT_LT(Find("DirtyFloor").GetComponent<CoverageCounterComponent>()->redRatio(), 0.26f);
    long enabledFrame = -1;
    while (L().spongePhase()) {
        if (enabledFrame < 0 && L().paintEnabled()) enabledFrame = engine().time.frameCount;
        if (enabledFrame < 0) {
            EXPECT_TRUE(L().sponge->activeSelf());
        }
        Frames(1);
        ASSERT_LT(engine().time.sceneTime, 2.0);
    }
    if (enabledFrame < 0) enabledFrame = engine().time.frameCount;
    EXPECT_LE(engine().time.frameCount - enabledFrame, 1);
    EXPECT_GE(engine().time.sceneTime, 1.0);
    EXPECT_FALSE(L().sponge->activeSelf());
    for (const auto& source : L().sponge->GetComponent<SpongeDragScript>()->cleaning)
        EXPECT_FLOAT_EQ(source->volume(), 0);
    // The machine shows a second later, and is heard 1.2 s after that.
    ScaledSeconds(0.9f);
    EXPECT_FALSE(L().ActivateBrush->activeSelf());
    ScaledSeconds(0.2f);
    EXPECT_TRUE(L().ActivateBrush->activeSelf());
    EXPECT_FLOAT_EQ(L().Vac_onSfx->volume(), 0);
    ScaledSeconds(1.25f);
    EXPECT_FLOAT_EQ(L().Vac_onSfx->volume(), 0.4f);
}

TEST_F(TileFloorTest, BothTasksCountOnceThoughTheirConditionsStayTrue) {
    Clean(true);
    ScaledSeconds(6);
    EXPECT_EQ(TaskEvents(), 2);
    EXPECT_FLOAT_EQ(L().fill->fillAmount(), 1.0f);
    EXPECT_FALSE(Find("DirtyFloor").GetComponent<Renderer>()->enabled());
    EXPECT_EQ(Of("handoff").size(), 1u);
}

TEST_F(TileFloorTest, BubblesStartOnTheHundredAndTwentyFourthHeldFrame) {
    Press();
    Frames(1);
    // Held frames count over every press; a release in between does not reset them.
    Frames(60);
    Release();
    Frames(3);
    Press();
    Frames(1);
    while (L().heldFrames() < 123) Frames(1);
    EXPECT_EQ(ShownBubbles(), 0);
    Frames(1);
    EXPECT_EQ(L().heldFrames(), 124);
    EXPECT_EQ(ShownBubbles(), 1);
    Frames(3);
    EXPECT_EQ(ShownBubbles(), 1);
    EXPECT_EQ(L().heldPairs(), 63);
    Release();
}

TEST_F(TileFloorTest, TooFewBubblesIsReportedAndThePicksPastThemAreSkipped) {
    L().Bubbles.resize(4);
    L().Start();
    EXPECT_TRUE(Logged("Bubbles holds 4 entries"));
    Press();
    Frames(400);
    Release();
    Frames(2);
    EXPECT_LE(ShownBubbles(), 4);
}

TEST(TileFloorPlaythrough, BotCleansTheFloorAndHandsOffThreeSecondsAfterTheMachineTask) {
    test::LevelRunOptions options;
    options.scene = "Tile Floor";
    const test::LevelRun run = test::PlayLevel(options);
    ASSERT_TRUE(test::HandedOffOnce(run));
    const auto tasks = run.Events("tile_task");
    ASSERT_EQ(tasks.size(), 2u);
    EXPECT_EQ(tasks[0]["task"], "sponge");
    EXPECT_GE(tasks[0]["scene_time"].get<double>(), 1.0);
    // The completion waits 3 s of (full-speed) time after the machine task.
    EXPECT_NEAR(run.handoffSceneTime - tasks[1]["scene_time"].get<double>(), 3.0, 2 * kDt);
    EXPECT_TRUE(run.Logged("Executed"));
}

// Sponge and machine clean only while held: lifted, the machine's pad still nearly touches the
// floor, and a sponge left lying on it must not go on scrubbing.
TEST_F(TileFloorTest, NeitherToolCleansOnceThePointerIsLetGo) {
    auto& counter = *Find("DirtyFloor").GetComponent<CoverageCounterComponent>();
    for (const bool machine : {false, true}) {
        if (machine) {
            Clean(false);  // the sponge's task done: the machine comes out
            ScaledSeconds(1.5);
        }
        Press();
        ScaledSeconds(0.8);
        Release();
        ScaledSeconds(0.3);
        const float red = counter.redRatio(), alpha = counter.alphaRatio();
        ScaledSeconds(2);
        EXPECT_EQ(counter.redRatio(), red) << (machine ? "machine" : "sponge");
        EXPECT_EQ(counter.alphaRatio(), alpha) << (machine ? "machine" : "sponge");
    }
}

}  // namespace
}  // namespace sudsy
