/*
 * Plays scripts against a fake world and a real Input, and checks what a game would read in each
 * frame. Playback parses the text, then each Frame call moves the scene time on, updates the
 * ScriptPlayer, begins the input's frame and returns the readings as a Seen. Tests change the
 * world between frames to make objects, log lines or scenes turn up late. Frame numbers count from
 * 1 while the vectors of readings count from 0, so f[6] is frame 7.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>

#include "platform/core/log.h"
#include "platform/input/input.h"

namespace sudsy {
namespace {

// At 60 frames a second a step of 0.5 s takes 30 frames, which is where most expected frame
// numbers come from.
constexpr double kDt = 1.0 / 60.0;

// Answers the player's questions from maps that a test fills in. A name not in the map gives an
// empty optional, which the player takes as "not on screen yet". The maps are separate, so an
// object is not found as a UI element, and a sweep needs an entry in `bounds`.
class FakeWorld : public ScriptWorld {
public:
    std::map<std::string, Vec2> objects;
    std::map<std::string, ScreenRect> bounds;
    std::map<std::string, Vec2> ui;
    std::string scene = "Level";
    double sceneTime = 0;

    std::optional<Vec2> ObjectScreenPoint(const std::string& name) override {
        const auto it = objects.find(name);
        // The explicit optional gives both branches a common type; nullopt and a bare Vec2 have
        // none.
        return it == objects.end() ? std::nullopt : std::optional<Vec2>(it->second);
    }
    std::optional<ScreenRect> ObjectScreenBounds(const std::string& name) override {
        const auto it = bounds.find(name);
        return it == bounds.end() ? std::nullopt : std::optional<ScreenRect>(it->second);
    }
    std::optional<Vec2> UiElementCenter(const std::string& name) override {
        const auto it = ui.find(name);
        return it == ui.end() ? std::nullopt : std::optional<Vec2>(it->second);
    }
    const std::string& CurrentScene() override { return scene; }
    double SceneTime() override { return sceneTime; }
};

// What the game reads in one frame.
struct Seen {
    // Counts from 1 and runs on across calls, so it is one more than the index only in the first
    // batch of frames.
    int frame;
    bool down, held, up;
    Vec2 position;
    // Movement since the last frame at 0.1 per pixel, with y growing upwards: 10 px to the right
    // reads as 1.
    float mouseX, mouseY;
};

// Plays a script frame by frame the way the engine does: the player, then the input's frame.
class Playback {
public:
    // Names are looked up while the script plays, not when it is parsed, so tests can fill in
    // `world` after this returns.
    explicit Playback(const std::string& text) {
        // Keeps expected failures out of the test output; the destructor turns the output back on
        // for the next test.
        SetLogToStderr(false);
        // Percentages in the scripts are shares of this size: "50%" is 500 across but 1000 up.
        input_.SetScreenSize({1000, 2000});
        const ScriptLoad load = ParseInputScript(text, "t.json");
        EXPECT_TRUE(load) << load.error;
        if (load) player_ = std::make_unique<ScriptPlayer>(*load.script, world, input_);
    }
    ~Playback() { SetLogToStderr(true); }

    // The order matters. The player must act before BeginFrame, which takes in what it sent, or
    // each press would be read a frame late. The scene time moves first, so the player already
    // sees 1/60 s in frame 1.
    Seen Frame() {
        ++frame_;
        world.sceneTime += kDt;
        player_->Update(kDt);
        input_.BeginFrame();
        return {frame_,
                input_.GetMouseButtonDown(0),
                input_.GetMouseButton(0),
                input_.GetMouseButtonUp(0),
                input_.mousePosition(),
                input_.GetAxis("Mouse X"),
                input_.GetAxis("Mouse Y")};
    }
    std::vector<Seen> Frames(int n) {
        std::vector<Seen> out;
        for (int i = 0; i < n; ++i) out.push_back(Frame());
        return out;
    }
    // Frames until the script ends (at most `limit`); returns the frame it ended in.
    int RunToEnd(int limit = 2000) {
        while (!player_->done() && frame_ < limit) Frame();
        // A script that never ends gives the limit here, so a comparison with the expected frame
        // fails and the test does not hang.
        return frame_;
    }
    ScriptPlayer& player() { return *player_; }
    Input& input() { return input_; }
    FakeWorld world;

private:
    Input input_;
    // Declared after `world` and `input_`, which it works on, so it is destroyed before them.
    std::unique_ptr<ScriptPlayer> player_;
    int frame_ = 0;
};

// Takes the flag to look for as a pointer to member, such as &Seen::up. Returns the frame number,
// not the index, or -1 when no frame has it set.
int FirstFrame(const std::vector<Seen>& frames, bool Seen::*flag) {
    for (const Seen& s : frames)
        if (s.*flag) return s.frame;
    return -1;
}

// The press takes frame 1 and the move of 0.1 s the six frames after it. A step that takes no time
// runs in the same frame in which the one before it ends, so the release shares frame 7 with the
// last part of the move.
TEST(ScriptPointer, PressMoveReleaseInterpolatesOverFramesAndMovesTheAxes) {
    Playback p(R"({"steps": [{"press": [100, 100]}, {"move": [160, 130], "seconds": 0.1},
                            {"release": true}]})");
    const auto f = p.Frames(8);
    EXPECT_TRUE(f[0].down);
    EXPECT_EQ(f[0].position, Vec2(100, 100));
    EXPECT_EQ(f[0].mouseX, 0) << "the press frame does not move";
    for (int i = 1; i <= 6; ++i) {  // six frames of 10 px right and 5 px up
        // In the last of these frames the pointer still moves but is no longer held.
        EXPECT_EQ(f[i].held, i < 6) << i;
        EXPECT_NEAR(f[i].mouseX, 1.0f, 1e-4) << i;
        EXPECT_NEAR(f[i].mouseY, 0.5f, 1e-4) << i;
    }
    EXPECT_TRUE(f[6].up) << "the release comes with the last step of the move";
    EXPECT_EQ(f[6].position, Vec2(160, 130));
    EXPECT_EQ(p.player().status(), ScriptStatus::Finished);
    EXPECT_FALSE(f[7].held || f[7].up);
}

// The press comes in frame 1 and the wait starts in that same frame, so a wait of 0.5 s ends 30
// frames later, in frame 31, and a wait of 0 lets the release through in frame 1.
TEST(ScriptPointer, WaitsEndOnTheFrameTheirTimeHasPassed) {
    struct Case {
        const char* wait;
        int releaseFrame;
    };
    // "wait_time" differs from the others: it compares the scene's clock, which reads 0.25 s in
    // frame 15, and does not count from the start of the step.
    const Case cases[] = {
        {R"({"wait": 0.5})", 31},     {R"({"wait": 0})", 1},          {R"({"wait_frames": 3})", 4},
        {R"({"wait_frames": 0})", 1}, {R"({"wait_time": 0.25})", 15},
    };
    for (const Case& c : cases) {
        Playback p(std::string(R"({"steps": [{"press": [1, 1]}, )") + c.wait +
                   R"(, {"release": true}]})");
        EXPECT_EQ(FirstFrame(p.Frames(40), &Seen::up), c.releaseFrame) << c.wait;
    }
}

// The press lands at (500, 500). The move then adds 10 px and takes off 5% of 2000, or 100 px,
// ending at (510, 400). Without "seconds" it happens at once, and the axes show this move but not
// the jump to the press.
TEST(ScriptPointer, ScreenSharesAndRelativeMovesUseTheScreenSize) {
    Playback p(R"({"steps": [{"press": ["50%", "25%"]}, {"move_by": [10, "-5%"]}]})");
    const Seen s = p.Frame();
    EXPECT_EQ(s.position, Vec2(510, 400));
    EXPECT_FLOAT_EQ(s.mouseX, 1);
    EXPECT_FLOAT_EQ(s.mouseY, -10);
}

// A plain name means an object in a tap and a UI element in a click; {"ui": ...} sends the tap to
// the UI elements too. The one-frame waits keep the three presses in frames of their own.
TEST(ScriptPointer, TapAndClickPressAndReleaseInOneFrameAtTheNamedTarget) {
    Playback p(R"({"steps": [{"tap": "Sponge"}, {"wait_frames": 1}, {"click": "Next"},
                            {"wait_frames": 1}, {"tap": {"ui": "Next"}}]})");
    p.world.objects["Sponge"] = {300, 400};
    p.world.ui["Next"] = {500, 100};
    const auto f = p.Frames(3);
    for (const Seen& s : f) {
        EXPECT_TRUE(s.down && s.up) << s.frame;
        EXPECT_EQ(s.position, s.frame == 1 ? Vec2(300, 400) : Vec2(500, 100)) << s.frame;
    }
    EXPECT_EQ(p.player().status(), ScriptStatus::Finished);
}

// Nine frames are 0.15 s, well within the 2 s a lookup lasts by default, so the step is still
// trying when the object turns up and taps it in the very next frame.
TEST(ScriptPointer, ATapWaitsForItsObjectToAppear) {
    Playback p(R"({"steps": [{"tap": "Bottle"}]})");
    p.Frames(9);
    p.world.objects["Bottle"] = {7, 8};
    const Seen s = p.Frame();
    EXPECT_TRUE(s.down && s.up);
    EXPECT_EQ(s.position, Vec2(7, 8));
}

TEST(ScriptPointer, ANameNeverFoundFailsTheScriptAfterItsTimeout) {
    struct Case {
        const char* script;
        int failFrame;
        const char* message;
    };
    // The timeout counts from the start of the step, not of the script. The wait of 0.1 s ends in
    // frame 7 and the default 2 s add 120 frames, which gives 127; 0.5 s from frame 1 gives 31.
    const Case cases[] = {
        {R"({"steps": [{"wait": 0.1}, {"tap": "Ghost"}]})", 127,
         "t.json: steps[1] (tap): no object named \"Ghost\" on screen after 2 s"},
        {R"({"steps": [{"click": "Sponge", "timeout": 0.5}]})", 31,
         "t.json: steps[0] (click): no UI element named \"Sponge\" on screen after 0.5 s"},
        {R"({"steps": [{"sweep": "Rug", "seconds": 1, "timeout": 0.25}]})", 16,
         "t.json: steps[0] (sweep): no object named \"Rug\" on screen after 0.25 s"},
    };
    for (const Case& c : cases) {
        // Made before playback starts so that it catches the failure line, which must be logged
        // exactly once.
        LogCapture log;
        Playback p(c.script);
        p.world.objects["Sponge"] = {1, 1};  // an object, not a UI element
        // A failed script counts as done too, so this returns the frame of the failure.
        EXPECT_EQ(p.RunToEnd(), c.failFrame) << c.script;
        EXPECT_EQ(p.player().status(), ScriptStatus::Failed);
        EXPECT_EQ(p.player().message(), c.message);
        EXPECT_EQ(log.Count(std::string("Script failed: ") + c.message), 1);
    }
}

// One frame is enough, as neither a press nor a release takes time: the tap is tried right after
// the press, in the same frame.
TEST(ScriptPointer, PressingTwiceOrReleasingWhenUpFails) {
    struct Case {
        const char* script;
        const char* message;
    };
    const Case cases[] = {
        {R"({"steps": [{"press": [1, 1]}, {"tap": [2, 2]}]})",
         "t.json: steps[1] (tap): the pointer is already down; release it first"},
        {R"({"steps": [{"release": true}]})",
         "t.json: steps[0] (release): the pointer is not down"},
    };
    for (const Case& c : cases) {
        Playback p(c.script);
        p.Frame();
        EXPECT_EQ(p.player().status(), ScriptStatus::Failed);
        EXPECT_EQ(p.player().message(), c.message);
    }
}

// The time runs from the press in frame 1, so 0.5 s puts the release in frame 31.
TEST(ScriptPointer, HoldKeepsThePointerStillThenLetsGo) {
    Playback p(R"({"steps": [{"hold": "Spray", "seconds": 0.5}]})");
    p.world.objects["Spray"] = {40, 60};
    const auto f = p.Frames(32);
    EXPECT_EQ(FirstFrame(f, &Seen::down), 1);
    EXPECT_EQ(FirstFrame(f, &Seen::up), 31);
    for (const Seen& s : f) EXPECT_EQ(s.mouseX + s.mouseY, 0) << s.frame;
}

// The two legs are 100 px each, so 200 px in 12 frames is about 16.7 px a frame. Speed follows
// from the whole length, not from an equal time per leg, and the pointer reaches the corner after
// six frames.
TEST(ScriptPointer, DragFollowsItsPointsAtOneSpeed) {
    Playback p(R"({"steps": [{"drag": [[0, 0], [100, 0], "Plate"], "seconds": 0.2}]})");
    p.world.objects["Plate"] = {100, 100};
    const auto f = p.Frames(14);
    EXPECT_TRUE(f[0].down);
    EXPECT_EQ(f[0].position, Vec2(0, 0));
    EXPECT_NEAR(f[6].position.x, 100, 1e-3);  // half the time, half the length
    EXPECT_NEAR(f[6].position.y, 0, 1e-3);
    // The corner falls exactly on a frame, so each frame moves along one axis and the sum of both
    // is the distance covered: 16.7 px reads as 1.67.
    for (int i = 1; i <= 12; ++i)
        EXPECT_NEAR(std::abs(f[i].mouseX) + std::abs(f[i].mouseY), 200.0f / 12 * 0.1f, 1e-3) << i;
    EXPECT_TRUE(f[12].up);
    EXPECT_EQ(f[12].position, Vec2(100, 100));
    EXPECT_EQ(FirstFrame(f, &Seen::up), 13);
}

// The drag ends in frame 7 without a release, and the move starts from there. Its six frames end
// in frame 13, where the release joins it.
TEST(ScriptPointer, ADragCanEndWithThePointerStillDown) {
    Playback p(R"({"steps": [{"drag": [[0, 0], [10, 0]], "seconds": 0.1, "keep_down": true},
                            {"move_by": [0, 30], "seconds": 0.1}, {"release": true}]})");
    const auto f = p.Frames(14);
    EXPECT_EQ(FirstFrame(f, &Seen::up), 13);
    EXPECT_EQ(f[12].position, Vec2(10, 30));
}

// With an odd number of lanes, three here, both kinds start at the top left and finish at the
// opposite corner, (300, 100).
TEST(ScriptPointer, SweepZigzagsAcrossTheBoundsRowByRowOrColumnByColumn) {
    for (const bool columns : {false, true}) {
        Playback p(std::string(R"({"steps": [{"sweep": "Rug", "seconds": 1, "margin": 0, )") +
                   (columns ? R"("columns": 3}]})" : R"("rows": 3}]})"));
        p.world.bounds["Rug"] = {{100, 100}, {300, 200}};
        // The sweep takes 60 frames after the press, so the release comes in frame 61 and one more
        // frame is played after it.
        const auto f = p.Frames(62);
        EXPECT_TRUE(f[0].down);
        EXPECT_EQ(f[0].position, columns ? Vec2(100, 200) : Vec2(100, 200));
        int right = 0, left = 0, upward = 0, downward = 0;
        // Counts the frames with movement each way. A frame that turns a corner can count for two
        // directions.
        for (const Seen& s : f) {
            EXPECT_TRUE(s.position.x >= 100 - 1e-3 && s.position.x <= 300 + 1e-3) << s.frame;
            EXPECT_TRUE(s.position.y >= 100 - 1e-3 && s.position.y <= 200 + 1e-3) << s.frame;
            right += s.mouseX > 0, left += s.mouseX < 0;
            upward += s.mouseY > 0, downward += s.mouseY < 0;
        }
        EXPECT_EQ(FirstFrame(f, &Seen::up), 61);
        EXPECT_EQ(f[60].position, columns ? Vec2(300, 100) : Vec2(300, 100));
        // Rows run both ways across and step down; columns run both ways up and down.
        EXPECT_GT(right, 0);
        EXPECT_GT(downward, 0);
        EXPECT_GT(columns ? upward : left, 0);
        // The direction a sweep must never take: rows do not climb back up and columns do not go
        // back left.
        EXPECT_EQ(columns ? left : upward, 0) << (columns ? "columns" : "rows");
    }
}

// Without "margin" a tenth of each side is left free: 20 px of the 200 px width, so the row runs
// from 120 to 280. A single row lies halfway up, at 150.
TEST(ScriptPointer, SweepKeepsAMarginInsideTheBounds) {
    Playback p(R"({"steps": [{"sweep": "Rug", "seconds": 0.5, "rows": 1}]})");
    p.world.bounds["Rug"] = {{100, 100}, {300, 200}};
    EXPECT_EQ(p.Frame().position, Vec2(120, 150));
    p.RunToEnd();
    EXPECT_EQ(p.input().mousePosition(), Vec2(280, 150));
}

// The first line is logged before frame 1, when the step has not begun, so it must not count. The
// second comes after the player's update in frame 4, so the step sees it in frame 5 and taps
// there.
TEST(ScriptWaits, WaitLogSeesLinesFromItsStartOn) {
    Playback p(R"({"steps": [{"wait_log": "Ready"}, {"tap": [5, 5]}]})");
    Log("Ready before the script ran");
    p.Frames(4);
    Log("the level is Ready");  // game code later in frame 4
    const auto f = p.Frames(2);
    EXPECT_EQ(FirstFrame(f, &Seen::down), 5);
}

// The scene changes between frames 3 and 4, and the tap must come in frame 4 with no extra frame
// lost.
TEST(ScriptWaits, WaitSceneMovesOnOnceTheSceneIsLoaded) {
    Playback p(R"({"steps": [{"wait_scene": "Tile Floor"}, {"tap": [5, 5]}]})");
    p.Frames(3);
    p.world.scene = "Tile Floor";
    EXPECT_TRUE(p.Frame().down);
}

TEST(ScriptWaits, WaitsThatNeverEndFailAtTheirTimeout) {
    struct Case {
        const char* script;
        int failFrame;
        const char* message;
    };
    // The script's "timeout" serves steps that set none, and a step's own value wins over it: 0.5
    // s, not 9, in the last case. There the scene time is 31/60 s, a frame more than the timeout,
    // because the clock had already moved when the step began in frame 1.
    const Case cases[] = {
        {R"({"steps": [{"wait_log": "Never", "timeout": 1}]})", 61,
         "t.json: steps[0] (wait_log): no log line containing \"Never\" after 1 s"},
        {R"({"timeout": 0.25, "steps": [{"wait_scene": "Other"}]})", 16,
         "t.json: steps[0] (wait_scene): the scene is \"Level\", not \"Other\", after 0.25 s"},
        {R"({"timeout": 9, "steps": [{"wait_time": 100, "timeout": 0.5}]})", 31,
         "t.json: steps[0] (wait_time): the scene time is 0.51666665 s, short of 100 s, after "
         "0.5 s"},
    };
    for (const Case& c : cases) {
        Playback p(c.script);
        EXPECT_EQ(p.RunToEnd(), c.failFrame) << c.script;
        EXPECT_EQ(p.player().message(), c.message);
    }
}

// Unlike the lookup of a name, a wait has no default limit: 600 frames are 10 s, far beyond the 2
// s after which a missing object fails.
TEST(ScriptWaits, AWaitWithoutTimeoutWaitsOn) {
    Playback p(R"({"steps": [{"wait_log": "Never"}]})");
    p.Frames(600);
    EXPECT_EQ(p.player().status(), ScriptStatus::Running);
}

// The taps fall in frames 1 to 3, as the wait at the end of each round moves the next one on a
// frame. The nested repeats multiply, 2 by 2, to four log lines, and need no frames of their own.
TEST(ScriptFlow, RepeatRunsItsStepsTheGivenNumberOfTimes) {
    Playback p(R"({"steps": [{"repeat": 3, "steps": [{"tap": [10, 10]}, {"wait_frames": 1}]},
                            {"repeat": 2, "steps": [{"repeat": 2, "steps": [{"log": "x"}]}]}]})");
    LogCapture log;
    const auto f = p.Frames(5);
    int taps = 0;
    for (const Seen& s : f) taps += s.down && s.up;
    EXPECT_EQ(taps, 3);
    EXPECT_EQ(log.Count("script: x"), 4);
    EXPECT_EQ(p.player().status(), ScriptStatus::Finished);
}

}  // namespace
}  // namespace sudsy
