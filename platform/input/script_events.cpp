// The events of a recorded play as a script writes them: ["down", x, y], ["touch_move", finger,
// x, y], ["key_up", "Left"], ["focus", false], ... in pixels, origin bottom left.
#include <array>
#include <nlohmann/json.hpp>

#include "platform/input/input.h"

namespace sudsy {

namespace {

using Json = nlohmann::json;
using Kind = InputEvent::Kind;

// Both directions use this one table: writing looks a row up by kind, reading by name. A kind
// without a row would be written as an array that lacks its name, which the reader refuses.
struct EventName {
    const char* name;
    Kind kind;
};

// The pointer's button is written only when it is not the primary one.
constexpr std::array<EventName, 11> kEventNames = {{
    {"down", Kind::PointerDown},
    {"move", Kind::PointerMove},
    {"up", Kind::PointerUp},
    {"touch_down", Kind::TouchDown},
    {"touch_move", Kind::TouchMove},
    {"touch_up", Kind::TouchUp},
    {"touch_cancel", Kind::TouchCancel},
    {"key_down", Kind::KeyDown},
    {"key_up", Kind::KeyUp},
    {"release_all", Kind::ReleaseAll},
    {"screen", Kind::ScreenSize},
}};

// Indexed by the numeric value of Key, so the order has to match that enum exactly: "D" stands at
// index 5 because Key::D is 5. Reordering one without the other would silently swap keys in
// recorded plays.
constexpr std::array<const char*, 8> kKeyNames = {"Left", "Right", "Up", "Down",
                                                  "A",    "D",     "W",  "S"};

bool Pointer(Kind k) {
    return k == Kind::PointerDown || k == Kind::PointerMove || k == Kind::PointerUp;
}
bool Finger(Kind k) {
    return k == Kind::TouchDown || k == Kind::TouchMove || k == Kind::TouchUp ||
           k == Kind::TouchCancel;
}
// A cancelled touch carries no place, while a screen size travels in the position field and so
// counts as positioned.
bool Positioned(Kind k) {
    return Pointer(k) || (Finger(k) && k != Kind::TouchCancel) || k == Kind::ScreenSize;
}
bool Keyed(Kind k) {
    return k == Kind::KeyDown || k == Kind::KeyUp;
}

}  // namespace

// Elements go out in the order ParseScriptEvent takes them in: name, finger, x, y, then button or
// key. A press of button 1 at (10, 20) becomes ["down", 10.0, 20.0, 1].
Json ScriptEventJson(const ScriptEvent& e) {
    if (e.target == ScriptEvent::Target::Focus) return Json::array({"focus", e.focused});
    if (e.target == ScriptEvent::Target::Back) return Json::array({"back"});
    const InputEvent& in = e.input;
    Json out = Json::array();
    for (const EventName& n : kEventNames)
        if (n.kind == in.kind) out.push_back(n.name);
    if (Finger(in.kind)) out.push_back(in.finger);
    if (Positioned(in.kind)) {
        out.push_back(in.position.x);
        out.push_back(in.position.y);
    }
    // A move never writes its button, since the reader accepts none there and would refuse the
    // extra element.
    if (Pointer(in.kind) && in.kind != Kind::PointerMove && in.button != 0)
        out.push_back(in.button);
    if (Keyed(in.kind)) out.push_back(kKeyNames[static_cast<size_t>(in.key)]);
    return out;
}

// Walks the array with the index `at`, which moves past an element once it is accepted. `problem`
// is set only when the result is empty.
std::optional<ScriptEvent> ParseScriptEvent(const Json& j, std::string& problem) {
    if (!j.is_array() || j.empty() || !j[0].is_string()) {
        problem = "expected an event like [\"down\", x, y], got " + j.dump();
        return std::nullopt;
    }
    const std::string name = j[0].get<std::string>();
    ScriptEvent e;
    if (name == "focus" || name == "back") {
        const bool focus = name == "focus";
        // The size is tested first, so j[1] is read only when it exists.
        if (j.size() != (focus ? 2u : 1u) || (focus && !j[1].is_boolean())) {
            problem = focus ? "expected [\"focus\", true or false], got " + j.dump()
                            : "expected [\"back\"], got " + j.dump();
            return std::nullopt;
        }
        e.target = focus ? ScriptEvent::Target::Focus : ScriptEvent::Target::Back;
        if (focus) e.focused = j[1].get<bool>();
        return e;
    }
    const EventName* found = nullptr;
    for (const EventName& n : kEventNames)
        if (name == n.name) found = &n;
    if (found == nullptr) {
        problem = "unknown event \"" + name +
                  "\" (events: down, move, up, touch_down, touch_move, touch_up, touch_cancel, "
                  "key_down, key_up, release_all, screen, focus, back)";
        return std::nullopt;
    }
    InputEvent& in = e.input;
    in.kind = found->kind;
    size_t at = 1;
    // Leaves `at` where it is when the element is missing or not a number.
    auto number = [&](double& out) {
        if (at >= j.size() || !j[at].is_number()) return false;
        out = j[at++].get<double>();
        return true;
    };
    bool ok = true;
    if (Finger(in.kind)) {
        ok = at < j.size() && j[at].is_number_integer();
        if (ok) in.finger = j[at++].get<std::int64_t>();
    }
    if (ok && Positioned(in.kind)) {
        double x = 0, y = 0;
        ok = number(x) && number(y);
        in.position = {static_cast<float>(x), static_cast<float>(y)};
    }
    if (ok && Pointer(in.kind) && in.kind != Kind::PointerMove && at < j.size()) {
        // The button is optional and stays 0 when absent.
        ok = j[at].is_number_integer() && j[at].get<int>() >= 0 && j[at].get<int>() <= 2;
        if (ok) in.button = j[at++].get<int>();
    }
    if (ok && Keyed(in.kind)) {
        ok = false;
        // A missing element, one that is not a string or an unknown name all leave ok false.
        for (size_t k = 0; at < j.size() && j[at].is_string() && k < kKeyNames.size(); ++k) {
            if (j[at].get<std::string>() != kKeyNames[k]) continue;
            in.key = static_cast<Key>(k);
            ok = true;
        }
        ++at;
    }
    // Elements left over are an error too: ["up", 1, 2, 0, 5] stops with at = 4 of 5.
    if (!ok || at != j.size()) {
        problem = "a malformed \"" + name + "\" event: " + j.dump();
        return std::nullopt;
    }
    return e;
}

}  // namespace sudsy
