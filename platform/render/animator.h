#pragma once
// Animators: named states played by name, each a small keyframed animation of the object's local
// transform (and of the blend-shape weights of a skinned mesh on it), with events that call an
// operation by name at a time in the state.
//
//   {"type": "Animator", "defaultState": "idle", "states": [
//     {"name": "idle", "duration": 1, "loop": true,
//      "keys": [{"t": 0, "rotation": [0, 0, 0]}, {"t": 1, "rotation": [0, 360, 0]}]},
//     {"name": "pop", "duration": 0.5,
//      "keys": [{"t": 0, "scale": [1, 1, 1]}, {"t": 0.5, "scale": [0, 0, 0], "blend": [100]}],
//      "events": [{"t": 0.5, "call": "AnimationCallback_Destroy"}]}]}
//
// Each channel (position, rotation as Euler degrees, scale, blend weights) runs linearly between
// the keys that hold it and keeps its first and last values outside them; channels no key holds
// are left alone. Rotations interpolate their angles, so 0 to 360 is a whole turn.
// Events call the operation on every other component of the animator's object that has it, in
// component order, each time playback passes their time (once per loop of a looping state).
// Time is scaled game time.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/object.h"
#include "platform/core/type.h"

namespace sudsy {

struct AnimationKey {
    float t = 0;
    bool hasPosition = false, hasRotation = false, hasScale = false;
    Vec3 position{0};
    Vec3 rotation{0};  // Euler degrees
    Vec3 scale{1};
    std::vector<float> blend;  // weights of blend shapes 0, 1, ...; empty: none
};

struct AnimationEvent {
    float t = 0;
    std::string call;
    OpArg arg;
};

struct AnimatorState {
    std::string name;
    float duration = 1;
    bool loop = false;
    std::vector<AnimationKey> keys;  // in time order
    std::vector<AnimationEvent> events;
};

// Reads a state as above; keys and events must lie in [0, duration], keys in time order.
template <>
struct FieldCodec<AnimatorState> : FieldCodecBase<AnimatorState> {
    static void Read(AnimatorState& v, const nlohmann::json& j, SceneResolver& r);
};

class Animator : public ComponentOf<Animator> {
    SUDSY_COMPONENT(Animator)
public:
    std::vector<AnimatorState> states;
    // Played from its start whenever the animator is switched on; the first state if empty.
    std::string defaultState;
    float speed = 1;

    // Plays a state; one already playing carries on where it is. An unknown name logs once
    // and changes nothing.
    void Play(const std::string& state);
    // Plays a state from a point in it (0 start, 1 end), restarting it if it is playing.
    void Play(const std::string& state, float normalizedTime);
    bool HasState(const std::string& state) const;
    // The state playing, or "" before any.
    const std::string& currentState() const;
    float stateTime() const { return time_; }
    float normalizedTime() const;
    // False once a state that does not loop has reached its end.
    bool playing() const;

    void Awake() override;
    void OnEnable() override;

    // The frame's animation phase calls this with the scaled frame time.
    void Advance(float dt);

private:
    const AnimatorState* Find(const std::string& state) const;
    void Enter(int index, float time);
    void FireEvents(const AnimatorState& s, float from, float to, bool includeFrom);
    void Apply(const AnimatorState& s, float t);
    void Report(const std::string& what);

    int current_ = -1;
    uint64_t serial_ = 0;  // grows at every state entered, so a walk can tell it was cut short
    float time_ = 0;
    bool fresh_ = false;      // the state began this frame: events at its start time still fire
    bool requested_ = false;  // Play was called while the animator was off
    std::vector<std::string> reported_;
};

}  // namespace sudsy
