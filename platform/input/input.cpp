/*
 * Turns device events into button, touch and key state that the game can poll. Each event updates
 * the arrived fields, which follow the device at once, and joins a queue; BeginFrame then moves
 * the queues into the state the queries read. An event that cannot be shown in the same frame as
 * earlier ones stays queued, with those behind it. The first finger drives the pointer, and mouse
 * button 0 can stand in for a finger. While input is captured, presses and releases of button 0 go
 * to a separate list and touches are dropped.
 */
#include "platform/input/input.h"

#include <algorithm>
#include <utility>

#include "platform/core/current.h"
#include "platform/core/log.h"

namespace sudsy {

namespace {
Input* g_current = nullptr;
}  // namespace

Input::Input() {
    // A frame's events and touches are a handful; the room is there before the first press.
    constexpr size_t kEventsKept = 16;
    pointerQueue_.reserve(kEventsKept);
    touchQueue_.reserve(kEventsKept);
    touches_.reserve(kEventsKept);
    touchesBefore_.reserve(kEventsKept);
}

Input& Input::Current() {
    if (g_current == nullptr) throw MissingService("input", "install one with ScopedInput");
    return *g_current;
}

// Keeps the input it replaces so that scopes can nest. They must end in reverse order, or the
// destructor would put back the wrong one.
ScopedInput::ScopedInput() : previous_(g_current) {
    g_current = &input_;
}
ScopedInput::~ScopedInput() {
    g_current = previous_;
}

// --- events: each is translated on arrival into pointer and touch events, so that the pointer
// can follow the first touch and the mouse can stand in for a finger.

int Input::AllocateFinger() const {
    // Gives the lowest free id: with fingers 0 and 2 down, the next is 1. An id is free again as
    // soon as the lift arrives, before the game has seen it, so ApplyTouchEvents has to cope with
    // one id ending and beginning in the same queue.
    for (int id = 0;; ++id) {
        bool used = simulatedFinger_ == id;
        for (const auto& [device, f] : arrivedTouches_) used = used || f.finger == id;
        if (!used) return id;
    }
}

void Input::PointerDown(Vec2 position, int button) {
    // In each event method this call comes before the checks, so Heard also gets events that are
    // then ignored.
    Heard({.kind = InputEvent::Kind::PointerDown, .position = position, .button = button});
    // The range test protects the button arrays, and a repeated press without a release between is
    // dropped, so each press queues one Down.
    if (button < 0 || button >= kButtons || arrivedButtons_[button]) return;
    // A finger already drives the pointer; the mouse waits its turn.
    if (button == 0 && pointerFinger_) return;
    arrivedButtons_[button] = true;
    arrivedPosition_ = position;
    pointerQueue_.push_back({EventKind::Down, button, position});
    if (button == 0 && mouseSimulatesTouch_ && arrivedTouches_.empty()) {
        simulatedFinger_ = AllocateFinger();
        touchQueue_.push_back({EventKind::Down, *simulatedFinger_, position});
    }
}

void Input::PointerMove(Vec2 position) {
    Heard({.kind = InputEvent::Kind::PointerMove, .position = position});
    // Mouse moves are ignored while a finger has the pointer, which would otherwise jump between
    // the two.
    if (pointerFinger_) return;
    arrivedPosition_ = position;
    pointerQueue_.push_back({EventKind::Move, 0, position});
    if (simulatedFinger_) touchQueue_.push_back({EventKind::Move, *simulatedFinger_, position});
}

void Input::PointerUp(Vec2 position, int button) {
    Heard({.kind = InputEvent::Kind::PointerUp, .position = position, .button = button});
    // Also drops the release of a press that was refused because a finger had the pointer.
    if (button < 0 || button >= kButtons || !arrivedButtons_[button]) return;
    arrivedButtons_[button] = false;
    arrivedPosition_ = position;
    pointerQueue_.push_back({EventKind::Up, button, position});
    if (button == 0 && simulatedFinger_) {
        touchQueue_.push_back({EventKind::Up, *simulatedFinger_, position});
        simulatedFinger_.reset();
    }
}

void Input::TouchDown(std::int64_t deviceFinger, Vec2 position) {
    Heard({.kind = InputEvent::Kind::TouchDown, .position = position, .finger = deviceFinger});
    if (arrivedTouches_.count(deviceFinger) != 0) return;
    const int finger = AllocateFinger();
    arrivedTouches_[deviceFinger] = {finger, position};
    touchQueue_.push_back({EventKind::Down, finger, position});
    // Later fingers are touches only. When the first one lifts, those still down do not take the
    // pointer over; it waits for the next TouchDown.
    if (!pointerFinger_ && !arrivedButtons_[0]) {
        pointerFinger_ = deviceFinger;
        arrivedPosition_ = position;
        pointerQueue_.push_back({EventKind::Down, 0, position});
    }
}

void Input::TouchMove(std::int64_t deviceFinger, Vec2 position) {
    Heard({.kind = InputEvent::Kind::TouchMove, .position = position, .finger = deviceFinger});
    const auto it = arrivedTouches_.find(deviceFinger);
    if (it == arrivedTouches_.end()) return;
    it->second.position = position;
    touchQueue_.push_back({EventKind::Move, it->second.finger, position});
    if (pointerFinger_ == deviceFinger) {
        arrivedPosition_ = position;
        pointerQueue_.push_back({EventKind::Move, 0, position});
    }
}

void Input::TouchUp(std::int64_t deviceFinger, Vec2 position) {
    Heard({.kind = InputEvent::Kind::TouchUp, .position = position, .finger = deviceFinger});
    const auto it = arrivedTouches_.find(deviceFinger);
    if (it == arrivedTouches_.end()) return;
    touchQueue_.push_back({EventKind::Up, it->second.finger, position});
    arrivedTouches_.erase(it);
    if (pointerFinger_ == deviceFinger) {
        pointerFinger_.reset();
        arrivedPosition_ = position;
        pointerQueue_.push_back({EventKind::Up, 0, position});
    }
}

void Input::TouchCancel(std::int64_t deviceFinger) {
    Heard({.kind = InputEvent::Kind::TouchCancel, .finger = deviceFinger});
    const auto it = arrivedTouches_.find(deviceFinger);
    if (it == arrivedTouches_.end()) return;
    // A cancel brings no position, so the last known one is copied before the erase destroys it.
    // The pointer has no cancelled state, so its press ends as a plain Up.
    const Vec2 position = it->second.position;
    touchQueue_.push_back({EventKind::Cancel, it->second.finger, position});
    arrivedTouches_.erase(it);
    if (pointerFinger_ == deviceFinger) {
        pointerFinger_.reset();
        pointerQueue_.push_back({EventKind::Up, 0, position});
    }
}

void Input::KeyDown(Key key) {
    Heard({.kind = InputEvent::Kind::KeyDown, .key = key});
    // The insert succeeds only for a key that was not down, so repeats of a held key queue
    // nothing.
    if (arrivedKeys_.insert(key).second) keyQueue_.push_back({key, true});
}

void Input::KeyUp(Key key) {
    Heard({.kind = InputEvent::Kind::KeyUp, .key = key});
    if (arrivedKeys_.erase(key) != 0) keyQueue_.push_back({key, false});
}

void Input::ReleaseAll() {
    Heard({.kind = InputEvent::Kind::ReleaseAll});
    // Set after this method's own Heard call, so it covers only the releases made below. The
    // earlier value is put back at the end, not simply false.
    const bool wasQuiet = std::exchange(quiet_, true);
    while (!arrivedTouches_.empty()) TouchCancel(arrivedTouches_.begin()->first);
    if (simulatedFinger_) {
        touchQueue_.push_back({EventKind::Cancel, *simulatedFinger_, arrivedPosition_});
        simulatedFinger_.reset();
    }
    for (int b = 0; b < kButtons; ++b) PointerUp(arrivedPosition_, b);
    while (!arrivedKeys_.empty()) KeyUp(*arrivedKeys_.begin());
    quiet_ = wasQuiet;
}

// Reads the same fields that each event method fills in for Heard, so an event fed back here takes
// its original path. A screen size travels in `position`.
void Input::Apply(const InputEvent& e) {
    using Kind = InputEvent::Kind;
    switch (e.kind) {
        case Kind::PointerDown:
            return PointerDown(e.position, e.button);
        case Kind::PointerMove:
            return PointerMove(e.position);
        case Kind::PointerUp:
            return PointerUp(e.position, e.button);
        case Kind::TouchDown:
            return TouchDown(e.finger, e.position);
        case Kind::TouchMove:
            return TouchMove(e.finger, e.position);
        case Kind::TouchUp:
            return TouchUp(e.finger, e.position);
        case Kind::TouchCancel:
            return TouchCancel(e.finger);
        case Kind::KeyDown:
            return KeyDown(e.key);
        case Kind::KeyUp:
            return KeyUp(e.key);
        case Kind::ReleaseAll:
            return ReleaseAll();
        case Kind::ScreenSize:
            return SetScreenSize(e.position);
    }
}

void Input::SetScreenSize(Vec2 pixels) {
    Heard({.kind = InputEvent::Kind::ScreenSize, .position = pixels});
    // Not queued: the new size holds at once, not from the next BeginFrame.
    screenSize_ = pixels;
}

// --- the frame

void Input::BeginFrame() {
    // Runs before the queues are read, so events that arrive during this call still count for this
    // frame.
    if (listener_ != nullptr) listener_->OnInputFrame();
    if (captured_) {
        CaptureEvents();
    } else {
        ApplyPointerEvents();
        ApplyTouchEvents();
    }
    // Needs this frame's pressed_ and released_, which both branches above have set by now. Keys
    // are applied whether or not input is captured.
    LatchStepEdges();
    ApplyKeyEvents();
}

void Input::SetCaptured(bool on) {
    // Only the change from off to on asks for a release. CaptureEvents carries it out, so button
    // state does not change in the middle of a frame.
    if (on && !captured_) letGo_ = true;
    captured_ = on;
}

std::vector<Input::PointerEdge> Input::TakeCapturedPointer() {
    std::vector<PointerEdge> out;
    // The swap hands over the edges and empties the list, so each is taken once. Until then they
    // pile up over the frames.
    out.swap(capturedEdges_);
    return out;
}

void Input::CaptureEvents() {
    std::fill(std::begin(pressed_), std::end(pressed_), false);
    std::fill(std::begin(released_), std::end(released_), false);
    delta_ = Vec2(0);
    std::erase_if(touches_, [](const Touch& t) {
        return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Cancelled;
    });
    if (letGo_) {
        letGo_ = false;
        for (int b = 0; b < kButtons; ++b) {
            // Copy before clearing: the game sees one release for each button it thought was held,
            // and a cancel for each touch, so a drag under way comes to an end. The next frame
            // clears these again.
            released_[b] = held_[b];
            held_[b] = false;
        }
        for (Touch& t : touches_) {
            t.phase = TouchPhase::Cancelled;
            t.deltaPosition = Vec2(0);
        }
    }
    for (const PointerEvent& e : pointerQueue_) {
        // The position follows the pointer during capture, but held_ is not set. If capture ends
        // with the button still down, ApplyPointerEvents therefore skips its later Up.
        position_ = e.position;
        if (e.kind != EventKind::Move && e.button == 0)
            capturedEdges_.push_back({e.kind == EventKind::Down, e.position});
    }
    pointerQueue_.clear();
    touchQueue_.clear();
}

void Input::ApplyPointerEvents() {
    std::fill(std::begin(pressed_), std::end(pressed_), false);
    std::fill(std::begin(released_), std::end(released_), false);
    delta_ = Vec2(0);
    size_t used = 0;
    for (; used < pointerQueue_.size(); ++used) {
        const PointerEvent& e = pointerQueue_[used];
        const int b = e.button;
        if (e.kind == EventKind::Move) {
            // Only moves add to the delta. A finger landing 300 pixels from the last position
            // moves the pointer there without a jump in the mouse axes.
            delta_ += e.position - position_;
            position_ = e.position;
        } else if (e.kind == EventKind::Down) {
            // Down, Up, Down in one frame shows the first press and its release together, and the
            // second Down opens the next frame. A held button that goes up and down again is split
            // here too.
            if (pressed_[b] || released_[b]) break;  // a second press: next frame
            pressed_[b] = held_[b] = true;
            position_ = e.position;
        } else {
            if (!held_[b]) continue;  // the release of a press the game never saw
            if (released_[b]) break;
            released_[b] = true;
            held_[b] = false;
            position_ = e.position;
        }
    }
    // Only the events used are removed; the one that stopped the loop and those after it keep
    // their order for the next frame.
    pointerQueue_.erase(pointerQueue_.begin(), pointerQueue_.begin() + used);
}

void Input::ApplyTouchEvents() {
    // Finished touches stay readable for the whole frame in which they ended and go at the start
    // of the next.
    std::erase_if(touches_, [](const Touch& t) {
        return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Cancelled;
    });
    std::vector<Vec2>& before = touchesBefore_;
    before.clear();
    for (Touch& t : touches_) {
        before.push_back(t.position);
        t.phase = TouchPhase::Stationary;
    }
    // From here touches_ only grows at its end, so before[i] and touches_[i] are the same finger
    // for every index below this count.
    const size_t carried = touches_.size();
    const auto find = [this](int finger) {
        return std::find_if(touches_.begin(), touches_.end(),
                            [finger](const Touch& t) { return t.fingerId == finger; });
    };
    size_t used = 0;
    for (; used < touchQueue_.size(); ++used) {
        const TouchEvent& e = touchQueue_[used];
        const auto it = find(e.finger);
        if (e.kind == EventKind::Down) {
            // A finger id freed and taken again in one frame: the new touch begins next frame.
            if (it != touches_.end()) break;
            touches_.push_back({e.finger, e.position, Vec2(0), TouchPhase::Began});
            continue;
        }
        // Covers fingers whose Down was dropped during capture as well as touches already
        // finished.
        if (it == touches_.end() || it->phase == TouchPhase::Ended ||
            it->phase == TouchPhase::Cancelled)
            continue;
        if (e.kind == EventKind::Move) {
            // The phase is left for the last loop to set. A touch that began in this frame takes
            // the newer position but keeps phase Began and a zero delta.
            it->position = e.position;
        } else {
            // A touch shows one phase a frame: one that began here ends in the next frame.
            if (it->phase == TouchPhase::Began) break;
            // A tap that fits in one frame thus shows Began now and Ended in the next, whereas the
            // pointer shows its press and release together.
            it->phase = e.kind == EventKind::Up ? TouchPhase::Ended : TouchPhase::Cancelled;
            it->position = e.position;
        }
    }
    touchQueue_.erase(touchQueue_.begin(), touchQueue_.begin() + used);
    for (size_t i = 0; i < carried; ++i) {
        Touch& t = touches_[i];
        // Measured against the last frame, so several moves merge: x going from 10 to 14 to 12
        // gives 2. A finger that returns to where it was stays Stationary.
        t.deltaPosition = t.position - before[i];
        if (t.phase == TouchPhase::Stationary && t.deltaPosition != Vec2(0))
            t.phase = TouchPhase::Moved;
    }
}

void Input::ApplyKeyEvents() {
    // Like the mouse button: held at the end of the events, or pressed among them.
    keysSeen_.clear();
    for (const KeyEvent& e : keyQueue_) {
        if (e.down) {
            keysHeld_.insert(e.key);
            keysSeen_.insert(e.key);
        } else {
            keysHeld_.erase(e.key);
        }
    }
    // A key tapped within one frame has already left keysHeld_ but is still in keysSeen_, so the
    // axes notice it for that frame.
    keysSeen_.insert(keysHeld_.begin(), keysHeld_.end());
    keyQueue_.clear();
}

// --- queries

bool Input::ValidButton(int button, const char* query) const {
    if (button >= 0 && button < kButtons) return true;
    // One flag serves all the button queries, so a wrong number asked for every frame is logged
    // once and reads as false.
    if (!reportedButton_) {
        reportedButton_ = true;
        Log(std::string("Input: ") + query + "(" + std::to_string(button) +
            "): there are only mouse buttons 0, 1 and 2");
    }
    return false;
}

bool Input::GetMouseButtonDown(int button) const {
    return ValidButton(button, "GetMouseButtonDown") && Edge(pressed_, stepPressed_, button);
}

bool Input::GetMouseButton(int button) const {
    // pressed_ is included because a click that began and ended in one frame has already cleared
    // held_.
    return ValidButton(button, "GetMouseButton") && (held_[button] || pressed_[button]);
}

bool Input::GetMouseButtonUp(int button) const {
    return ValidButton(button, "GetMouseButtonUp") && Edge(released_, stepReleased_, button);
}

bool Input::IsMouseButtonDownNow(int button) const {
    // Leaves pressed_ out, so such a short click reads false here but true in GetMouseButton.
    return ValidButton(button, "IsMouseButtonDownNow") && held_[button];
}

bool Input::KeyAxisHeld(Key a, Key b) const {
    return keysSeen_.count(a) != 0 || keysSeen_.count(b) != 0;
}

float Input::GetAxis(std::string_view name) const {
    // Mouse deltas are per frame, in pixels scaled by 0.1 (the game's tunings assume it).
    if (name == "Mouse X") return delta_.x * 0.1f;
    if (name == "Mouse Y") return delta_.y * 0.1f;
    // NOTE: the key axes snap to -1, 0 and 1 without a ramp; nothing in the game leans on one.
    if (name == "Horizontal")
        return float(KeyAxisHeld(Key::Right, Key::D)) - float(KeyAxisHeld(Key::Left, Key::A));
    // Each side counts as 0 or 1: Up and W together give 1, while Up and S cancel to 0.
    if (name == "Vertical")
        return float(KeyAxisHeld(Key::Up, Key::W)) - float(KeyAxisHeld(Key::Down, Key::S));
    // The insert succeeds once per name, so each unknown axis is logged a single time.
    if (reportedAxes_.insert(std::string(name)).second)
        Log("Input: unknown axis \"" + std::string(name) +
            "\" (known: \"Mouse X\", \"Mouse Y\", \"Horizontal\", \"Vertical\"); reading 0");
    return 0;
}

Touch Input::GetTouch(int index) const {
    // The index is a place in the list, not a finger id. It can shift when an earlier touch is
    // removed, so a finger has to be followed by its fingerId.
    if (index >= 0 && index < touchCount()) return touches_[static_cast<size_t>(index)];
    if (!reportedTouchIndex_) {
        reportedTouchIndex_ = true;
        Log("Input: GetTouch(" + std::to_string(index) + ") with " + std::to_string(touchCount()) +
            " touch(es) down; giving an empty touch");
    }
    return Touch{};
}

}  // namespace sudsy
