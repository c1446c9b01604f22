// Runs the real executable the way a player's shell or CI would.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/app/run_sudsy.h"

namespace {

namespace fs = std::filesystem;
using sudsy::app_test::RunResult;
using sudsy::app_test::Sudsy;

// Events keep the order of the file. A missing file gives an empty list, so a test that counts
// events fails on the count, while a malformed line throws.
std::vector<nlohmann::json> ReadTrace(const fs::path& file) {
    std::vector<nlohmann::json> events;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) events.push_back(nlohmann::json::parse(line));
    return events;
}

class Headless : public ::testing::Test {
protected:
    // Each test has a folder under its own name, so tests running at once do not mix their saves
    // and traces. Clearing it first means that every test starts without a save.
    Headless()
        : dir(fs::path(SUDSY_BINARY_DIR) / "headless_test" /
              ::testing::UnitTest::GetInstance()->current_test_info()->name()) {
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    // Gives the command-line part that points the game at a save inside the test's folder, quoted
    // for the shell. Runs of the same test share that save.
    std::string Prefs() const { return "--prefs '" + (dir / "prefs.json").string() + "'"; }
    fs::path dir;
};

TEST_F(Headless, RunsASceneFileAndWritesTheTrace) {
    const fs::path trace = dir / "t.jsonl";
    const RunResult r =
        Sudsy("--headless --scene Sandbox --seconds 2 --trace '" + trace.string() + "' " + Prefs());
    ASSERT_EQ(r.code, 0) << r.output;
    const auto events = ReadTrace(trace);
    int scenes = 0;
    for (const auto& e : events)
        if (e["event"] == "scene") {
            ++scenes;
            EXPECT_EQ(e["name"], "Sandbox");
        }
    // One scene event for the whole run means that the named scene was loaded once and that no
    // other followed or came before it.
    EXPECT_EQ(scenes, 1);
    for (const auto& e : events) {
        EXPECT_TRUE(e.contains("frame") && e.contains("time") && e.contains("scene_time")) << e;
    }
}

// Exit code 2 stands for input that was refused, unlike the 1 that a run gives when it starts and
// then fails.
TEST_F(Headless, BadInputGivesAClearMessageAndExitCode) {
    struct Case {
        std::string args;
        int code;
        const char* message;
    };
    const fs::path script = dir / "broken.json";
    // The tap has no target, and the message must point to the exact place in the script,
    // steps[0].tap, with the steps counted from 0.
    std::ofstream(script) << R"({"steps": [{"tap": ""}]})";
    const Case cases[] = {
        {"--headless --scene 'No Such Scene' " + Prefs(), 2, "no scene named 'No Such Scene'"},
        {"--headless --dt -1", 2, "--dt takes seconds above 0 and at most 1, not '-1'"},
        {"--headless --frames 1.5", 2, "--frames takes a whole number from 0, not '1.5'"},
        {"--headless --scene Sandbox --script '" + script.string() + "' " + Prefs(), 2,
         "steps[0].tap"},
        {"--headless --scene Sandbox --trace /nonexistent/dir/t.jsonl " + Prefs(), 2,
         "cannot write the trace file"},
    };
    for (const auto& c : cases) {
        const RunResult r = Sudsy(c.args);
        EXPECT_EQ(r.code, c.code) << c.args << "\n" << r.output;
        EXPECT_NE(r.output.find(c.message), std::string::npos) << c.args << "\n" << r.output;
    }
}

TEST_F(Headless, AFailingScriptFailsTheRun) {
    const fs::path script = dir / "ghost.json";
    // The scene has no object named Ghost, so the step cannot succeed and the script gives up once
    // its half second has passed.
    std::ofstream(script) << R"({"steps": [{"tap": "Ghost", "timeout": 0.5}]})";
    const RunResult r =
        Sudsy("--headless --scene Sandbox --script '" + script.string() + "' " + Prefs());
    EXPECT_EQ(r.code, 1) << r.output;
    EXPECT_NE(r.output.find("script failed"), std::string::npos) << r.output;
}

TEST_F(Headless, HelpListsTheOptions) {
    const RunResult r = Sudsy("--help");
    EXPECT_EQ(r.code, 0);
    for (const char* opt : {"--headless", "--scene", "--frames", "--seconds", "--dt", "--seed",
                            "--prefs", "--script", "--trace"})
        EXPECT_NE(r.output.find(opt), std::string::npos) << opt;
}

}  // namespace

namespace {

TEST_F(Headless, AutoplayPlaysEachNamedLevelWithItsBotAndSaysHowItWent) {
    // One good level is put ahead of two that cannot pass: Loading has no bot and Nowhere is no
    // scene. All three outcomes must be in the output, so a failed level may not end the run
    // early, and a single failure is enough for exit code 1.
    const RunResult r =
        Sudsy("--autoplay --headless --levels 'Test Level' Loading Nowhere " + Prefs());
    EXPECT_EQ(r.code, 1) << r.output;  // two of the three cannot hand off
    EXPECT_NE(r.output.find("handed off"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("no bot"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("did not start: no scene named 'Nowhere'"), std::string::npos)
        << r.output;
    EXPECT_NE(r.output.find("1 passed, 2 failed"), std::string::npos) << r.output;
}

// The whole roster as a player meets it, loading scene and level-complete screens included.
TEST_F(Headless, AutoplayPlaysTheRosterFromTheLoadingSceneRoundToTheFirstLevel) {
    const RunResult r = Sudsy("--autoplay --headless " + Prefs());
    EXPECT_EQ(r.code, 0) << r.output;
    // Result lines contain " frames ", so the first hit lies in the first level's line. Searching
    // back to the line break before it finds where that line starts, and its first 12 characters
    // are compared with the expected level name and the space after it.
    const size_t firstResult = r.output.find(" frames ");
    ASSERT_NE(firstResult, std::string::npos) << r.output;
    const size_t lineStart = r.output.rfind('\n', firstResult) + 1;  // npos + 1 is 0
    EXPECT_EQ(r.output.compare(lineStart, 12, "wind screen "), 0) << "the first level comes first\n"
                                                                  << r.output;
    // The number of passed levels is left open, so the check still holds when the roster grows or
    // shrinks.
    EXPECT_NE(r.output.find(" passed, 0 failed"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("no hand-off"), std::string::npos) << r.output;
}

// A bot is not the player: without --prefs it neither reads the player's save (a headless run
// stays the same run) nor writes over it.
TEST_F(Headless, ABotWithoutPrefsLeavesThePlayersSaveAlone) {
    // This is where the game keeps its save below XDG_DATA_HOME when no --prefs is given.
    const fs::path save = dir / "data" / "sudsy" / "prefs.json";
    fs::create_directories(save.parent_path());
    // Pointing the variable into the test's folder keeps the save of whoever runs the tests out of
    // it.
    const std::string env = "XDG_DATA_HOME='" + (dir / "data").string() + "' ";
    // A player well into the roster.
    const std::string progress = R"({"SceneName": "Toilet", "Diamonds": 4200})";
    { std::ofstream(save) << progress; }
    // The time is taken after the writing stream has closed. It is checked along with the content,
    // because a rewrite with the same text would show only in the time.
    const auto before = fs::last_write_time(save);
    const RunResult r = Sudsy("--autoplay --headless --levels 'Test Level'", env);
    EXPECT_EQ(r.code, 0) << r.output;
    // The save names Toilet as the next level, so a bot that read it would not begin with the wind
    // screen.
    const RunResult roster = Sudsy("--autoplay --headless", env);
    const size_t first = roster.output.find(" frames ");
    ASSERT_NE(first, std::string::npos) << roster.output;
    EXPECT_EQ(roster.output.compare(roster.output.rfind('\n', first) + 1, 12, "wind screen "), 0)
        << "a fresh save starts at the first level\n"
        << roster.output;
    EXPECT_EQ(fs::last_write_time(save), before);
    std::ifstream in(save);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), progress);
}

// The first picture, the hand-off and the level-complete screen, for each level played.
TEST_F(Headless, AutoplayWithScreenshotsKeepsEachLevelsThreePictures) {
    const fs::path shots = dir / "shots";
    const RunResult r = Sudsy("--autoplay --headless --levels 'Test Level' --screenshots '" +
                              shots.string() + "' " + Prefs());
    // Checked before the results, so that a machine without offscreen drawing skips the test
    // rather than failing on missing pictures.
    if (r.output.find("screenshots are off") != std::string::npos)
        GTEST_SKIP() << "no offscreen drawing here: " << r.output;
    EXPECT_EQ(r.code, 0) << r.output;
    for (const char* moment : {"first", "handoff", "complete"}) {
        // The scene name appears in the file name in lower case with an underscore, so "Test
        // Level" becomes test_level.
        const fs::path picture = shots / ("test_level-000000-" + std::string(moment) + ".png");
        EXPECT_TRUE(fs::exists(picture)) << picture << "\n" << r.output;
    }
}

TEST_F(Headless, AutoplayOfOneGoodLevelSucceeds) {
    const RunResult r = Sudsy("--autoplay --headless --levels 'Test Level' " + Prefs());
    EXPECT_EQ(r.code, 0) << r.output;
    EXPECT_NE(r.output.find("1 passed, 0 failed"), std::string::npos) << r.output;
}

}  // namespace

namespace {

TEST_F(Headless, AScriptTapsObjectsAndClicksButtonsAndTheTraceShowsIt) {
    const fs::path trace = dir / "t.jsonl";
    // SUDSY_SOURCE_DIR is a string literal that the compiler joins with its neighbours, so the
    // script's path is fixed when the test is built.
    const RunResult r = Sudsy("--headless --scene Sandbox --script '" SUDSY_SOURCE_DIR
                              "/scenes/sandbox.bot.json' --trace '" +
                              trace.string() + "' " + Prefs());
    ASSERT_EQ(r.code, 0) << r.output;
    int taps = 0, clicks = 0;
    bool finished = false;
    for (const auto& e : ReadTrace(trace)) {
        if (e["event"] == "script_step" && e["step"] == "tap") ++taps;
        // Taps are counted from the script's own steps, but the click from the ui event of
        // HideCrate, which shows that it reached the button and not just that the step ran.
        if (e["event"] == "ui" && e["action"] == "click" && e["object"] == "HideCrate") ++clicks;
        if (e["event"] == "script" && e["status"] == "finished") finished = true;
    }
    EXPECT_EQ(taps, 2);
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(finished);
}

TEST_F(Headless, TheSameScriptGivesTheSameTrace) {
    // Each run gets its own trace and its own save, so the second cannot start from what the first
    // one saved. Scene, seed and script are the same for both.
    auto run = [&](const std::string& name) {
        const fs::path trace = dir / (name + ".jsonl");
        const std::string prefs = "--prefs '" + (dir / name / "prefs.json").string() + "'";
        const RunResult r =
            Sudsy("--headless --scene 'Test Level' --seed 7 --script '" SUDSY_SOURCE_DIR
                  "/scenes/test_level.bot.json' --trace '" +
                  trace.string() + "' " + prefs);
        // ASSERT_EQ returns without a value and so cannot be used in a lambda that returns a
        // string; a failed run is reported and the comparison still follows.
        EXPECT_EQ(r.code, 0) << r.output;
        std::ifstream in(trace);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    // The one-letter names make both folder paths equally long, so the loop below can use the
    // length of the first path when it replaces either.
    std::string a = run("a"), b = run("b");
    // Two missing traces would compare equal, so an empty one has to be ruled out first.
    EXPECT_FALSE(a.empty());
    // The runs differ only in where their saved preferences live.
    for (std::string* t : {&a, &b})
        for (size_t at; (at = t->find((dir / "a").string())) != std::string::npos ||
                        (at = t->find((dir / "b").string())) != std::string::npos;)
            t->replace(at, (dir / "a").string().size(), "PREFS");
    EXPECT_EQ(a, b);
}

}  // namespace
