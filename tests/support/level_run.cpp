/*
 * Runs the real game headless for tests and answers questions about the JSON events it traced.
 * PlayLevel plays a scene from boot to shutdown with a bot script and returns a finished LevelRun,
 * while BootLevel hands back a live game for the caller to step. Both work in a temporary folder
 * named after the process id and turn stderr logging off; PlayLevel turns it on again, BootLevel
 * leaves that to its caller. The remaining functions scan a trace, and the hand-off checks build
 * on them and on PlayLevel.
 */
#include "tests/support/level_run.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "app/game.h"
#include "platform/core/log.h"
#include "platform/core/trace.h"
#include "platform/prefs/prefs.h"

namespace sudsy::test {

std::vector<nlohmann::json> LevelRun::Events(const std::string& event) const {
    std::vector<nlohmann::json> out;
    // Each entry must have an "event" key: indexing a const JSON object by an absent key is not
    // allowed.
    for (const auto& e : trace)
        if (e["event"] == event) out.push_back(e);
    return out;
}

bool LevelRun::Logged(const std::string& text) const {
    // The qualifier reaches the free function; a bare Logged would find this one-argument member
    // and not compile.
    return test::Logged(trace, text);
}

int CountEvents(const std::vector<nlohmann::json>& trace, const std::string& event,
                const nlohmann::json& fields) {
    int n = 0;
    for (const auto& e : trace) {
        if (e["event"] != event) continue;
        bool all = true;
        // A field the event lacks counts as a mismatch, and contains() has to come first because e
        // is const. Extra fields on the event are ignored, and empty `fields` match every event of
        // the kind.
        for (const auto& [k, v] : fields.items()) all = all && e.contains(k) && e[k] == v;
        n += all;
    }
    return n;
}

bool Logged(const std::vector<nlohmann::json>& trace, const std::string& text) {
    for (const auto& e : trace)
        if (e["event"] == "log" && e["text"].get<std::string>().find(text) != std::string::npos)
            return true;
    return false;
}

void ExpectNoHandlerErrors(const std::vector<nlohmann::json>& trace) {
    for (const auto& e : trace) {
        if (e["event"] != "log") continue;
        const std::string text = e["text"];
        EXPECT_EQ(text.find("MissingReference"), std::string::npos) << text;
        EXPECT_EQ(text.find("Error in"), std::string::npos) << text;
    }
}

::testing::AssertionResult HandedOffOnce(const LevelRun& run) {
    // The causes come before the count: a failed boot or a stopped script would otherwise show up
    // just as "0 hand-offs".
    if (!run.booted) return ::testing::AssertionFailure() << "did not boot: " << run.error;
    if (!run.error.empty()) return ::testing::AssertionFailure() << run.error;
    if (run.handoffs != 1)
        return ::testing::AssertionFailure()
               << run.handoffs << " hand-offs in " << run.frames << " frames";
    for (const auto& e : run.trace) {
        if (e["event"] != "log") continue;
        const std::string text = e["text"];
        if (text.find("MissingReference") != std::string::npos ||
            text.find("Error in") != std::string::npos)
            return ::testing::AssertionFailure() << "a handler stopped: " << text;
    }
    return ::testing::AssertionSuccess();
}

void ExpectTheBotHandsOffOnce(const std::string& scene, std::initializer_list<float> frameTimes) {
    for (const float dt : frameTimes) {
        SCOPED_TRACE(scene + " at " + std::to_string(1 / dt) + " frames a second");
        LevelRunOptions options;
        options.scene = scene;
        options.dt = dt;
        // EXPECT, not ASSERT, so one failing frame time does not hide the results of the others.
        EXPECT_TRUE(HandedOffOnce(PlayLevel(options)));
    }
}

double FirstEventTime(const std::vector<nlohmann::json>& trace, const std::string& event,
                      const nlohmann::json& fields) {
    // Each event is passed as a trace of one, so CountEvents gives 1 or 0 by the same matching
    // rules.
    for (const auto& e : trace)
        if (CountEvents({e}, event, fields) == 1) return e["scene_time"].get<double>();
    return -1;
}

std::unique_ptr<Game> BootLevel(const std::string& scene, float dt, AwardFills fills,
                                std::string& error) {
    namespace fs = std::filesystem;
    SetLogToStderr(false);
    // A folder of its own, emptied: a last good copy left by an earlier boot must not load.
    const fs::path dir = fs::temp_directory_path() / ("sudsy-boot-" + std::to_string(::getpid()));
    // The booted game keeps using the folder, so it goes when the test program ends.
    static const struct RemovedAtExit {
        fs::path path;
        ~RemovedAtExit() {
            // The overload with an error code does not throw on a file system error, which would
            // end the program if it left a destructor.
            std::error_code ignored;
            fs::remove_all(path, ignored);
        }
    } removed{dir};
    fs::remove_all(dir);
    fs::create_directories(dir);
    Options options;
    options.mode = Options::Mode::Headless;
    options.headless = true;
    options.scene = scene;
    options.dt = dt;
    options.prefs = (dir / "prefs.json").string();
    auto game = std::make_unique<Game>(options);
    if (!game->Boot(error)) return nullptr;
    // One non-zero fill writes all three, so {0.5, 0, 0} stores two zeros as well; with none set,
    // the second load is skipped.
    if (fills.FS1 != 0 || fills.FS2 != 0 || fills.FS3 != 0) {
        Prefs::Current().SetFloat("FS1", fills.FS1);
        Prefs::Current().SetFloat("FS2", fills.FS2);
        Prefs::Current().SetFloat("FS3", fills.FS3);
        // The level reads the pictures as it wakes: load it again with them in place.
        if (!game->engine().LoadSceneNow(scene)) {
            error = "the scene '" + scene + "' did not load again";
            return nullptr;
        }
    }
    return game;
}

LevelRun PlayLevel(const LevelRunOptions& o) {
    namespace fs = std::filesystem;
    LevelRun run;
    SetLogToStderr(false);
    const fs::path dir = fs::temp_directory_path() / ("sudsy-level-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    Options options;
    options.mode = Options::Mode::Autoplay;
    options.headless = true;
    options.scene = o.scene;
    options.dt = o.dt;
    options.seed = o.seed;
    // A caller's file is not cleared first, so values saved by one run carry into the next.
    if (o.prefs.empty()) {
        options.prefs = (dir / "prefs.json").string();
        fs::remove(options.prefs);
    } else {
        options.prefs = o.prefs;
    }
    options.script = o.bot.empty() ? BotScriptFor(options, o.scene) : o.bot;
    // Declared before the game's block so that it outlives the game and can record from boot
    // through shutdown.
    trace::Recorder recorder;
    {
        Game game(options);
        run.booted = game.Boot(run.error);
        if (run.booted) {
            // Time here is the sum of frame steps, not wall clock. The first hand-off can only
            // bring stopAt forward: with a limit of 240 and afterHandoff 1, one at 30 gives 31,
            // and one at 239.5 stays at 240.
            double seconds = 0, stopAt = o.maxSeconds;
            while (seconds < stopAt) {
                game.Frame(o.dt);
                ++run.frames;
                seconds += o.dt;
                if (!game.scriptFailure().empty()) {
                    run.error = game.scriptFailure();
                    break;
                }
                // Until the loop ends, handoffs is just a found flag that stops this scan of the
                // whole trace from running every frame.
                if (run.handoffs == 0) {
                    for (const auto& e : recorder.events())
                        if (e["event"] == "handoff") {
                            run.handoffs = 1;
                            run.handoffSceneTime = e["scene_time"].get<double>();
                            stopAt = std::min(stopAt, seconds + o.afterHandoff);
                            break;
                        }
                }
            }
            game.Shutdown();
        }
    }
    run.trace = recorder.events();
    // The true count replaces the flag, so a second hand-off during the extra time is seen by
    // HandedOffOnce.
    run.handoffs = static_cast<int>(run.Events("handoff").size());
    fs::remove_all(dir);
    SetLogToStderr(true);
    return run;
}

}  // namespace sudsy::test
