#include "app/autoplay.h"

#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <set>

#include "app/game.h"
#include "app/screenshot.h"
#include "app/soak.h"
#include "platform/core/log.h"
#include "platform/core/trace.h"
#include "platform/input/input.h"
#include "platform/ui/ui.h"

namespace sudsy {

namespace {

constexpr const char* kLoading = "Loading";
constexpr const char* kNextButton = "NextButton";  // the level-complete and promotion panels'
constexpr double kLevelLimitSeconds = 300;         // a bot that has not handed off by then failed
constexpr double kCompleteScreenWait = 2.5;        // the level-complete screen has revealed itself

struct LevelResult {
    std::string scene;
    long frames = 0;
    double seconds = 0;
    std::string result;
    bool ok = false;
};

void PrintResult(const LevelResult& r) {
    std::printf("%-22s %7ld frames %8.2f s  %s\n", r.scene.c_str(), r.frames, r.seconds,
                r.result.c_str());
    std::fflush(stdout);
}

// Clicks a UI element by name if it is on screen; true if it did.
bool ClickIfShown(Game& game, const std::string& name) {
    auto at = UiElementCenter(game.engine(), name);
    if (!at) return false;
    game.input().PointerDown(*at);
    game.input().PointerUp(*at);
    return true;
}

// Watches the trace for hand-offs while alive.
struct HandoffWatch {
    explicit HandoffWatch(std::function<void()> onFirst) {
        id = trace::AddListener([this, onFirst](const nlohmann::json& e) {
            if (e["event"] == "handoff" && ++count == 1 && onFirst) onFirst();
        });
    }
    ~HandoffWatch() { trace::RemoveListener(id); }
    int id;
    int count = 0;
};

class Player {
public:
    Player(Game& game, const Options& options, ScreenshotRecorder* shots)
        : game_(game), options_(options), shots_(shots) {}

    // Plays the level now loaded with its bot until its level-complete screen is up.
    LevelResult PlayCurrentLevel() {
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
            Shoot(r.scene, "complete");
        } else {
            r.result = watch.count == 0 ? "no hand-off" : std::to_string(watch.count) + " hand-offs";
        }
        return r;
    }

    // From the level-complete screen through the loading scene to the next level.
    bool GoToNextLevel(const std::string& from) {
        double waited = 0;
        bool pressedNext = false;
        while (waited < 60) {
            const std::string scene = game_.engine().sceneName();
            if (scene != from && scene != kLoading) return true;
            // The level-complete screen's next button, then the promotion panel's.
            if ((scene == from && !pressedNext) || scene == kLoading) {
                if (ClickIfShown(game_, kNextButton) && scene == from) pressedNext = true;
            }
            LevelResult scratch;
            Step(scratch);
            waited += options_.dt;
        }
        return false;
    }

    void Step(LevelResult& r) {
        const auto start = std::chrono::steady_clock::now();
        game_.Frame(options_.dt);
        frameTimes_.Add(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        ++r.frames;
        r.seconds += options_.dt;
    }

    // Wall-clock times of the frames stepped since the last Clear.
    FrameTimes& frameTimes() { return frameTimes_; }

private:
    void Shoot(const std::string& scene, const std::string& moment) {
        if (shots_ != nullptr) shots_->ShootNextFrame(ScreenshotName(scene, 0) + "-" + moment);
    }

    Game& game_;
    const Options& options_;
    ScreenshotRecorder* shots_;
    FrameTimes frameTimes_;
};

std::unique_ptr<ScreenshotRecorder> OpenShots(const Options& options, Game& game) {
    if (options.screenshots.empty()) return nullptr;
    auto rec = std::make_unique<ScreenshotRecorder>();
    ScreenshotSettings s;
    s.dir = options.screenshots;
    s.everyFrames = 0;
    std::string error;
    if (!rec->Open(s, error)) {
        std::fprintf(stderr, "sudsy: screenshots are off: %s\n", error.c_str());
        return nullptr;
    }
    rec->Attach(game.engine());
    return rec;
}

// From the loading scene on, as a player would, round after round of the roster: a round ends
// when a level comes round again. One line a level for a single round; for more, one line a
// round with its figures and the soak verdict at the end.
int PlayRoster(const Options& options, std::vector<LevelResult>& results) {
    Options first = options;
    first.scene.clear();
    Game game(first);
    std::string error;
    if (!game.Boot(error)) {
        std::fprintf(stderr, "sudsy: %s\n", error.c_str());
        return 2;
    }
    auto shots = OpenShots(options, game);
    Player player(game, options, shots.get());
    // Out of the loading scene (the first launch needs no click; later passes the panel's).
    if (!player.GoToNextLevel(kLoading)) {
        std::fprintf(stderr, "sudsy: the loading scene never loaded a level\n");
        return 1;
    }
    const bool soak = options.rounds > 1;
    std::vector<RoundFigures> rounds;
    std::set<std::string> played;
    RoundFigures round;
    bool going = true;
    while (going) {
        const std::string scene = game.engine().sceneName();
        if (played.count(scene)) {  // come round again: the roster is done once more
            round.residentMb = ResidentMegabytes();
            round.heapMb = HeapInUseMegabytes();
            round.p50Ms = player.frameTimes().Percentile(50);
            round.p99Ms = player.frameTimes().Percentile(99);
            player.frameTimes().Clear();
            rounds.push_back(round);
            if (soak)
                std::printf("round %3zu: %d of %d levels, resident %.1f MB, heap %.3f MB, frame p50 %.3f ms "
                            "p99 %.3f ms\n",
                            rounds.size(), round.passed, round.levels, round.residentMb,
                            round.heapMb, round.p50Ms, round.p99Ms);
            std::fflush(stdout);
            if (static_cast<int>(rounds.size()) >= options.rounds) break;
            round = {};
            played.clear();
        }
        played.insert(scene);
        LevelResult r = player.PlayCurrentLevel();
        ++round.levels;
        round.passed += r.ok;
        if (!soak || !r.ok) PrintResult(r);
        going = r.ok;
        if (going && !player.GoToNextLevel(scene)) {
            std::fprintf(stderr, "sudsy: no next level after '%s'\n", scene.c_str());
            going = false;
        }
        results.push_back(std::move(r));
    }
    if (!going) {  // the round a level failed in counts too
        round.residentMb = ResidentMegabytes();
        rounds.push_back(round);
    }
    game.Shutdown();
    if (!soak) return 0;
    const SoakVerdict verdict = JudgeSoak(rounds);
    std::printf("%s\n", verdict.summary.c_str());
    return verdict.ok ? 0 : 1;
}

}  // namespace

int RunAutoplay(const Options& options) {
    std::vector<LevelResult> results;
    bool soakFailed = false;
    if (!options.levels.empty()) {
        for (const std::string& level : options.levels) {
            Options one = options;
            one.scene = level;
            Game game(one);
            std::string error;
            if (!game.Boot(error)) {
                results.push_back({level, 0, 0, "did not start: " + error, false});
                PrintResult(results.back());
                continue;
            }
            auto shots = OpenShots(options, game);
            Player player(game, options, shots.get());
            results.push_back(player.PlayCurrentLevel());
            PrintResult(results.back());
            game.Shutdown();
        }
    } else {
        const int status = PlayRoster(options, results);
        if (status == 2) return status;
        if (status != 0) soakFailed = true;
    }
    int ok = 0;
    for (const auto& r : results) ok += r.ok;
    std::printf("%d passed, %d failed\n", ok, static_cast<int>(results.size()) - ok);
    return ok == static_cast<int>(results.size()) && !results.empty() && !soakFailed ? 0 : 1;
}

}  // namespace sudsy
