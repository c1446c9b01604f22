// Presses and releases as the physics steps see them. Steps run at 50 a second of scaled time
// whatever the frame rate: above 50 frames a second some frames have no step, below it some have
// two. A handler that reads edges in its step must see each one once, in the first step after
// the frame it arrived in.
#include "platform/core/engine.h"
#include "platform/input/input.h"

namespace sudsy {

namespace {
const Time* StepClock() {
    return Engine::HasCurrent() ? &Engine::Current().time : nullptr;
}
}  // namespace

void Input::LatchStepEdges() {
    const Time* clock = StepClock();
    if (clock == nullptr) return;
    for (int b = 0; b < kButtons; ++b) {
        if (pressed_[b]) stepPressed_[b] = {true, clock->fixedTime};
        if (released_[b]) stepReleased_[b] = {true, clock->fixedTime};
    }
}

bool Input::Edge(const bool (&frameEdges)[kButtons], const StepEdge (&stepEdges)[kButtons],
                 int button) const {
    const Time* clock = StepClock();
    if (clock == nullptr || !clock->inFixedStep) return frameEdges[button];
    const StepEdge& e = stepEdges[button];
    // The step clock moves by one step each time, so the first step after the edge is the one
    // less than a step and a half past the clock the edge arrived at.
    const double since = clock->fixedTime - e.afterStep;
    return e.seen && since > 0 && since < 1.5 * clock->fixedDeltaTime;
}

}  // namespace sudsy
