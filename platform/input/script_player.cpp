// Plays a parsed input script into an Input, one frame at a time.
//
// A step that begins in frame k has run for (time of frame j - time of frame k) by frame j, so a
// timed step shows no progress in the frame it begins and ends in the first frame at which its
// seconds have passed; steps that take no time follow each other within one frame.
#include <cmath>
#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>

#include "platform/core/log.h"
#include "platform/core/trace.h"
#include "platform/input/input.h"
#include "platform/input/script_data.h"
#include "platform/input/script_motion.h"

namespace sudsy {

namespace {
// Slack for sums of frame times. Ten frames of 0.1 s add up to 0.9999999999999999, which without
// it would miss a one-second mark and cost one more frame.
constexpr double kEpsilon = 1e-9;
constexpr double kDefaultLookTimeout = 2.0;  // objects may appear a moment after they are needed
// NOTE: a runaway "repeat" of steps that take no time yields after this many steps a frame.
constexpr int kStepsPerFrame = 10000;

// Wait keeps the step for the next frame, Done lets the next step start in this same frame, and
// Failed ends the script.
enum class Outcome { Wait, Done, Failed };

std::string Seconds(double s) {
    return FloatText(static_cast<float>(s)) + " s";
}
}  // namespace

// Holds the script and the position in it. Update picks a step with NextStep, resets the per-step
// fields with Begin and calls Run until the step reports Done. The step pointers lead into script,
// so script must not change while it plays.
struct ScriptPlayer::State {
    State(InputScript s, ScriptWorld& w, Input& i) : script(std::move(s)), world(w), input(i) {}

    InputScript script;
    ScriptWorld& world;
    Input& input;
    ScriptStatus status = ScriptStatus::Running;
    std::string message;
    double now = 0;
    long frame = 0;
    // Tracks the main button as this script has left it, so that a second press or a stray release
    // fails the script instead of reaching the input.
    bool pointerDown = false;
    Vec2 pointer{0};

    // A place in one list of steps: next is the index of the step to hand out, passesLeft how
    // often the list starts over after this pass.
    struct Cursor {
        const std::vector<ScriptStep>* steps;
        size_t next;
        long passesLeft;
    };
    // The innermost open repeat is at the back and the script's top list at the bottom; once the
    // stack is empty no step is left.
    std::vector<Cursor> stack;

    // The step under way.
    const ScriptStep* step = nullptr;
    double start = 0;
    long startFrame = 0;
    bool resolved = false;
    std::vector<Vec2> points;
    std::vector<Vec2> found;  // Resolve's, kept so a step's search allocates nothing
    PointerPath path;         // drags and sweeps
    // Where the pointer stood when the target was resolved. Moves interpolate from here and not
    // from the current position, which changes each frame.
    Vec2 from{0};
    bool sawLine = false;  // a log line with the awaited text since a wait_log began
    std::optional<LogWatch> watch;

    const ScriptData& data() const { return script.data(); }

    // Walks the nested lists without recursion and returns null at the end of the script. A repeat
    // is never returned: its body is pushed as a new cursor instead. With a count of 3 the cursor
    // starts with 2 passes left, is rewound twice, and so runs three times before it is popped.
    const ScriptStep* NextStep() {
        while (!stack.empty()) {
            Cursor& c = stack.back();
            if (c.next < c.steps->size()) {
                const ScriptStep& s = (*c.steps)[c.next++];
                if (s.kind != StepKind::Repeat) return &s;
                // The push may move the stack's storage, so c must not be used after it. The index
                // was already advanced, so the outer list goes on behind the repeat once the body
                // is popped.
                stack.push_back({&s.steps, 0, s.count - 1});
            } else if (c.passesLeft > 0) {
                --c.passesLeft;
                c.next = 0;
            } else {
                stack.pop_back();
            }
        }
        return nullptr;
    }

    // Must clear whatever the last step left behind: a stale resolved would skip the search and
    // the press, and a stale sawLine would end a wait_log at once.
    void Begin(const ScriptStep& s) {
        step = &s;
        start = now;
        startFrame = frame;
        resolved = false;
        points.clear();
        sawLine = false;
        if (trace::Wanted("script_step"))
            trace::Emit("script_step", {{"path", s.path}, {"step", s.keyword}});
    }

    // Needs a step under way, as the message names its path and keyword. It returns Failed so that
    // callers can fail and return in one statement.
    Outcome Fail(const std::string& what) {
        message = data().source + ": " + step->path + " (" + step->keyword + "): " + what;
        status = ScriptStatus::Failed;
        Log("Script failed: " + message);
        trace::Emit("script", {{"status", "failed"}, {"message", message}});
        return Outcome::Failed;
    }

    // Each axis is converted by itself: a fraction of 0.5 on a screen 1280 wide gives 640, while a
    // plain 300 stays 300. The size is read at the call, so fractions follow a changed screen.
    Vec2 OnScreen(const ScriptPoint& p) const {
        const Vec2 screen = input.screenSize();
        const auto axis = [](ScriptCoord c, float size) {
            return static_cast<float>(c.fraction ? c.value * size : c.value);
        };
        return {axis(p.x, screen.x), axis(p.y, screen.y)};
    }

    // Finds the step's points (and the swept bounds) once; until then, Wait or time out.
    Outcome Resolve() {
        // Later frames of a step keep the points first found, so a target that moves during a drag
        // is not followed.
        if (resolved) return Outcome::Done;
        // A search that failed last frame may have left some points here, so each try starts from
        // nothing.
        found.clear();
        // Kept as what is missing, not as a message: a step may look for many frames.
        const ScriptPoint* missingPoint = nullptr;
        bool missingSwept = false;
        for (const ScriptPoint& p : step->points) {
            std::optional<Vec2> at;
            if (p.kind == ScriptPoint::Kind::Screen) at = OnScreen(p);
            if (p.kind == ScriptPoint::Kind::Object) at = world.ObjectScreenPoint(p.name);
            if (p.kind == ScriptPoint::Kind::Ui) at = world.UiElementCenter(p.name);
            if (!at) {
                missingPoint = &p;
                break;
            }
            found.push_back(*at);
        }
        // The zigzag is laid over the object's bounds as they are in this frame, and its points
        // are added to found.
        if (missingPoint == nullptr && step->kind == StepKind::Sweep) {
            if (const auto bounds = world.ObjectScreenBounds(step->text))
                ZigzagPoints(*bounds, step->lanes, step->columns, step->margin, found);
            else
                missingSwept = true;
        }
        if (missingPoint != nullptr || missingSwept) {
            // Only the step's own timeout counts here, with the default behind it; the script's
            // general timeout is for the waits in Until.
            const double limit = step->timeout.value_or(kDefaultLookTimeout);
            if (now - start + kEpsilon < limit) return Outcome::Wait;
            // missingSwept has to be tested first, because missingPoint is null when it is set.
            const std::string missing = missingSwept ? "no object named \"" + step->text + "\""
                                                     : (missingPoint->kind == ScriptPoint::Kind::Ui
                                                            ? "no UI element named \""
                                                            : "no object named \"") +
                                                           missingPoint->name + "\"";
            return Fail(missing + " on screen after " + Seconds(limit));
        }
        // Swapping hands over the result and keeps the storage of both vectors for later steps.
        points.swap(found);
        resolved = true;
        start = now;  // timed steps count from the frame their target was found
        from = pointer;
        return Outcome::Done;
    }

    // The share of the step's seconds that has passed: 0.2 s into a step of 0.5 s gives 0.4. It
    // returns exactly 1 at the end, so callers can test against 1 without slack of their own. A
    // step without seconds is complete at once, which also avoids dividing by zero.
    double Progress() const {
        if (step->seconds <= 0) return 1;
        const double t = (now - start) / step->seconds;
        return t + kEpsilon >= 1 ? 1 : t;
    }

    void Press(Vec2 at) {
        pointerDown = true;
        pointer = at;
        input.PointerDown(at);
    }
    // A position equal to the last one sends nothing, so a pointer at rest makes no move events.
    void MoveTo(Vec2 at) {
        if (at == pointer) return;
        pointer = at;
        input.PointerMove(at);
    }
    void Release(Vec2 at) {
        pointerDown = false;
        pointer = at;
        input.PointerUp(at);
    }

    // --- the step kinds

    void Replay() {
        // Recorded events go out in order, all in one frame. The state of button 0 and the
        // position are copied from them, so that pointer steps after this one start from what the
        // replay left.
        for (const ScriptEvent& e : step->events) {
            if (e.target == ScriptEvent::Target::Focus) {
                world.SetFocused(e.focused);
            } else if (e.target == ScriptEvent::Target::Back) {
                world.Back();
            } else {
                input.Apply(e.input);
                if (e.input.kind == InputEvent::Kind::PointerDown && e.input.button == 0)
                    pointerDown = true;
                if (e.input.kind == InputEvent::Kind::PointerUp && e.input.button == 0)
                    pointerDown = false;
                if (e.input.kind != InputEvent::Kind::ScreenSize &&
                    e.input.kind != InputEvent::Kind::ReleaseAll)
                    pointer = e.input.position;
            }
        }
    }

    // Serves all the kinds that need a target. The first part repeats each frame until Resolve
    // succeeds and then never again for this step, so the press is sent once. The switch then runs
    // in that same frame and in each later one until it returns Done.
    Outcome RunPointerStep() {
        const StepKind kind = step->kind;
        const bool presses = kind == StepKind::Press || kind == StepKind::Tap ||
                             kind == StepKind::Hold || kind == StepKind::Drag ||
                             kind == StepKind::Sweep;
        if (!resolved) {
            if (presses && pointerDown)
                return Fail("the pointer is already down; release it first");
            if (kind == StepKind::Release && !pointerDown) return Fail("the pointer is not down");
            if (const Outcome o = Resolve(); o != Outcome::Done) return o;
            if (kind == StepKind::Drag || kind == StepKind::Sweep) {
                path.Set(points);
                Press(path.front());
            } else if (presses) {
                Press(points[0]);
            }
        }
        switch (kind) {
            case StepKind::Press:
                return Outcome::Done;
            case StepKind::Tap:
                // Press was sent just above, so a tap goes down and up within one frame.
                Release(points[0]);
                return Outcome::Done;
            case StepKind::Release:
                // A release may name no point; it then lets go where the pointer is.
                Release(points.empty() ? pointer : points[0]);
                return Outcome::Done;
            case StepKind::Move: {
                const double t = Progress();
                if (t > 0) MoveTo(Lerp(from, points[0], t));
                return t >= 1 ? Outcome::Done : Outcome::Wait;
            }
            case StepKind::Hold:
                if (Progress() < 1) return Outcome::Wait;
                Release(points[0]);
                return Outcome::Done;
            default: {  // drag, sweep
                const double t = Progress();
                // With no seconds t is 1 at once, so the whole drag is a press, one move to the
                // end of the path and a release in a single frame.
                if (t > 0) MoveTo(path.At(t));
                if (t < 1) return Outcome::Wait;
                // keepDown leaves the button held for the steps that follow, which must release it
                // before anything else can press.
                if (!step->keepDown) Release(path.back());
                return Outcome::Done;
            }
        }
    }

    Outcome RunMoveBy() {
        if (!resolved) {
            // The step's point is an offset here, not a place: a fraction of 0.1 on a screen 1920
            // wide moves by 192. The sum is fixed in the first frame, since adding to the moving
            // pointer each frame would overshoot.
            points = {pointer + OnScreen(step->points[0])};
            resolved = true;
            from = pointer;
        }
        const double t = Progress();
        if (t > 0) MoveTo(Lerp(from, points[0], t));
        return t >= 1 ? Outcome::Done : Outcome::Wait;
    }

    // A wait until something holds, failing after its timeout (the step's, else the script's).
    // The message is made only on failure: waits run every frame.
    template <class Message>
    Outcome Until(bool met, const Message& otherwise) {
        if (met) return Outcome::Done;
        // With neither timeout set the wait has no end.
        const auto limit = step->timeout ? step->timeout : data().timeout;
        if (limit && now - start + kEpsilon >= *limit)
            return Fail(otherwise() + " after " + Seconds(*limit));
        return Outcome::Wait;
    }

    Outcome RunWaitLog() {
        // sawLine is set by the log watch between calls, so this only has to look at it. Lines
        // logged before the step began do not count, as Begin clears the flag.
        if (sawLine) return Outcome::Done;
        return Until(false, [&] { return "no log line containing \"" + step->text + "\""; });
    }

    Outcome Run() {
        switch (step->kind) {
            case StepKind::Wait:
                return now - start + kEpsilon >= step->value ? Outcome::Done : Outcome::Wait;
            case StepKind::WaitFrames:
                // Zero frames finish at once, and one frame finishes in the next Update.
                return frame - startFrame >= step->frames ? Outcome::Done : Outcome::Wait;
            case StepKind::WaitLog:
                return RunWaitLog();
            case StepKind::WaitScene: {
                const std::string& scene = world.CurrentScene();
                // The message ends in a comma because Until adds the time to it, as in: not
                // "Menu", after 5 s.
                return Until(scene == step->text, [&] {
                    return "the scene is \"" + scene + "\", not \"" + step->text + "\",";
                });
            }
            case StepKind::WaitTime: {
                const double t = world.SceneTime();
                return Until(t + kEpsilon >= step->value, [&] {
                    return "the scene time is " + Seconds(t) + ", short of " +
                           Seconds(step->value) + ",";
                });
            }
            case StepKind::Log:
                Log("script: " + step->text);
                return Outcome::Done;
            case StepKind::MoveBy:
                return RunMoveBy();
            case StepKind::Repeat:
                return Outcome::Done;  // unfolded by NextStep
            case StepKind::Input:
                Replay();
                return Outcome::Done;
            default:
                return RunPointerStep();
        }
    }

    // The clock moves before any step runs, so the step under way is credited with this frame,
    // while a step begun now starts at zero.
    void Update(double frameSeconds) {
        ++frame;
        now += frameSeconds;
        for (int budget = kStepsPerFrame; status == ScriptStatus::Running && budget > 0;) {
            if (step == nullptr) {
                const ScriptStep* next = NextStep();
                if (next == nullptr) {
                    status = ScriptStatus::Finished;
                    trace::Emit("script", [] { return nlohmann::json{{"status", "finished"}}; });
                    return;
                }
                Begin(*next);
                // Only starting a step uses up budget. When it runs out, step is null and the next
                // Update goes on with the following one.
                --budget;
            }
            const Outcome o = Run();
            // On Wait the step stays set and is run again next frame. On Failed the status already
            // keeps the loop from running again.
            if (o != Outcome::Done) return;
            step = nullptr;
        }
    }
};

ScriptPlayer::ScriptPlayer(InputScript script, ScriptWorld& world, Input& input)
    : state_(std::make_unique<State>(std::move(script), world, input)) {
    State* s = state_.get();
    s->pointer = input.mousePosition();
    // The cursor points at the steps inside State's own script, not at the constructor's argument,
    // which has been moved from. No passes left means the top list runs once.
    s->stack.push_back({&s->data().steps, 0, 0});
    // Room for a step's points up front, so the bot's first drags do not grow them mid-level.
    constexpr size_t kPoints = 64;
    s->points.reserve(kPoints);
    s->found.reserve(kPoints);
    s->path.Reserve(kPoints);
    // Repeats nest a few deep at most.
    constexpr size_t kNesting = 8;
    s->stack.reserve(kNesting);
    // Log lines matter only while a step waits for one.
    s->watch.emplace([s](std::string_view line) {
        if (s->step != nullptr && s->step->kind == StepKind::WaitLog &&
            line.find(s->step->text) != std::string_view::npos)
            s->sawLine = true;
    });
}

// Defined here because unique_ptr needs the complete State to delete it.
ScriptPlayer::~ScriptPlayer() = default;

void ScriptPlayer::Update(double frameSeconds) {
    state_->Update(frameSeconds);
}
ScriptStatus ScriptPlayer::status() const {
    return state_->status;
}
const std::string& ScriptPlayer::message() const {
    return state_->message;
}

}  // namespace sudsy
