// A play recorded in a window (offscreen here) replays headless frame for frame: the same scenes,
// hand-offs, clicks and saved preferences.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "tests/app/run_sudsy.h"

namespace {

namespace fs = std::filesystem;
using sudsy::app_test::RunResult;
using sudsy::app_test::Sudsy;

// Makes the path one shell word for Sudsy; it must not contain a single quote.
std::string Quote(const fs::path& p) {
    return "'" + p.string() + "'";
}

// What a bug report must reproduce, in the order it happened.
std::vector<std::string> Story(const fs::path& trace) {
    // Other kinds of event are left out of the comparison, so the two traces may differ in those
    // without failing the test.
    static const std::set<std::string> kinds = {"scene", "handoff", "prefs", "ui", "ad"};
    std::vector<std::string> out;
    std::ifstream in(trace);
    for (std::string line; std::getline(in, line);) {
        // Parsing and dumping again puts the keys in sorted order, so events are compared by
        // content and not by spelling. Each line must be a JSON object with a text "event"; a line
        // that is not JSON throws and fails the test.
        const auto e = nlohmann::json::parse(line);
        if (kinds.count(e["event"].get<std::string>()) != 0) out.push_back(e.dump());
    }
    return out;
}

// Binary mode and raw stream iterators keep each byte, whitespace included, so equal strings mean
// equal files.
std::string Bytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Three runs build on each other: an autoplay makes a save, an offscreen play starts from it and
// is recorded, and a headless run replays the recording into an empty folder. The stories and the
// final saves must then match.
TEST(RecordReplay, AnOffscreenPlayReplaysHeadlessWithTheSameStoryAndSave) {
    const fs::path dir = fs::path(SUDSY_BINARY_DIR) / "record_replay_test";
    fs::remove_all(dir);
    fs::create_directories(dir / "played");
    fs::create_directories(dir / "replayed");
    const fs::path played = dir / "played" / "prefs.json";
    const fs::path replayed = dir / "replayed" / "prefs.json";
    // A player with some progress already: the recording carries the save it began from.
    ASSERT_EQ(Sudsy("--autoplay --headless --levels 'Test Level' --prefs " + Quote(played)).code,
              0);
    // The stroke, the taps and the wait play the level; NextButton is then clicked once there and
    // once more in Loading, which leads back to Test Level.
    const fs::path player = dir / "player.json";
    std::ofstream(player) << R"({"timeout": 30, "steps": [
        {"wait_scene": "Test Level"}, {"wait_time": 0.3},
        {"drag": [["30%", "55%"], ["70%", "60%"], ["40%", "65%"]], "seconds": 0.7},
        {"repeat": 4, "steps": [{"tap": ["50%", "60%"]}, {"wait": 0.1}]},
        {"wait_time": 6}, {"click": "NextButton"},
        {"wait_scene": "Loading"}, {"click": "NextButton"}, {"wait_scene": "Test Level"}]})";
    const fs::path recording = dir / "play.json";
    const RunResult play = Sudsy("--offscreen --scene 'Test Level' --script " + Quote(player) +
                                 " --record " + Quote(recording) + " --trace " +
                                 Quote(dir / "played.jsonl") + " --prefs " + Quote(played));
    ASSERT_EQ(play.code, 0) << play.output;

    // No --scene is given and the replayed folder holds no save yet, so both the scene and the
    // starting progress have to come out of the recording.
    const RunResult replay = Sudsy("--headless --script " + Quote(recording) + " --trace " +
                                   Quote(dir / "replayed.jsonl") + " --prefs " + Quote(replayed));
    ASSERT_EQ(replay.code, 0) << replay.output;

    const auto story = Story(dir / "played.jsonl");
    EXPECT_EQ(Story(dir / "replayed.jsonl"), story);
    // Equal stories could both be empty. The counts pin down that the play really happened: one
    // hand-off, and a click for each of the two NextButton steps.
    int handoffs = 0, clicks = 0;
    for (const auto& line : story) {
        handoffs += line.find("\"handoff\"") != std::string::npos;
        clicks += line.find("\"click\"") != std::string::npos;
    }
    EXPECT_EQ(handoffs, 1);
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(Bytes(replayed), Bytes(played));
    // The window's own frame times, not a fixed step.
    std::ifstream in(recording);
    const auto times = nlohmann::json::parse(in)["recorded"]["frame_times"];
    // Guards the two indexes below and shows that the recording covers a real stretch of play.
    ASSERT_GT(times.size(), 100u);
    EXPECT_NE(times[10], times[11]);
}

}  // namespace
