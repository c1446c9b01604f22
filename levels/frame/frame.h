#pragma once
// The protocol every cleaning level controller follows, as helpers the controllers call under
// their own field and method names: once flags and threshold tests, the paint-enabling delay,
// the task step of the progress bar, the camera step, the before/after reveal, the confetti-loop
// completion, the gallery's unlocks and tool choice, and the hand-off to the level-complete
// screen. docs/new-level.md walks through a level built on them.
//
// A controller's completion sequence of the SceneComplete shape is a coroutine of its own,
// built from these steps:
//
//     Sequence LevelController::SceneComplete() {
//         sponge->SetActive(false);                              // wind-down
//         frame::RemoveCameraConstraint(0.1f);
//         co_await Wait(2);
//         frame::CameraStep(*this, {.localPosition = {0, 3.1f, -2}, .delay = 0.5f},
//                           [this] { frame::PlayEndEffect(Shine_Vfx, EndSfx); BeforeAfterFun(); });
//         co_await Wait(3);
//         frame::HandOff();
//     }
//     void LevelController::BeforeAfterFun() {
//         frame::BeforeAfter(*this, {.scene = reveal, .revealPosition = {0, 0, 1},
//                                    .endView = {0, 3.1f, -2}});
//     }
//
// where `reveal` is the controller's `SUDSY_FIELD(frame::RevealFields, reveal);`.
//
// and one of the confetti-loop shape returns frame::ConfettiLoop({...}) from its reloadScene.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "flow/level_complete.h"
#include "platform/core/engine.h"
#include "platform/tween/tween.h"

namespace sudsy {

class AudioSource;
class Button;
class ParticleSystem;

namespace frame {

// ---------------------------------------------------------------------------------------------
// Once flags and threshold tests

// True the first time it is called for `flag`, which it sets in the same call; false after.
inline bool Once(bool& flag) {
    if (flag) return false;
    flag = true;
    return true;
}

// A once flag that starts clear, for controllers that keep one as a member.
class OnceFlag {
public:
    // True the first time only.
    bool Fire() { return Once(fired_); }
    bool fired() const { return fired_; }
    explicit operator bool() const { return fired_; }

private:
    bool fired_ = false;
};

// A below-threshold test: the ratio is under the threshold, painting counts already (a counter
// reads 0 until its first count) and the test has not passed before. Sets the flag on passing.
bool PassBelow(float ratio, float threshold, bool paintEnabled, bool& onceFlag);
// A below-threshold test of a level without a paint-enabling flag: a reading of exactly 0 (a
// counter that has not counted yet) does not pass.
bool PassBelowNonZero(float ratio, float threshold, bool& onceFlag);
// An above-threshold test, which a reading of 0 cannot pass.
bool PassAbove(float ratio, float threshold, bool& onceFlag);
// A count that must reach a target: true once, the first time it is at or past it (several steps
// can arrive in one frame, so "exactly equal" could be skipped over).
inline bool Reached(int count, int target, bool& onceFlag) {
    return count >= target && Once(onceFlag);
}

// ---------------------------------------------------------------------------------------------
// Scene references

// The component of type C on `object`, or a missing reference naming the field and the type.
template <class C>
C& Require(Object& object, std::string_view field) {
    if (C* c = object.GetComponent<C>()) return *c;
    if constexpr (requires { C::Type(); })
        throw MissingReference(std::string(field) + " (its " + C::Type().name + ")");
    else
        throw MissingReference(std::string(field) + " (a component it lacks)");
}
// The same on the object a scene reference names (an object, or a component's object).
template <class C, class O>
C& Require(const Ref<O>& ref, std::string_view field) {
    O& target = ref.Require();
    if constexpr (std::is_same_v<O, Object>)
        return Require<C>(target, field);
    else
        return Require<C>(target.object(), field);
}
// Child `index` of `object`'s transform, or a missing reference naming the field and the index.
Object& RequireChild(Object& object, int index, std::string_view field);
// Item `index` of a scene list; a short list is a missing reference naming the field and index.
template <class T>
T& RequireItem(std::vector<Ref<T>>& list, int index, std::string_view field) {
    if (index < 0 || index >= static_cast<int>(list.size()) || !list[index])
        throw MissingReference(std::string(field) + "[" + std::to_string(index) + "]");
    return *list[index];
}

// ---------------------------------------------------------------------------------------------
// Start and the paint-enabling delay

inline constexpr float kPaintEnableDelay = 1.0f;

// The bar's share per task, 1 / noOfTask in single precision.
float IncFactor(int noOfTask);

// Schedules the controller's paint enabler, an operation of its type table, as a delayed call by
// name `delay` seconds of scaled time from now.
void SchedulePaintEnabler(Component& controller, const std::string& enablerOp,
                          float delay = kPaintEnableDelay);

// ---------------------------------------------------------------------------------------------
// The level's end

// Marks the level as ending in the current scene: the task step that fills the bar, the confetti
// loop, the reveal and the hand-off call it. Cleared when the scene unloads.
void MarkLevelEnding();
// Whether the current level has begun to end (or has handed off to its level-complete screen).
bool LevelEnding();
// Makes the engine's mark now, at boot, rather than in the frame of the first level's ending.
void KeepLevelEndingMark(Engine& engine);

// ---------------------------------------------------------------------------------------------
// The leftover-dirt hint

inline constexpr float kHintIdleSeconds = 4;

// Turns the leftover-dirt hint on for every level scene the engine plays. When no coverage
// counter has moved for kHintIdleSeconds of play (running time: not while the game is paused, an
// ad is up or the level is ending), a soft pulsing ring shows over the largest leftover patch,
// visible from the camera, of the counter that moved last on a layer brushes can paint; it goes
// as soon as a counter moves again. The ring is the UI object "LeftoverHint/Ring".
void EnableLeftoverHint(Engine& engine);

// ---------------------------------------------------------------------------------------------
// Task step

inline constexpr float kTaskStepSeconds = 0.25f;

// Advances the task progress bar by one share: a fill-amount tween over 0.25 s (default ease) to
// the fill now plus incFactor. The image clamps the amount, so three steps of 0.33333334 end at
// 1. A step made while an earlier one is still running continues from that one's target, so two
// tasks finishing close together (or in one frame) both count.
Tween TaskStep(FillTarget& fill, float incFactor);
// The same with an absolute target (levels that set 0.5, then 1).
Tween TaskStepTo(FillTarget& fill, float target);
// Makes the engine's running steps now, at boot, rather than in the frame of the first step.
void KeepTaskBars(Engine& engine);

// ---------------------------------------------------------------------------------------------
// The tool gallery (its guard, GalleryOpen, lives with the level-complete screen)

// Whether an award picture ("FS1", "FS2", "FS3") is full in the saved preferences.
bool Unlocked(const char* picture);
// Makes the gallery's tool buttons interactable by the award pictures: "FS1" unlocks button 1,
// "FS2" button 3 and "FS3" button 4. A list too short for an unlocked button is a missing
// reference.
void UnlockGallery(std::vector<Ref<Button>>& mygalleryButtons);
// The name of the UI element the player just chose (empty when none).
std::string ChosenTool();
// Closes the gallery as its cross button does: every tool choice ends with it.
void CloseGallery();

// ---------------------------------------------------------------------------------------------
// Hand-off

// The last step of every completion sequence: the level-complete screen's LevelCompleteFun.
// Without a screen it raises the missing reference; a second hand-off to the same screen is
// refused with a log line.
void HandOff();

// ---------------------------------------------------------------------------------------------
// Camera, end effect

// The main camera's object, or a missing reference.
Object& MainCameraObject();

// A camera move: local position, and where set, local rotation and field of view, all over the
// same time after the same delay. The defaults are the levels' most common move, 1 s linear
// with no delay.
struct CameraMove {
    Vec3 localPosition{0};
    std::optional<Vec3> localEulerAngles{};
    std::optional<float> fieldOfView{};
    float duration = 1;
    float delay = 0;
    Ease ease = Ease::Linear;
    // The camera's object; the main camera when null.
    Object* camera = nullptr;
};

// Starts the move; `onArrive` runs once the position tween lands, as a handler of `owner`
// (skipped once the owner is gone; a missing reference inside names the owner).
Tween CameraStep(Component& owner, const CameraMove& move, std::function<void()> onArrive = {});

// Removes the position constraint that ties the camera (the main camera when null) to the tools
// during play, now or `delay` seconds of scaled time later. Nothing happens when it has none.
void RemoveCameraConstraint(float delay = 0, Object* camera = nullptr);

// Plays the end particle effect and its sound (either may be left unset: the sound of some
// levels sits on the effect's own object).
void PlayEndEffect(const Ref<ParticleSystem>& effect, const Ref<AudioSource>& sound);

// ---------------------------------------------------------------------------------------------
// Before/after reveal

// The reveal's scene references, as one field group of the controller: each is read under its
// scene name, and the older names some levels use ("BeforeAfterMesh", "Wosh") are read too.
struct RevealFields {
    using FieldGroup = void;

    Ref<Object> BeforeAfterCanvas{};
    // The dirty half, parked out of view until it slides to revealPosition.
    Ref<Object> HalfDirtyMesh{};
    // Labels with a UI rectangle; they slide to beforeX and afterX.
    Ref<Object> BeforeText{};
    Ref<Object> AfterText{};
    Ref<AudioSource> Woosh{};         // when the half-dirty mesh arrives
    Ref<AudioSource> InterfaceSFx{};  // when the after label arrives

    template <class Visit>
    static void VisitFields(Visit&& visit) {
        visit("BeforeAfterCanvas", &RevealFields::BeforeAfterCanvas);
        visit("HalfDirtyMesh", &RevealFields::HalfDirtyMesh, "BeforeAfterMesh");
        visit("BeforeText", &RevealFields::BeforeText);
        visit("AfterText", &RevealFields::AfterText);
        visit("Woosh", &RevealFields::Woosh, "Wosh");
        visit("InterfaceSFx", &RevealFields::InterfaceSFx);
    }
};

struct BeforeAfterParams {
    enum class CameraStepKind {
        LocalMove,    // the camera's local position to endView (most levels)
        None,         // straight to the slide
        FieldOfView,  // the field of view to fieldOfView instead
    };

    RevealFields scene{};
    Vec3 revealPosition{0};

    CameraStepKind cameraStep = CameraStepKind::LocalMove;
    Vec3 endView{0};
    float cameraDelay = 0.2f;
    float cameraSeconds = 0.25f;
    float fieldOfView = 70;
    float fieldOfViewSeconds = 1;
    // The camera's object; the main camera when null.
    Object* camera = nullptr;

    float meshSeconds = 0.2f;
    float labelSeconds = 0.25f;
    float beforeX = -290;
    float afterX = 290;
};

// Runs the reveal: the camera step, then in one frame the canvas shows, the half-dirty mesh and
// the two labels slide in (linear) and the sounds play on arrival. Callbacks belong to `owner`.
void BeforeAfter(Component& owner, const BeforeAfterParams& params);

// ---------------------------------------------------------------------------------------------
// Confetti-loop completion (the reloadScene shape)

inline constexpr int kConfettiVibrationPasses = 36;

struct ConfettiParams {
    // A wait before anything (1 s in some levels; 0 for none).
    float firstWait = 0;
    // Shows the confetti and plays its sound, or makes the last task step.
    std::function<void()> atStart{};
    // Passes of the loop, each at least a frame long (150; 200 in one level).
    int passes = 150;
    // The wait after the last pass before the reveal (0 for none).
    float gap = 0.1f;
    // Usually the controller's BeforeAfterFun.
    std::function<void()> reveal{};
    // The wait between the reveal and the hand-off.
    float finalWait = 2;
};

// The timed sequence: medium vibrations on the first 36 passes of 0.01 s waits, then after the
// last pass the gap, the reveal, the final wait and the hand-off. Start it owned by the
// controller (a reloadScene operation that returns it does so).
Sequence ConfettiLoop(ConfettiParams params);

}  // namespace frame

class TypeRegistry;

// Adds the frame's component types (the test level's controller) for the scene files.
void RegisterFrameTypes(TypeRegistry& registry);

}  // namespace sudsy
