#pragma once
// The fixture of a level's tests: its real scene booted headless with a chosen run state (award
// fills, diamonds, a pending bonus) and no bot; the test is the player. Every event of the run is
// kept, and a handler stopped by a missing reference or an error fails the test at its end.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/game.h"
#include "platform/core/trace.h"
#include "tests/support/level_run.h"

namespace sudsy {
class PaintableLayer;
}

namespace sudsy::test {

// What the run carries into the level as it wakes.
struct RunState {
    AwardFills fills{};
    float dt = 1.0f / 60.0f;
    int diamonds = 0;
    bool reward = false;  // a watched bonus video not yet paid
};

// Boots the scene with the run state; null with `error` filled if it did not boot.
std::unique_ptr<Game> BootLevel(const std::string& scene, const RunState& state,
                                std::string& error);

// Rewrites a layer with one alpha over a centred square of `share` of its UV square and no
// alpha elsewhere; its counter sees it at the end of the next frame in which it is active.
void FillAlpha(PaintableLayer& layer, float alpha, float share = 1);

class LevelSceneTest : public ::testing::Test {
protected:
    void TearDown() override;

    // Boots `scene`; the test fails if it does not boot.
    void BootScene(const std::string& scene, const RunState& state);

    Game& game() { return *game_; }
    Engine& engine() { return game_->engine(); }
    Input& input() { return game_->input(); }
    float dt() const { return dt_; }

    void Frame(float dt) { game_->Frame(dt); }
    void Frames(int n) {
        for (int k = 0; k < n; ++k) game_->Frame(dt_);
    }
    // Frames covering `seconds` of frame time.
    void Seconds(double seconds) { Frames(static_cast<int>(std::ceil(seconds / dt_))); }
    // Frames until `seconds` of scaled time have passed.
    void ScaledSeconds(double seconds);

    // The centre of a UI element by name, in screen pixels; the test fails if there is none.
    Vec2 ButtonPoint(const std::string& name);
    // Opens the level-complete screen's tool gallery as its button does, and waits until it holds
    // time still.
    void OpenGallery();
    // Taps a UI element by name as a finger would: down, a frame, up, a frame.
    void Tap(const std::string& name);
    // What a player who just scrubs does: holds the pointer and zigzags over the screen between
    // the top and bottom bars for `seconds`, in `rows` rows, then lets go.
    void ScrubScreen(double seconds, int rows = 12);

    const std::vector<nlohmann::json>& events() const { return recorder_.events(); }
    std::vector<nlohmann::json> Of(const std::string& event) const { return recorder_.Of(event); }
    int Count(const std::string& event, const nlohmann::json& fields) const {
        return CountEvents(events(), event, fields);
    }
    // How many times the named audio source started playing.
    int Plays(const std::string& source) const {
        return Count("audio", {{"name", source}, {"action", "play"}});
    }
    int Haptics(const std::string& pattern) const {
        return Count("haptic", {{"pattern", pattern}});
    }
    bool Logged(const std::string& text) const { return test::Logged(events(), text); }

private:
    trace::Recorder recorder_;
    std::unique_ptr<Game> game_;
    float dt_ = 1.0f / 60.0f;
};

// The same with the level's controller found once the scene is up.
template <class Controller>
class LevelTest : public LevelSceneTest {
protected:
    void Boot(const std::string& scene, const RunState& state = {}) {
        BootScene(scene, state);
        if (HasFatalFailure()) return;
        level = engine().template FindObjectOfType<Controller>();
        ASSERT_NE(level, nullptr) << scene << " has no " << Controller::Type().name;
    }

    Controller* level = nullptr;
};

}  // namespace sudsy::test
