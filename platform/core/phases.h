#pragma once
// The frame's phases and, inside each, who runs first. Engine::Frame (frame.cpp) runs them in
// this order; docs/frame.md tells the same story and a test holds the two together.
#include <climits>

namespace sudsy {

// The phases subsystems hook into, in frame order. Behaviours (Start, FixedUpdate, Update,
// LateUpdate), delayed calls and sequences are run by the engine between them.
enum class Phase {
    Input,          // events become pointer, touch and key state
    PhysicsStep,    // inside each fixed step, after FixedUpdate
    PointerEvents,  // pointer-on-collider and UI pointer events
    Tweens,         // after Update, delayed calls and sequences
    Animation,      // animator, particles, blend shapes, deformation
    Constraints,    // after LateUpdate
    Paint,          // brushes paint; counters see the result
    Draw,           // when a back end draws
    EndOfFrame,     // before destruction and scene loads
};

// Handlers of one phase run by ascending order number; these name every one the game uses, in
// the order they run. Leave gaps so a newcomer fits between two without renumbering.
namespace phase_order {

// Input. The mixer moves on by the last frame's time before anything can play a new clip; a
// script or bot feeds its events before the input takes them in, and the ad screens take the
// pointer from the game right after.
inline constexpr int kAudioAdvance = -1000;
inline constexpr int kScriptFeed = -10;
inline constexpr int kInputBeginFrame = 0;
inline constexpr int kAdScreensInput = 1;

// Physics step.
inline constexpr int kPhysicsSimulation = 0;

// Pointer events: the UI sees a press before the colliders under it do.
inline constexpr int kUiPointer = -10;
inline constexpr int kColliderPointer = 0;

// Tweens: outside services (ads, haptics) call back before the tweens advance.
inline constexpr int kOutsideCallbacks = -100;
inline constexpr int kTweenRunner = 0;

// Animation: a pose first, then what rides on it.
inline constexpr int kAnimator = 0;
inline constexpr int kParticles = 100;
inline constexpr int kBlendShapes = 200;
inline constexpr int kDeformation = 300;

// Constraints.
inline constexpr int kPositionConstraints = 0;

// Paint: the leftover-dirt hint reads the counts the brushes just left.
inline constexpr int kPaintSystem = 0;
inline constexpr int kLeftoverHint = 100;

// Draw: the frame is drawn before a screenshot reads it back.
inline constexpr int kDrawFrame = 0;
inline constexpr int kScreenshot = 100;

// End of frame: the mixer takes the frame's sounds, then saved preferences are written.
inline constexpr int kAudioSync = 900;
inline constexpr int kPrefsFlush = 1000;

// Probes that must see a phase whole (benchmarks, tests).
inline constexpr int kFirst = INT_MIN;
inline constexpr int kLast = INT_MAX;

}  // namespace phase_order

}  // namespace sudsy
