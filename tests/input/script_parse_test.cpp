/*
 * Checks which scripts the reader accepts and how it words its refusals. Text goes straight to
 * ParseInputScript under a made-up name, while LoadInputScript gets paths on disk. Both give a
 * ScriptLoad that tests true with a script, or false with an error that starts with the name or
 * path passed in. Tables pair broken input with the message it must give. The last tests work on
 * single events: they send each through its JSON form and back, and use that same form to note
 * what an Input tells its listener.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/input/input.h"

namespace sudsy {
namespace {

// One refused script and the message it must give. Places in a message are paths into the JSON
// with indexes from 0, so "steps[0].steps[1].tap" is the tap in the second step inside the first
// one.
struct BrokenScript {
    const char* text;
    const char* message;  // the whole message, or its start when `prefixOnly`
    // Rows that leave this out get false, so their message has to match to the last character.
    bool prefixOnly = false;
};

// The messages are compared as text, so a change of wording in the reader, or a new step kind in
// its list of kinds, has to be made here too.
TEST(ScriptParsing, BrokenScriptsNameTheFileThePathAndTheFault) {
    // In the first row the colon is missing on the fourth line: two spaces, a brace, the six
    // characters of "wait" with its quotes and a space fill columns 1 to 10, so the parser stops
    // at the 2 in column 11. Messages quote the parsed value, not the source text: [10, 20] comes
    // back as [10,20], and the keys of the "sweeep" step are listed with "seconds" first because
    // the JSON library keeps object keys sorted.
    const BrokenScript cases[] = {
        {"{\n \"steps\": [\n  {\"wait\": 1},\n  {\"wait\" 2}\n ]\n}",
         "bot.json: not valid JSON: parse error at line 4, column 11", true},
        {"[]", "bot.json: (top): expected {\"steps\": [...]}, got []"},
        {"{}", "bot.json: (top): no \"steps\" list"},
        {R"({"step": [{"wait": 1}]})",
         "bot.json: \"step\": unknown key (a script holds \"steps\" and may set \"timeout\" and "
         "\"recorded\")"},
        {R"({"steps": []})", "bot.json: steps: is empty"},
        {R"({"steps": [{"wait": 1}], "timeout": 0})",
         "bot.json: timeout: must be more than 0, got 0"},
        {R"({"steps": [3]})",
         "bot.json: steps[0]: expected a step object like {\"wait\": 1}, got 3"},
        {R"({"steps": [{"wait": 1}, {"sweeep": "Rug", "seconds": 2}]})",
         "bot.json: steps[1]: no step kind among \"seconds\", \"sweeep\"; a step is one of: press, "
         "move, move_by, release, wait, wait_frames, wait_log, wait_scene, wait_time, tap, click, "
         "hold, drag, sweep, log, repeat, input"},
        {R"({"steps": [{"press": [1, 2], "tap": "Sponge"}]})",
         "bot.json: steps[0]: \"press\" and \"tap\" in one step; give each its own step"},
        {R"({"steps": [{"move": [1, 2], "secs": 1}]})",
         "bot.json: steps[0]: \"secs\" is not a key of a \"move\" step (it takes: seconds, "
         "timeout)"},
        {R"({"steps": [{"wait": 1, "timeout": 3}]})",
         "bot.json: steps[0]: \"timeout\" is not a key of a \"wait\" step (it takes no other key)"},
        {R"({"steps": [{"press": [1]}]})",
         "bot.json: steps[0].press: expected a point: [x, y] in pixels or \"%\" of the screen, an "
         "object name, {\"object\": name} or {\"ui\": name}; got [1]"},
        {R"({"steps": [{"press": ["50", 3]}]})",
         "bot.json: steps[0].press[0]: expected pixels (a number) or a share of the screen "
         "(\"30%\"), got \"50\""},
        {R"({"steps": [{"press": {"object": "A", "ui": "B"}}]})",
         "bot.json: steps[0].press: expected a point", true},
        {R"({"steps": [{"move": [1, 2], "seconds": -1}]})",
         "bot.json: steps[0].seconds: must be at least 0, got -1"},
        {R"({"steps": [{"sweep": "Rug"}]})",
         "bot.json: steps[0]: a \"sweep\" step needs \"seconds\""},
        {R"({"steps": [{"sweep": "Rug", "seconds": 1, "rows": 2, "columns": 2}]})",
         "bot.json: steps[0]: \"rows\" and \"columns\" in one sweep; choose one"},
        {R"({"steps": [{"sweep": "Rug", "seconds": 1, "rows": 0}]})",
         "bot.json: steps[0].rows: must be at least 1, got 0"},
        {R"({"steps": [{"sweep": "Rug", "seconds": 1, "margin": 0.5}]})",
         "bot.json: steps[0].margin: must be below 0.5 (a share of each side)"},
        {R"({"steps": [{"wait_frames": 1.5}]})",
         "bot.json: steps[0].wait_frames: expected a whole number, got 1.5"},
        {R"({"steps": [{"wait_log": "x", "timeout": 0}]})",
         "bot.json: steps[0].timeout: must be more than 0, got 0"},
        {R"({"steps": [{"release": false}]})",
         "bot.json: steps[0].release: expected true or a point to release at"},
        {R"({"steps": [{"drag": [10, 20], "seconds": 1}]})",
         "bot.json: steps[0].drag: expected at least two points, like [[x0, y0], [x1, y1]], got "
         "[10,20]"},
        {R"({"steps": [{"drag": [[0, 0], {"thing": "A"}], "seconds": 1}]})",
         "bot.json: steps[0].drag[1]: expected a point", true},
        {R"({"steps": [{"drag": [[0, 0], [5, 5]], "seconds": 1, "keep_down": "no"}]})",
         "bot.json: steps[0].keep_down: expected true or false, got \"no\""},
        {R"({"steps": [{"repeat": 0, "steps": [{"wait": 1}]}]})",
         "bot.json: steps[0].repeat: must be at least 1, got 0"},
        {R"({"steps": [{"repeat": 2}]})", "bot.json: steps[0]: a \"repeat\" step needs \"steps\""},
        {R"({"steps": [{"repeat": 2, "steps": [{"wait": 1}, {"tap": ""}]}]})",
         "bot.json: steps[0].steps[1].tap: must not be empty"},
        // Recorded plays.
        {R"({"steps": [{"input": [["down", 1]]}]})",
         "bot.json: steps[0].input[0]: a malformed \"down\" event: [\"down\",1]"},
        {R"({"steps": [{"input": [["down", 1, 2, 7]]}]})",
         "bot.json: steps[0].input[0]: a malformed \"down\" event", true},
        {R"({"steps": [{"input": [["key_down", "Space"]]}]})",
         "bot.json: steps[0].input[0]: a malformed \"key_down\" event", true},
        {R"({"steps": [{"input": [["pinch", 1, 2]]}]})",
         "bot.json: steps[0].input[0]: unknown event \"pinch\"", true},
        {R"({"steps": [{"input": [["focus", 1]]}]})",
         "bot.json: steps[0].input[0]: expected [\"focus\", true or false], got [\"focus\",1]"},
        {R"({"steps": [{"input": "down"}]})",
         "bot.json: steps[0].input: expected a list of events, got \"down\""},
        {R"({"recorded": {"frame_times": [0.016, 0]}, "steps": [{"wait_frames": 1}]})",
         "bot.json: recorded.frame_times[1]: must be more than 0, got 0"},
        {R"({"recorded": {"frame_times": [2]}, "steps": [{"wait_frames": 1}]})",
         "bot.json: recorded.frame_times[0]: at most 1 s a frame"},
        {R"({"recorded": {"seed": -3}, "steps": [{"wait_frames": 1}]})",
         "bot.json: recorded.seed: expected a whole number from 0, got -3"},
        {R"({"recorded": {"ads": "maybe"}, "steps": [{"wait_frames": 1}]})",
         "bot.json: recorded.ads: expected \"player\" or \"scripted\", got \"maybe\""},
        {R"({"recorded": {"prefs": {"Level": [1]}}, "steps": [{"wait_frames": 1}]})",
         "bot.json: recorded.prefs.Level: expected a 32-bit whole number", true},
        {R"({"recorded": {"cheats": true}, "steps": [{"wait_frames": 1}]})",
         "bot.json: recorded.cheats: unknown key", true},
    };
    // The checks in this loop are EXPECTs, so one wrong message does not hide the rows after it.
    for (const BrokenScript& c : cases) {
        // The name is only a label for messages here; the text comes from the table.
        const ScriptLoad load = ParseInputScript(c.text, "bot.json");
        EXPECT_FALSE(load) << c.text;
        // A search with rfind from position 0 can match only at the very start, so a result of 0
        // means "begins with" and a message that holds the text further on still fails.
        if (c.prefixOnly)
            EXPECT_EQ(load.error.rfind(c.message, 0), 0u) << load.error;
        else
            EXPECT_EQ(load.error, c.message);
    }
}

// The counterpart of the table of faults: valid forms side by side, with points given as pixels,
// screen shares, plain names and {"object"} or {"ui"} names. Standard JSON has no comments, so
// both comment styles in the text check that the reader lets them through.
TEST(ScriptParsing, AScriptWithCommentsAndEveryStepKindParses) {
    const char* text = R"({
        // a tour of the language
        "timeout": 30,
        "steps": [
            {"press": [10, 20]}, {"move": ["50%", "25%"], "seconds": 0.5}, {"move_by": [0, -40]},
            {"release": true}, {"wait": 1.5}, {"wait_frames": 3}, {"wait_log": "Ready"},
            {"wait_scene": "Tile Floor", "timeout": 5}, {"wait_time": 12},
            {"tap": "Sponge"}, {"click": "NextButton"}, {"hold": {"ui": "Spray"}, "seconds": 2},
            {"drag": ["Bottle", {"object": "Plate"}, [100, 100]], "seconds": 1, "keep_down": true},
            {"release": [0, 0]},
            {"sweep": "Floor", "seconds": 4, "columns": 6, "margin": 0},
            /* nested */ {"repeat": 2, "steps": [{"log": "again"}]}
        ]
    })";
    const ScriptLoad load = ParseInputScript(text, "tour.json");
    // An ASSERT, because the next line dereferences the script, which a failed load does not have.
    ASSERT_TRUE(load) << load.error;
    EXPECT_EQ(load.script->source(), "tour.json");
}

// The end of the message is the system's own text for a missing file, so the reader has to pass on
// the reason the open failed.
TEST(ScriptParsing, AMissingFileSaysSo) {
    const ScriptLoad load = LoadInputScript("/nonexistent/bot.json");
    EXPECT_FALSE(load);
    EXPECT_EQ(load.error,
              "/nonexistent/bot.json: cannot read the script: No such file or directory");
}

// A fault in the content is reported under the full path given to LoadInputScript, in the same
// form that ParseInputScript uses with its label.
TEST(ScriptParsing, AFileIsNamedInItsOwnMessages) {
    const std::string path = std::string(SUDSY_BINARY_DIR) + "/input_script_parse_test.json";
    // The stream is a temporary that is destroyed at the end of this statement, which flushes and
    // closes the file before the load below reads it. A named stream could still hold the text in
    // its buffer.
    std::ofstream(path) << R"({"steps": [{"wait": "soon"}]})";
    const ScriptLoad load = LoadInputScript(path);
    EXPECT_EQ(load.error, path + ": steps[0].wait: expected a number, got \"soon\"");
}

// Writes all the openings, then all the closings, with nothing in the middle: Nested("[", "]", 3)
// gives "[[[]]]".
std::string Nested(const std::string& open, const std::string& close, int depth) {
    std::string out;
    for (int i = 0; i < depth; ++i) out += open;
    for (int i = 0; i < depth; ++i) out += close;
    return out;
}

// Walking input this deep with one call per level could use up the stack and end the whole test
// program, so the depth has to be refused up front. Each repeat adds two levels, its object and
// its "steps" list, so 10,000 repeats nest more than 20,000 deep.
TEST(ScriptParsing, DeepNestingIsRefusedBeforeAnythingRecurses) {
    const std::string limit = "bot.json: lists and objects nested more than 128 deep";
    const struct {
        const char* what;
        std::string text;
    } cases[] = {
        {"100,000 nested lists", "{\"steps\": " + Nested("[", "]", 100000) + "}"},
        {"10,000 nested repeats",
         "{\"steps\": [" + Nested("{\"repeat\": 2, \"steps\": [", "]}", 10000) + "]}"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const ScriptLoad load = ParseInputScript(c.text, "bot.json");
        EXPECT_FALSE(load);
        // Only the start is compared, and a failure prints at most 200 characters, since an error
        // about such input might be very long.
        EXPECT_EQ(load.error.rfind(limit, 0), 0u) << load.error.substr(0, 200);
    }
    // Nesting a script would really use still reads.
    std::string forty = "{\"wait\": 1}";
    // Each pass wraps the script in one more object and list. Forty passes make 80 levels, the
    // wait step adds one and the outer object and list two, so the script is 83 deep and stays
    // under the limit of 128. It is only parsed; playing it would run the wait 2 to the power of
    // 40 times.
    for (int i = 0; i < 40; ++i) forty = "{\"repeat\": 2, \"steps\": [" + forty + "]}";
    forty = "{\"steps\": [" + forty + "]}";
    // The second parse runs only when the check fails, to fetch the message.
    EXPECT_TRUE(ParseInputScript(forty, "bot.json")) << ParseInputScript(forty, "bot.json").error;
}

// The kind of file and its size must be judged before the content is read, so each case expects a
// refusal to read, not a JSON error.
TEST(ScriptParsing, OnlyARegularFileOfAtMost16MBIsRead) {
    // The folder stays in the build directory between runs, so the mkdir may find it already
    // there; its result is not looked at for that reason.
    const std::string dir = std::string(SUDSY_BINARY_DIR) + "/input_script_parse_test";
    ::mkdir(dir.c_str(), 0700);
    const std::string fifo = dir + "/pipe.json";
    ::unlink(fifo.c_str());
    // mkfifo fails when the path exists, hence the unlink before it. An ASSERT stops the test
    // here, as the first case means nothing without a pipe.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string big = dir + "/big.json";
    // The opening "{} //" is 5 bytes and the filler is 16 MB less 4, so the file is 16,777,217
    // bytes, a single byte over the limit.
    std::ofstream(big) << "{} //" << std::string((16u << 20) - 4, 'x');
    const struct {
        std::string path;
        const char* problem;
    } cases[] = {
        {fifo, "not a regular file (a folder, device or pipe)"},         // would block in open()
        {"/dev/zero", "not a regular file (a folder, device or pipe)"},  // would grow forever
        {dir, "not a regular file (a folder, device or pipe)"},
        {big, "larger than 16 MB"},
    };
    for (const auto& c : cases) {
        const ScriptLoad load = LoadInputScript(c.path);
        EXPECT_EQ(load.error, c.path + ": cannot read the script: " + c.problem);
    }
}

}  // namespace
}  // namespace sudsy

namespace sudsy {
namespace {

// Every kind of event a recorded play holds comes back from its JSON form unchanged.
TEST(ScriptEvents, EveryEventSurvivesItsJsonForm) {
    using Kind = InputEvent::Kind;
    // Wraps an input event with `focused` set to true. That field is compared for each event
    // below, so reading back an event that says nothing about focus must also give true.
    const auto in = [](InputEvent e) {
        return ScriptEvent{.target = ScriptEvent::Target::Input, .input = e, .focused = true};
    };
    // The values probe the edges of the form: a finger id too large for 32 bits, a negative one,
    // buttons other than 0 and a negative coordinate. The fractions 1.5 and 0.25 are exact in
    // binary, so positions can be compared with plain equality.
    const ScriptEvent events[] = {
        in({.kind = Kind::PointerDown, .position = {1.5f, 2}}),
        in({.kind = Kind::PointerDown, .position = {3, 4}, .button = 2}),
        in({.kind = Kind::PointerMove, .position = {-1, 1e6f}}),
        in({.kind = Kind::PointerUp, .position = {0.25f, 0}, .button = 1}),
        in({.kind = Kind::TouchDown, .position = {5, 6}, .finger = 1234567890123}),
        in({.kind = Kind::TouchMove, .position = {7, 8}, .finger = -2}),
        in({.kind = Kind::TouchUp, .position = {9, 10}, .finger = 3}),
        in({.kind = Kind::TouchCancel, .finger = 4}),
        in({.kind = Kind::KeyDown, .key = Key::S}),
        in({.kind = Kind::KeyUp, .key = Key::Left}),
        in({.kind = Kind::ReleaseAll}),
        in({.kind = Kind::ScreenSize, .position = {540, 960}}),
        {.target = ScriptEvent::Target::Focus, .input = {}, .focused = false},
        {.target = ScriptEvent::Target::Back, .input = {}, .focused = true},
    };
    for (const ScriptEvent& e : events) {
        const nlohmann::json j = ScriptEventJson(e);
        std::string problem;
        // Going through dump and parse tests the text a file would hold, not just the JSON object
        // in memory.
        const auto back = ParseScriptEvent(nlohmann::json::parse(j.dump()), problem);
        // Stops before `back` is dereferenced; `problem` then tells why the event was refused.
        ASSERT_TRUE(back) << j.dump() << ": " << problem;
        EXPECT_EQ(back->target, e.target) << j.dump();
        EXPECT_EQ(back->focused, e.focused) << j.dump();
        // All the fields are compared whatever the kind, so those a kind does not use must come
        // back with their defaults: a key event returns with the default position, button and
        // finger.
        EXPECT_EQ(back->input.kind, e.input.kind) << j.dump();
        EXPECT_EQ(back->input.position, e.input.position) << j.dump();
        EXPECT_EQ(back->input.button, e.input.button) << j.dump();
        EXPECT_EQ(back->input.finger, e.input.finger) << j.dump();
        EXPECT_EQ(back->input.key, e.input.key) << j.dump();
    }
}

// A listener hears what came from outside, once, and each frame that takes it in; letting go of
// everything is one event, not the releases it makes.
TEST(ScriptEvents, AListenerHearsTheOutsideEventsAndEachFrame) {
    // Events and frames go into one list, so the final comparison checks their order as well as
    // their number. It is declared before `input` and so outlives it.
    struct Heard : InputListener {
        std::vector<std::string> log;
        void OnInputEvent(const InputEvent& e) override {
            log.push_back(
                ScriptEventJson({.target = ScriptEvent::Target::Input, .input = e, .focused = true})
                    .dump());
        }
        void OnInputFrame() override { log.push_back("frame"); }
    } heard;
    Input input;
    input.SetListener(&heard);
    input.PointerDown({1, 2});
    input.TouchDown(7, {3, 4});
    input.BeginFrame();
    // The pointer and finger 7 are both down at this point, so letting go ends two presses, yet
    // the expected log has one "release_all" and no "up" or "touch_up" beside it.
    input.ReleaseAll();
    input.BeginFrame();
    input.SetListener(nullptr);
    // Made after the listener is taken off, so this press must leave no trace in the log.
    input.PointerDown({1, 2});
    const std::vector<std::string> expected = {R"(["down",1.0,2.0])", R"(["touch_down",7,3.0,4.0])",
                                               "frame", R"(["release_all"])", "frame"};
    EXPECT_EQ(heard.log, expected);
}

}  // namespace
}  // namespace sudsy
