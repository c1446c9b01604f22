#pragma once
// Pointer, touches and keyboard axes, and the scripted input that bots and tests play.
//
// Screen coordinates are pixels with the origin at the bottom left and y up. Back ends (and the
// script player) send events between frames; BeginFrame turns them into the frame's state, which
// stays fixed until the next BeginFrame.
#include <cstdint>
#include <map>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/core/math.h"

namespace sudsy {

class Engine;

enum class TouchPhase { Began, Moved, Stationary, Ended, Cancelled };

struct Touch {
    int fingerId = -1;  // small and stable while the finger is down; the lowest free one is given
    Vec2 position{0};
    Vec2 deltaPosition{0};  // movement since the previous frame; 0 in the Began frame
    TouchPhase phase = TouchPhase::Began;
};

// The keys behind the axes "Horizontal" (left/right, A/D) and "Vertical" (down/up, S/W).
enum class Key { Left, Right, Up, Down, A, D, W, S };

// One event as a back end (or a script) sent it: what a recorded play is made of.
struct InputEvent {
    enum class Kind {
        PointerDown,
        PointerMove,
        PointerUp,
        TouchDown,
        TouchMove,
        TouchUp,
        TouchCancel,
        KeyDown,
        KeyUp,
        ReleaseAll,
        ScreenSize,  // position holds the size
    };
    Kind kind = Kind::PointerMove;
    Vec2 position{0};
    int button = 0;
    std::int64_t finger = 0;
    Key key = Key::Left;
};

// Hears every event an Input receives and each frame that takes them in.
class InputListener {
public:
    virtual ~InputListener() = default;
    virtual void OnInputEvent(const InputEvent& event) = 0;
    // BeginFrame: the events heard since the last call belong to this frame.
    virtual void OnInputFrame() = 0;
};

class Input {
public:
    Input();
    // The frames of an engine this input follows hold on to it, so it stays where it is.
    Input(const Input&) = delete;
    Input& operator=(const Input&) = delete;

    // The instance the game reads, installed by a ScopedInput. Throws MissingService if none is.
    static Input& Current();

    // From now on each of `engine`'s frames begins by taking this input's events in (BeginFrame,
    // in the input phase), for as long as both live. Once per engine is enough; again is no-op.
    void BeginFramesOf(Engine& engine);

    // --- events (between frames), positions in screen pixels
    // Mouse buttons 0 (primary) to 2. A press or release also places the pointer there, which
    // is not counted as movement; only PointerMove moves the axes.
    void PointerDown(Vec2 position, int button = 0);
    void PointerMove(Vec2 position);
    void PointerUp(Vec2 position, int button = 0);
    // `deviceFinger` is the back end's own finger id; the game sees small fingerIds instead.
    void TouchDown(std::int64_t deviceFinger, Vec2 position);
    void TouchMove(std::int64_t deviceFinger, Vec2 position);
    void TouchUp(std::int64_t deviceFinger, Vec2 position);
    void TouchCancel(std::int64_t deviceFinger);
    void KeyDown(Key key);
    void KeyUp(Key key);
    // Lets go of everything held (the window lost focus): buttons and keys up, touches cancelled.
    void ReleaseAll();

    void SetScreenSize(Vec2 pixels);
    Vec2 screenSize() const { return screenSize_; }

    // Sends the event as its own call above would.
    void Apply(const InputEvent& event);
    // One listener at a time (a recorder); null removes it.
    void SetListener(InputListener* listener) { listener_ = listener; }
    // With this on (the default), the primary mouse button also acts as a touch, so levels that
    // read the first touch can be played with a mouse and by scripts.
    void SetMouseSimulatesTouch(bool on) { mouseSimulatesTouch_ = on; }

    // Turns the events that arrived since the last call into this frame's state. A press and a
    // release of one button are both seen in one frame, press first; an event that would come
    // second in the same frame (a release then a new press) waits for the next frame.
    void BeginFrame();

    // --- a modal screen above the game (an ad) takes the pointer
    struct PointerEdge {
        bool down = false;  // a press of the primary button, else its release
        Vec2 position{0};
    };
    // While on, BeginFrame hands the primary button's presses and releases to
    // TakeCapturedPointer instead of the game, which sees no buttons, touches or movement (the
    // pointer's position still follows). Turning it on lets go of what the game holds: a
    // release, and its touches cancelled. A press made under it stays hidden from the game
    // until its release.
    void SetCaptured(bool on);
    bool captured() const { return captured_; }
    // The edges since the last call, oldest first.
    std::vector<PointerEdge> TakeCapturedPointer();

    // --- the frame's state
    // True in the frame the button went down. Read in a physics step: true in the first step
    // after the frame it went down, however many frames passed without a step, and only there.
    bool GetMouseButtonDown(int button) const;
    // True while the button is down, including the frame it went down (even if it also came up).
    bool GetMouseButton(int button) const;
    // True in the frame the button came up; in a physics step, like GetMouseButtonDown.
    bool GetMouseButtonUp(int button) const;
    // Whether the button is down once the frame's events are in: false after a press and release
    // within the frame. A physics step that sees both a press and a release (frames without a
    // step between them) tells by it which came last.
    bool IsMouseButtonDownNow(int button) const;
    Vec2 mousePosition() const { return position_; }
    // "Mouse X", "Mouse Y": the frame's pointer movement in pixels times 0.1 (right and up are
    // positive). "Horizontal", "Vertical": -1, 0 or 1 from the keys. Unknown names log once, 0.
    float GetAxis(std::string_view name) const;
    // Same values: the key axes are not smoothed.
    float GetAxisRaw(std::string_view name) const { return GetAxis(name); }
    // Touches in the order they began; one that ended or was cancelled is listed in that frame.
    int touchCount() const { return static_cast<int>(touches_.size()); }
    // An index out of range logs once and gives an empty touch (fingerId -1).
    Touch GetTouch(int index) const;

private:
    static constexpr int kButtons = 3;
    enum class EventKind { Down, Move, Up, Cancel };
    struct PointerEvent {
        EventKind kind;
        int button;
        Vec2 position;
    };
    struct TouchEvent {
        EventKind kind;
        int finger;
        Vec2 position;
    };
    struct KeyEvent {
        Key key;
        bool down;
    };
    struct DeviceFinger {
        int finger;
        Vec2 position;
    };

    // An edge as the physics steps see it: the last step's clock when it arrived.
    struct StepEdge {
        bool seen = false;
        double afterStep = 0;
    };

    int AllocateFinger() const;
    bool ValidButton(int button, const char* query) const;
    // Tells the listener of an event from outside; events an event makes of itself stay unheard.
    void Heard(const InputEvent& event) const {
        if (listener_ != nullptr && !quiet_) listener_->OnInputEvent(event);
    }
    void ApplyPointerEvents();
    void ApplyTouchEvents();
    void ApplyKeyEvents();
    void CaptureEvents();
    bool KeyAxisHeld(Key a, Key b) const;
    void LatchStepEdges();
    bool Edge(const bool (&frameEdges)[kButtons], const StepEdge (&stepEdges)[kButtons],
              int button) const;

    // What the events have done so far, as they arrive (ahead of the frame's state).
    std::map<std::int64_t, DeviceFinger> arrivedTouches_;
    std::optional<int> simulatedFinger_;
    std::optional<std::int64_t> pointerFinger_;  // the real touch that drives the pointer
    bool arrivedButtons_[kButtons] = {};
    Vec2 arrivedPosition_{0};
    std::set<Key> arrivedKeys_;

    std::vector<PointerEvent> pointerQueue_;
    std::vector<TouchEvent> touchQueue_;
    std::vector<KeyEvent> keyQueue_;

    // The frame's state.
    bool held_[kButtons] = {};
    bool pressed_[kButtons] = {};
    bool released_[kButtons] = {};
    StepEdge stepPressed_[kButtons];
    StepEdge stepReleased_[kButtons];
    Vec2 position_{0};
    Vec2 delta_{0};
    std::vector<Touch> touches_;
    std::vector<Vec2> touchesBefore_;  // ApplyTouchEvents' scratch, kept from frame to frame
    std::set<Key> keysHeld_;
    std::set<Key> keysSeen_;  // held after the frame's events, or pressed among them

    Vec2 screenSize_{1080, 1920};
    bool mouseSimulatesTouch_ = true;
    InputListener* listener_ = nullptr;
    bool quiet_ = false;
    bool captured_ = false;
    bool letGo_ = false;  // the first captured frame releases what the game held
    std::vector<PointerEdge> capturedEdges_;
    mutable std::set<std::string, std::less<>> reportedAxes_;
    mutable bool reportedTouchIndex_ = false;
    mutable bool reportedButton_ = false;
    // Alive exactly as long as this input: the engines whose frames it follows watch it.
    std::shared_ptr<const bool> lifetime_ = std::make_shared<const bool>(true);

    friend class ScopedInput;
};

// Installs a fresh Input as Input::Current() while alive (tests, a new run).
class ScopedInput {
public:
    ScopedInput();
    ~ScopedInput();
    ScopedInput(const ScopedInput&) = delete;
    ScopedInput& operator=(const ScopedInput&) = delete;
    Input& input() { return input_; }

private:
    Input input_;
    Input* previous_;
};

// --- scripted input (the language is described in docs/script.md)

struct ScreenRect {
    Vec2 min{0};
    Vec2 max{0};
};

struct ScriptData;

// An event of a recorded play: one for the input, or the window's focus or back button, which
// the game hears from its window rather than through the input.
struct ScriptEvent {
    enum class Target { Input, Focus, Back };
    Target target = Target::Input;
    InputEvent input;
    bool focused = true;
};

// What a recorded play starts from and how long each of its frames lasted.
struct ScriptRecording {
    std::uint64_t seed = 1;
    std::string scene;             // empty: the game's first scene
    bool adsWaitForPlayer = true;  // the ad screens waited for clicks, as in a window
    std::map<std::string, std::variant<std::int32_t, float, std::string>, std::less<>> prefs;
    std::vector<float> frameTimes;
};

// The JSON form of an event in a script's "input" step, and back; a bad one names what is wrong.
nlohmann::json ScriptEventJson(const ScriptEvent& event);
std::optional<ScriptEvent> ParseScriptEvent(const nlohmann::json& json, std::string& problem);

// A parsed script; cheap to copy. Made by ParseInputScript or LoadInputScript.
class InputScript {
public:
    explicit InputScript(std::shared_ptr<const ScriptData> data) : data_(std::move(data)) {}
    const std::string& source() const;
    const ScriptData& data() const { return *data_; }
    // Set when the script is a recorded play.
    const ScriptRecording* recording() const;

private:
    std::shared_ptr<const ScriptData> data_;
};

// A script, or the reason there is none: "<source>: <JSON path>: <what is wrong>".
struct ScriptLoad {
    std::optional<InputScript> script;
    std::string error;
    explicit operator bool() const { return script.has_value(); }
};

// `sourceName` names the text in messages (usually its file path).
ScriptLoad ParseInputScript(std::string_view text, std::string_view sourceName);
ScriptLoad LoadInputScript(const std::string& path);

// What the script needs from the game; screen points in pixels, origin bottom left.
class ScriptWorld {
public:
    virtual ~ScriptWorld() = default;
    // Where the named active object appears on screen; none if absent or behind the camera.
    virtual std::optional<Vec2> ObjectScreenPoint(const std::string& name) = 0;
    // The screen rectangle the named active object covers; none if absent or off screen.
    virtual std::optional<ScreenRect> ObjectScreenBounds(const std::string& name) = 0;
    // The centre of the named active UI element; none if absent.
    virtual std::optional<Vec2> UiElementCenter(const std::string& name) = 0;
    virtual const std::string& CurrentScene() = 0;
    // Scaled seconds since the current scene loaded.
    virtual double SceneTime() = 0;
    // A recorded play's window events.
    virtual void SetFocused(bool focused) { (void)focused; }
    virtual void Back() {}
};

enum class ScriptStatus { Running, Finished, Failed };

// Plays a script into an Input. Each frame, call Update before Input::BeginFrame.
class ScriptPlayer {
public:
    ScriptPlayer(InputScript script, ScriptWorld& world, Input& input);
    ~ScriptPlayer();
    ScriptPlayer(const ScriptPlayer&) = delete;
    ScriptPlayer& operator=(const ScriptPlayer&) = delete;

    // Runs the script for one frame of `frameSeconds` unscaled time.
    void Update(double frameSeconds);

    ScriptStatus status() const;
    bool done() const { return status() != ScriptStatus::Running; }
    // Why the script failed ("<source>: steps[3] (tap): ..."), empty otherwise.
    const std::string& message() const;

    struct State;

private:
    std::unique_ptr<State> state_;
};

}  // namespace sudsy
