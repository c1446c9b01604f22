#include "app/level_player.h"

#include <chrono>
#include <cstdio>
#include <set>

#include "app/screenshot.h"
#include "platform/core/trace.h"
#include "platform/input/input.h"
#include "platform/ui/ui.h"

namespace sudsy {

namespace {

constexpr const char* kNextButton = "NextButton";  // the level-complete and promotion panels'
constexpr double kLevelLimitSeconds = 300;         // a bot that has not handed off by then failed
constexpr double kCompleteScreenWait = 2.5;        // the level-complete screen has revealed itself
constexpr double kNextLevelLimitSeconds = 60;
constexpr double kNextPressAgainSeconds = 1;

// Clicks a UI element by name if it is on screen; true if it did.
bool ClickIfShown(Game& game, const std::string& name) {
    auto at = UiElementCenter(game.engine(), name);
    if (!at) return false;
    game.input().PointerDown(*at);
    game.input().PointerUp(*at);
    return true;
}

// "wind_screen-000000-complete": the level's pictures sort together.
std::string ShotName(const std::string& scene, const std::string& moment) {
    return ScreenshotName(scene, 0) + "-" + moment;
}

// Watches the trace for hand-offs while alive.
struct HandoffWatch {
    explicit HandoffWatch(std::function<void()> onFirst) {
        id = trace::AddNotice("handoff", [this, onFirst] {
            if (++count == 1 && onFirst) onFirst();
        });
    }
    ~HandoffWatch() { trace::RemoveListener(id); }
    int id;
    int count = 0;
};

}  // namespace

LevelResult LevelPlayer::PlayCurrentLevel() {
    LevelResult r;
    r.scene = game_.engine().sceneName();
    const std::string bot = BotScriptFor(options_, r.scene);
    if (bot.empty()) {
        r.result = "no bot";
        return r;
    }
    std::string error;
    if (!game_.StartScript(bot, error)) {
        r.result = "bot failed to load: " + error;
        return r;
    }
    Shoot(r.scene, "first");
    // The hand-off frame is drawn after the hand-off call: the level's last picture.
    HandoffWatch watch([&] { Shoot(r.scene, "handoff"); });
    double sinceHandoff = -1;
    while (r.seconds < kLevelLimitSeconds) {
        Step(r);
        if (!game_.scriptFailure().empty()) {
            r.result = "bot failed: " + game_.scriptFailure();
            return r;
        }
        if (game_.engine().sceneName() != r.scene) break;  // the bot moved on by itself
        if (watch.count > 0 && sinceHandoff < 0) sinceHandoff = 0;
        if (sinceHandoff >= 0) {
            sinceHandoff += options_.dt;
            if (sinceHandoff >= kCompleteScreenWait) break;
        }
    }
    game_.StopScript();
    if (watch.count == 1) {
        r.ok = true;
        r.result = "handed off";
        // The run moves on (or ends) from here, so the picture cannot wait for a next frame.
        ShootNow(r.scene, "complete");
    } else {
        r.result = watch.count == 0 ? "no hand-off" : std::to_string(watch.count) + " hand-offs";
    }
    return r;
}

bool LevelPlayer::GoToNextLevel(const std::string& from) {
    double waited = 0;
    // A press while the screen is still coming in does nothing; a player presses again.
    double nextPressAt = 0;
    while (waited < kNextLevelLimitSeconds) {
        const std::string scene = game_.engine().sceneName();
        if (scene != from && scene != kLoadingScene) return true;
        // The level-complete screen's next button, then the promotion panel's.
        if ((scene == from && waited >= nextPressAt) || scene == kLoadingScene) {
            if (ClickIfShown(game_, kNextButton) && scene == from)
                nextPressAt = waited + kNextPressAgainSeconds;
        }
        LevelResult scratch;
        Step(scratch);
        waited += options_.dt;
    }
    return false;
}

void LevelPlayer::Step(LevelResult& r) {
    const auto start = std::chrono::steady_clock::now();
    game_.Frame(options_.dt);
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    if (observer_) observer_(ms);
    ++r.frames;
    r.seconds += options_.dt;
}

void LevelPlayer::Shoot(const std::string& scene, const std::string& moment) {
    if (shots_ != nullptr) shots_->ShootNextFrame(ShotName(scene, moment));
}

void LevelPlayer::ShootNow(const std::string& scene, const std::string& moment) {
    std::string error;
    if (shots_ != nullptr && !shots_->ShootNow(ShotName(scene, moment), error))
        std::fprintf(stderr, "sudsy: no %s picture of '%s': %s\n", moment.c_str(), scene.c_str(),
                     error.c_str());
}

bool LevelPlayer::PlayRound(const std::function<void(const LevelResult&)>& onLevel) {
    std::set<std::string> played;
    while (true) {
        const std::string scene = game_.engine().sceneName();
        if (!played.insert(scene).second) return true;  // come round again: the roster is done
        const LevelResult r = PlayCurrentLevel();
        onLevel(r);
        if (!r.ok) return false;
        if (!GoToNextLevel(scene)) {
            std::fprintf(stderr, "sudsy: no next level after '%s'\n", scene.c_str());
            return false;
        }
    }
}

}  // namespace sudsy
