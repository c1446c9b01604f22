/*
 * Reads animator states from JSON with range checks, then plays one state at a time on an object's
 * transform and blend shapes. Advance moves the time on, lets FireEvents call the operations whose
 * time was passed, and then writes the pose with Apply, which samples the keys through Bracket.
 * Starting a state goes through Enter, which raises serial_; because an event may itself start a
 * state, Advance and FireEvents compare serial_ with the value they began with and stop if it
 * moved.
 */
#include "platform/render/animator.h"

#include <algorithm>
#include <cmath>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/trace.h"
#include "platform/render/render_world.h"
#include "platform/render/renderer.h"

namespace sudsy {

namespace {

// A loop shorter than this would spin the event walk for nothing.
constexpr float kMinDuration = 1e-4f;
// At most this many whole loops are walked in one frame (a long stall of a very short state).
constexpr int kMaxLoopsPerFrame = 64;

// The key pair around `t` among the keys that hold a channel, and the fraction between them.
template <class Has>
bool Bracket(const std::vector<AnimationKey>& keys, float t, Has has, const AnimationKey*& a,
             const AnimationKey*& b, float& f) {
    // The keys must be in time order: a ends as the last holder at or before t, and the walk stops
    // at the first holder at or after t.
    a = b = nullptr;
    for (const AnimationKey& k : keys) {
        if (!has(k)) continue;
        if (k.t <= t) a = &k;
        // A key exactly at t becomes both a and b, so its value is used unmixed. Of two keys
        // sharing a time, the first wins at that time and the second takes over just after, which
        // makes a jump.
        if (k.t >= t) {
            b = &k;
            break;
        }
    }
    if (a == nullptr && b == nullptr) return false;
    // Before the first holder or after the last, both ends become the same key, so the channel
    // holds that key's value.
    if (a == nullptr) a = b;
    if (b == nullptr) b = a;
    // Keys at 0 and 0.5 with t = 0.125 give 0.25. The test keeps a pair with equal times from
    // dividing by zero.
    f = b->t > a->t ? (t - a->t) / (b->t - a->t) : 0.0f;
    return true;
}

OpArg ReadArg(const nlohmann::json& j) {
    if (j.is_string()) return j.get<std::string>();
    if (j.is_boolean()) return j.get<bool>();
    // Integers come first because is_number also accepts them: 3 is passed on as an int, 3.0 as a
    // float.
    if (j.is_number_integer()) return j.get<int>();
    if (j.is_number()) return j.get<float>();
    throw FieldError("\"arg\": expected a string, a number or true/false, found " +
                     JsonTypeName(j));
}

void Expect(bool ok, const std::string& what) {
    if (!ok) throw FieldError(what);
}

template <class T>
void ReadKey(const nlohmann::json& j, const char* key, T& out, SceneResolver& r) {
    // Each level puts its own key or index in front, so a message reads as a path, such as
    // "keys"[2]: "position": and then the reason.
    try {
        FieldCodec<T>::Read(out, j[key], r);
    } catch (const FieldError& e) {
        throw FieldError(std::string("\"") + key + "\": " + e.what());
    }
}

AnimationKey ReadAnimationKey(const nlohmann::json& j, float duration, SceneResolver& r) {
    // Indexing a const JSON object needs the key to exist, so "t" is checked here before ReadKey
    // looks it up.
    Expect(j.is_object() && j.contains("t"), "a key is an object with a time \"t\"");
    AnimationKey k;
    for (const auto& [key, value] : j.items()) {
        if (key == "t") {
            ReadKey(j, "t", k.t, r);
        } else if (key == "position") {
            ReadKey(j, "position", k.position, r);
            k.hasPosition = true;
        } else if (key == "rotation") {
            ReadKey(j, "rotation", k.rotation, r);
            k.hasRotation = true;
        } else if (key == "scale") {
            ReadKey(j, "scale", k.scale, r);
            k.hasScale = true;
        } else if (key == "blend") {
            ReadKey(j, "blend", k.blend, r);
        } else {
            throw FieldError("\"" + key + "\": a key has t, position, rotation, scale and blend");
        }
    }
    // Both ends are allowed, so a key may sit exactly on the state's last moment.
    Expect(k.t >= 0 && k.t <= duration,
           "\"t\": a key's time lies from 0 to the state's duration " + FloatText(duration));
    return k;
}

AnimationEvent ReadAnimationEvent(const nlohmann::json& j, float duration, SceneResolver& r) {
    Expect(j.is_object() && j.contains("t") && j.contains("call") && j["call"].is_string(),
           "an event is an object with a time \"t\" and the operation to \"call\"");
    AnimationEvent e;
    for (const auto& [key, value] : j.items())
        Expect(key == "t" || key == "call" || key == "arg",
               "\"" + key + "\": an event has t, call and arg");
    ReadKey(j, "t", e.t, r);
    e.call = j["call"].get<std::string>();
    if (j.contains("arg")) e.arg = ReadArg(j["arg"]);
    Expect(e.t >= 0 && e.t <= duration,
           "\"t\": an event's time lies from 0 to the state's duration " + FloatText(duration));
    return e;
}

}  // namespace

void FieldCodec<AnimatorState>::Read(AnimatorState& v, const nlohmann::json& j, SceneResolver& r) {
    Expect(j.is_object() && j.contains("name") && j["name"].is_string(),
           "a state is an object with a \"name\" string");
    // Filled in a local and moved into v at the end, so a definition that throws leaves v as it
    // was.
    AnimatorState s;
    s.name = j["name"].get<std::string>();
    for (const auto& [key, value] : j.items())
        Expect(
            key == "name" || key == "duration" || key == "loop" || key == "keys" || key == "events",
            "\"" + key + "\": a state has name, duration, loop, keys and events");
    // Read ahead of the keys and events, wherever it stands in the JSON, since their times are
    // checked against it.
    if (j.contains("duration")) ReadKey(j, "duration", s.duration, r);
    Expect(s.duration >= kMinDuration && std::isfinite(s.duration),
           "\"duration\": expected a positive number of seconds");
    if (j.contains("loop")) ReadKey(j, "loop", s.loop, r);
    if (j.contains("keys")) {
        Expect(j["keys"].is_array(), "\"keys\": expected an array of keys");
        for (size_t i = 0; i < j["keys"].size(); ++i) {
            try {
                s.keys.push_back(ReadAnimationKey(j["keys"][i], s.duration, r));
            } catch (const FieldError& e) {
                throw FieldError("\"keys\"[" + std::to_string(i) + "]: " + e.what());
            }
            // Equal times pass, which allows a sudden step between two values; going back in time
            // would break the walk in Bracket.
            if (i > 0 && s.keys[i].t < s.keys[i - 1].t)
                throw FieldError("\"keys\"[" + std::to_string(i) + "]: keys go in time order");
        }
    }
    if (j.contains("events")) {
        Expect(j["events"].is_array(), "\"events\": expected an array of events");
        for (size_t i = 0; i < j["events"].size(); ++i) {
            try {
                s.events.push_back(ReadAnimationEvent(j["events"][i], s.duration, r));
            } catch (const FieldError& e) {
                throw FieldError("\"events\"[" + std::to_string(i) + "]: " + e.what());
            }
        }
        // Events may be written in any order, but FireEvents stops at the first one past its
        // interval and so needs them sorted. The stable sort keeps events at the same time in
        // their written order.
        std::stable_sort(
            s.events.begin(), s.events.end(),
            [](const AnimationEvent& a, const AnimationEvent& b) { return a.t < b.t; });
    }
    v = std::move(s);
}

const TypeInfo& Animator::Type() {
    // Play is overloaded, so the cast picks the one that takes only a name; the one with a start
    // point is not registered as an operation.
    static const TypeInfo t =
        TypeBuilder<Animator>("Animator")
            .Field("states", &Animator::states)
            .Field("defaultState", &Animator::defaultState)
            .Field("speed", &Animator::speed)
            .Op("Play", static_cast<void (Animator::*)(const std::string&)>(&Animator::Play))
            .Build();
    return t;
}

const AnimatorState* Animator::Find(const std::string& state) const {
    for (const auto& s : states)
        if (s.name == state) return &s;
    return nullptr;
}

bool Animator::HasState(const std::string& state) const {
    return Find(state) != nullptr;
}

const std::string& Animator::currentState() const {
    static const std::string none;
    return current_ >= 0 && current_ < static_cast<int>(states.size()) ? states[current_].name
                                                                       : none;
}

float Animator::normalizedTime() const {
    if (current_ < 0 || current_ >= static_cast<int>(states.size())) return 0;
    return time_ / std::max(states[current_].duration, kMinDuration);
}

bool Animator::playing() const {
    if (current_ < 0 || current_ >= static_cast<int>(states.size())) return false;
    const AnimatorState& s = states[current_];
    // Advance stops a state that does not loop at exactly its duration, so this comparison turns
    // false there and stays so until a state is entered.
    return s.loop || time_ < s.duration;
}

void Animator::Report(const std::string& what) {
    // The whole text is the key, so two different missing names are each logged, while one
    // repeated every frame is logged once.
    if (std::find(reported_.begin(), reported_.end(), what) != reported_.end()) return;
    reported_.push_back(what);
    Log("Animator on '" + name() + "': " + what);
}

void Animator::Play(const std::string& state) {
    const AnimatorState* s = Find(state);
    if (s == nullptr) {
        Report("no state named '" + state + "'");
        return;
    }
    const int index = static_cast<int>(s - states.data());
    // Set even when the state is already current, so that OnEnable keeps it in place of going back
    // to the default state.
    if (!isActiveAndEnabled()) requested_ = true;
    // This also holds for a state that has run to its end: it stays there, and the overload with a
    // time is the way to restart it.
    if (index == current_) return;
    Enter(index, 0);
}

void Animator::Play(const std::string& state, float normalizedTime) {
    const AnimatorState* s = Find(state);
    if (s == nullptr) {
        Report("no state named '" + state + "'");
        return;
    }
    if (!isActiveAndEnabled()) requested_ = true;
    // clamp would let NaN through, so non-finite values become 0 first. A value of 0.5 on a state
    // of 2 seconds starts at 1 second.
    const float t = std::clamp(std::isfinite(normalizedTime) ? normalizedTime : 0.0f, 0.0f, 1.0f);
    Enter(static_cast<int>(s - states.data()), t * s->duration);
}

// Changes only the playback fields; the pose follows at the next Advance. The serial rises even
// when the same state is entered again, so a restart from inside an event is noticed too.
void Animator::Enter(int index, float time) {
    current_ = index;
    time_ = time;
    fresh_ = true;
    ++serial_;
    if (trace::Wanted("anim"))
        trace::Emit("anim", {{"object", name()}, {"state", states[index].name}});
}

void Animator::Awake() {
    engine().Service<RenderWorld>().Add(*this);
}

void Animator::OnEnable() {
    // A Play made while off replaces the default state for one switching on; clearing the flag
    // lets the next one start the default again.
    if (requested_) {
        requested_ = false;
        return;
    }
    const AnimatorState* s =
        defaultState.empty() ? (states.empty() ? nullptr : &states[0]) : Find(defaultState);
    if (s == nullptr) {
        if (!defaultState.empty()) Report("no default state named '" + defaultState + "'");
        return;
    }
    Enter(static_cast<int>(s - states.data()), 0);
}

void Animator::Advance(float dt) {
    if (current_ < 0 || current_ >= static_cast<int>(states.size())) return;
    const int index = current_;
    const uint64_t serial = serial_;
    const AnimatorState& s = states[index];
    const float duration = std::max(s.duration, kMinDuration);
    // Events fire for times after from, up to and including to, so one on a frame boundary fires
    // once. A state just entered includes its start time as well.
    bool includeFrom = fresh_;
    fresh_ = false;
    float from = time_;
    // A negative speed or time step holds the state still; playback does not run backwards.
    float to = time_ + std::max(0.0f, dt * speed);
    auto interrupted = [&] { return serial_ != serial || !isActiveAndEnabled(); };
    if (!s.loop) {
        to = std::min(to, duration);
        FireEvents(s, from, to, includeFrom);
    } else {
        // With a duration of 1, a time of 0.9 and a step of 0.3, this fires events after 0.9 up to
        // 1, then leaves 0.2 for the call below, which starts at 0 inclusive.
        for (int loops = 0; to >= duration && loops < kMaxLoopsPerFrame; ++loops) {
            FireEvents(s, from, duration, includeFrom);
            if (interrupted()) return;
            from = 0;
            to -= duration;
            includeFrom = true;
        }
        // Matters only when the loop limit was reached: the remaining whole loops are dropped
        // without firing their events, and just the position within a loop is kept.
        to = std::fmod(to, duration);
        FireEvents(s, from, to, includeFrom);
    }
    // An event that merely switched the animator off does not stop this, so the time and pose
    // reached are still stored.
    if (serial_ != serial) return;  // an event played another state
    time_ = to;
    Apply(s, time_);
}

void Animator::FireEvents(const AnimatorState& s, float from, float to, bool includeFrom) {
    const uint64_t serial = serial_;
    for (const AnimationEvent& e : s.events) {
        if (e.t > to) break;
        if (e.t < from || (e.t == from && !includeFrom)) continue;
        bool received = false;
        // A copy: a receiver may add components.
        const auto components = object().components();
        // A receiver may also destroy a component later in the list, so alive is asked again at
        // each turn.
        for (const auto& c : components) {
            // The animator's own operations are not receivers ("Play" would clash).
            if (c.get() == this || !c->alive() || c->type().Op(e.call) == nullptr) continue;
            received = true;
            engine().Call(*c, e.call, e.arg);
        }
        if (!received)
            Report("the event '" + e.call + "' of state '" + s.name + "' has no receiver");
        // Tested after the component loop, so every receiver gets the current event, but later
        // events are not fired once the state changed or the animator went off.
        if (serial_ != serial || !isActiveAndEnabled()) return;
    }
}

void Animator::Apply(const AnimatorState& s, float t) {
    if (s.keys.empty()) return;
    Transform& tr = transform();
    const AnimationKey *a, *b;
    float f;
    if (Bracket(
            s.keys, t, [](const AnimationKey& k) { return k.hasPosition; }, a, b, f))
        tr.SetLocalPosition(glm::mix(a->position, b->position, f));
    if (Bracket(
            s.keys, t, [](const AnimationKey& k) { return k.hasRotation; }, a, b, f))
        tr.SetLocalEulerAngles(glm::mix(a->rotation, b->rotation, f));
    if (Bracket(
            s.keys, t, [](const AnimationKey& k) { return k.hasScale; }, a, b, f))
        tr.SetLocalScale(glm::mix(a->scale, b->scale, f));
    // The longest list among the keys sets how many shapes are driven; shorter lists simply do not
    // hold the higher shapes.
    size_t shapes = 0;
    for (const AnimationKey& k : s.keys) shapes = std::max(shapes, k.blend.size());
    if (shapes == 0) return;
    auto* skin = object().GetComponent<SkinnedMeshRenderer>();
    if (skin == nullptr) {
        Report("state '" + s.name + "' sets blend weights but the object has no skinned mesh");
        return;
    }
    for (size_t i = 0; i < shapes; ++i) {
        // Each shape is bracketed on its own. With [0, 0] at 0, [80] at 0.5 and [100, 100] at 1,
        // shape 1 skips the middle key and is 50 at 0.5, where shape 0 is 80.
        if (Bracket(
                s.keys, t, [i](const AnimationKey& k) { return k.blend.size() > i; }, a, b, f))
            skin->SetBlendShapeWeight(static_cast<int>(i),
                                      a->blend[i] + (b->blend[i] - a->blend[i]) * f);
    }
}

}  // namespace sudsy
