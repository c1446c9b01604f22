// The settings panel behind the gear (the loading scene and every level): it holds the game still
// while open and gives the level its own pace back, its sound and haptics switches reach every
// source and pattern and are kept in the save; and the window's focus pauses a windowed run.
#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <memory>
#include <string>

#include "ads/vibration_manager.h"
#include "app/game.h"
#include "app/options.h"
#include "flow/player_settings.h"
#include "flow/settings_panel.h"
#include "platform/audio/audio_source.h"
#include "platform/core/log.h"
#include "platform/haptics/haptics.h"
#include "platform/prefs/prefs.h"
#include "platform/ui/ui.h"
#include "tests/support/level_test.h"

namespace sudsy {
namespace {

namespace fs = std::filesystem;

// Fixture for tests that boot a scene in the shared level harness and work the panel by tapping
// its buttons. The helpers look the panel and the mixer up on each call and keep no pointer
// between calls.
class SettingsPanelTest : public test::LevelSceneTest {
protected:
    // Boots the scene and taps the gear without checking that the panel came up, so a test that
    // depends on it asserts PanelShown() itself. Scenes without a shutter leave the wait at once;
    // with one, the tap comes after 600 frames at the latest.
    void Open(const std::string& scene) {
        BootScene(scene, {});
        Frames(2);
        // The wind screen's garage shutter covers everything until it has rolled up.
        for (int k = 0; k < 600 && engine().Find("ShutterCanvas") != nullptr; ++k) Frames(1);
        Tap("Settings");
    }
    // Reads activeInHierarchy, so a panel under an inactive parent counts as closed, and a scene
    // with no SettingsPanel reads as not shown.
    bool PanelShown() {
        auto* settings = engine().FindObjectOfType<SettingsPanel>();
        return settings != nullptr && settings->panel->activeInHierarchy();
    }
    // Unlike PanelShown(), the two label readers dereference the lookup directly, so the scene
    // must hold a SettingsPanel.
    std::string SoundLabel() {
        return engine().FindObjectOfType<SettingsPanel>()->soundLabel->text;
    }
    std::string HapticsLabel() {
        return engine().FindObjectOfType<SettingsPanel>()->hapticsLabel->text;
    }
    Mixer& mixer() { return engine().Service<AudioService>().mixer(); }
};

struct PanelCase {
    const char* name;
    const char* scene;
    // The time scale expected once the panel closes. Tile Floor's 0.3 is the telling case: a close
    // that simply set 1 would pass the other two.
    float ownTimeScale;
};

class SettingsPanelOpens : public SettingsPanelTest,
                           public testing::WithParamInterface<PanelCase> {};

TEST_P(SettingsPanelOpens, HoldsTimeStillAndGivesTheSceneItsOwnPaceBack) {
    Open(GetParam().scene);
    ASSERT_TRUE(PanelShown());
    EXPECT_FLOAT_EQ(engine().time.timeScale, 0);
    const double sceneTime = engine().time.sceneTime;
    Frames(30);
    // Exact equality holds because a time scale of 0 adds nothing to the scene time, however many
    // frames run.
    EXPECT_EQ(engine().time.sceneTime, sceneTime);
    // The panel's buttons still answer with time stopped.
    Tap("SoundToggle");
    // One tap reads as Off only if sound was on at boot, so this relies on the save starting with
    // sound on.
    EXPECT_EQ(SoundLabel(), "Sound: Off");
    Tap("SettingsClose");
    EXPECT_FALSE(PanelShown());
    EXPECT_FLOAT_EQ(engine().time.timeScale, GetParam().ownTimeScale);
}

INSTANTIATE_TEST_SUITE_P(, SettingsPanelOpens,
                         testing::Values(PanelCase{"Loading", "Loading", 1.0f},
                                         PanelCase{"TileFloor", "Tile Floor", 0.3f},
                                         PanelCase{"WindScreen", "wind screen", 1.0f}),
                         [](const auto& tpi) { return std::string(tpi.param.name); });

TEST_F(SettingsPanelTest, SoundOffSilencesEverySourceWhileTheyPlayOnAndIsSaved) {
    Open("Tile Floor");
    Tap("SoundToggle");
    EXPECT_TRUE(mixer().soundOff());
    EXPECT_FALSE(mixer().muted()) << "the ads' own mute is a separate reason";
    EXPECT_EQ(Prefs::Current().GetInt(keys::kSoundOff), 1);
    // Filled with ones so that the zeros below prove Mix wrote silence and did not just leave the
    // buffer alone. 256 frames of two channels make the 512 samples.
    std::vector<float> out(512, 1.0f);
    mixer().Sync();
    mixer().Mix(out.data(), 256);
    EXPECT_EQ(out, std::vector<float>(512, 0.0f));
    Tap("SoundToggle");
    EXPECT_FALSE(mixer().soundOff());
    EXPECT_EQ(Prefs::Current().GetInt(keys::kSoundOff), 0);
}

TEST_F(SettingsPanelTest, HapticsOffEndsTheContinuousBuzzAndStopsEveryPattern) {
    Open("Tile Floor");
    VibrationManager& v = VibrationManager::Instance();
    // Ten seconds is far longer than the test takes to reach the toggle, so the buzz can end there
    // only because of the switch.
    v.ContinueVibaration(0.5f, 0.5f, 10.0f);
    Frames(1);
    ASSERT_TRUE(haptics::Haptics::Current().continuousPlaying());
    Tap("HapticsToggle");
    EXPECT_FALSE(haptics::Haptics::Current().continuousPlaying());
    EXPECT_EQ(HapticsLabel(), "Haptics: Off");
    // Counted after the toggle, so whatever ending the buzz logged is left out and the five calls
    // below must add nothing.
    const size_t before = Of("haptic").size();
    v.SoftVibration();
    v.HeavyVibration();
    v.SelectionVibration();
    v.TransientHaptic();
    v.ContinueVibaration(0.5f, 0.5f, 1.0f);
    EXPECT_EQ(Of("haptic").size(), before);
    Tap("HapticsToggle");
    v.SoftVibration();
    // Exactly one more event shows that the switch works both ways and that the count does react
    // to a pattern.
    EXPECT_EQ(Of("haptic").size(), before + 1);
}

// Boots without opening the panel, whose own hold would set the time scale to 0 and hide whether
// the focus change did anything.
TEST_F(SettingsPanelTest, HeadlessRunsPlayOnWhenTheWindowLosesFocus) {
    BootScene("Tile Floor", {});
    Frames(2);
    game().SetFocused(false);
    EXPECT_FLOAT_EQ(engine().time.timeScale, 0.3f);
    EXPECT_FALSE(mixer().paused());
}

// A run of the game as the window plays it, with its own save, driven frame by frame.
class WindowedRun : public testing::Test {
protected:
    void SetUp() override {
        SetLogToStderr(false);
        // The process id keeps test processes running side by side out of each other's save;
        // clearing the folder first drops anything left under a reused id.
        dir_ = fs::temp_directory_path() / ("sudsy-settings-" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override {
        // The game goes down before its folder is deleted, since its save lives there. The pointer
        // is null if no Boot was made.
        if (game_) game_->Shutdown();
        game_.reset();
        fs::remove_all(dir_);
        SetLogToStderr(true);
    }
    // Can be called again within a test to act as a restart: the old game is shut down and
    // destroyed before the new one opens the same prefs file, so only what was saved carries over.
    void Boot(Options::Mode mode) {
        if (game_) game_->Shutdown();
        game_.reset();
        Options options;
        options.mode = mode;
        options.headless = mode != Options::Mode::Window;
        options.scene = "Tile Floor";
        options.dt = 1.0f / 60;
        options.prefs = (dir_ / "prefs.json").string();
        game_ = std::make_unique<Game>(options);
        std::string error;
        ASSERT_TRUE(game_->Boot(error)) << error;
        Frames(2);
    }
    void Frames(int n) {
        for (int k = 0; k < n; ++k) game_->Frame(1.0f / 60);
    }
    Engine& engine() { return game_->engine(); }
    // Fetched on each call because Boot replaces the game and its engine; a reference kept across
    // a restart would dangle.
    Mixer& mixer() { return engine().Service<AudioService>().mixer(); }

    fs::path dir_;
    std::unique_ptr<Game> game_;
};

TEST_F(WindowedRun, LosingFocusPausesAndComingBackResumesAtTheLevelsOwnPace) {
    Boot(Options::Mode::Window);
    VibrationManager::Instance().ContinueVibaration(0.5f, 0.5f, 10.0f);
    Frames(1);
    game_->SetFocused(false);
    EXPECT_FLOAT_EQ(engine().time.timeScale, 0);
    EXPECT_TRUE(mixer().paused());
    EXPECT_FALSE(haptics::Haptics::Current().continuousPlaying());
    const double sceneTime = engine().time.sceneTime;
    Frames(30);
    game_->SetFocused(false);  // minimised after losing focus: still one pause
    EXPECT_EQ(engine().time.sceneTime, sceneTime);
    game_->SetFocused(true);
    // Had the second loss of focus stored the time scale again, it would have stored 0 and the
    // level would stay frozen here; 0.3 shows the first stored value survived.
    EXPECT_FLOAT_EQ(engine().time.timeScale, 0.3f);
    EXPECT_FALSE(mixer().paused());
}

// Three boots on one save: the first stores off, the second must read off and then stores on, the
// third must read on. Checking both directions means a fixed default cannot pass.
TEST_F(WindowedRun, TheSoundAndHapticsChoicesAreKeptAcrossARestart) {
    Boot(Options::Mode::Headless);
    SetSoundOn(engine(), false);
    SetHapticsOn(false);
    Boot(Options::Mode::Headless);
    EXPECT_TRUE(mixer().soundOff());
    EXPECT_FALSE(VibrationManager::Instance().isVibrate);
    SetSoundOn(engine(), true);
    SetHapticsOn(true);
    Boot(Options::Mode::Headless);
    EXPECT_FALSE(mixer().soundOff());
    EXPECT_TRUE(VibrationManager::Instance().isVibrate);
}

}  // namespace
}  // namespace sudsy
