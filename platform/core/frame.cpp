// The frame and the phase handlers it runs. Keep Frame reading like docs/frame.md.
#include <algorithm>

#include "platform/core/engine.h"
#include "platform/core/object.h"

namespace sudsy {

// The order matters. Input handlers run before time moves, so they still see the previous frame's
// time values. Physics spends the delta set in step 2, and destroyed objects stay in memory until
// step 13, which lets the earlier steps hold raw pointers.
void Engine::Frame(float frameSeconds) {
    RunPhase(Phase::Input);          // 1
    AdvanceTime(frameSeconds);       // 2
    RunPhysicsSteps();               // 3
    RunPhase(Phase::PointerEvents);  // 4
    StartAndUpdate();                // 5
    RunDueCalls();                   // 6
    RunPhase(Phase::Tweens);         // 7
    RunPhase(Phase::Animation);      // 8
    LateUpdate();                    // 9
    RunPhase(Phase::Constraints);    // 10
    RunPhase(Phase::Paint);          // 11
    RunPhase(Phase::Draw);           // 12
    EndOfFrame();                    // 13
}

void Engine::AdvanceTime(float frameSeconds) {
    // A negative frame counts as 0 and a long one is cut, for the unscaled clock too. With a
    // maximum of 0.1 and a time scale of 0.5, a frame of 0.5 s adds 0.1 unscaled and 0.05 scaled.
    const float dt = std::clamp(frameSeconds, 0.0f, time.maximumDeltaTime);
    time.frameCount += 1;
    time.unscaledDeltaTime = dt;
    time.unscaledTime += dt;
    time.deltaTime = dt * time.timeScale;
    time.time += time.deltaTime;
    time.sceneTime += time.deltaTime;
}

// Runs as many fixed steps as the saved-up time holds and carries the rest over: 0.05 with a step
// of 0.02 gives two steps and leaves 0.01. fixedDeltaTime must be above 0, or the loop would not
// end.
void Engine::RunPhysicsSteps() {
    if (time.timeScale <= 0) return;
    fixedAccumulator_ += time.deltaTime;
    const float frameDelta = time.deltaTime;
    // Guards against float drift: 0.02 * k should give k steps.
    while (fixedAccumulator_ + 1e-6f >= time.fixedDeltaTime) {
        fixedAccumulator_ -= time.fixedDeltaTime;
        time.inFixedStep = true;
        // Handlers see the step's length as deltaTime while a step runs; the frame's own value is
        // put back after each one.
        time.deltaTime = time.fixedDeltaTime;
        time.fixedTime += time.fixedDeltaTime;
        // Repeated in each step, because the step before may have created components.
        StartPending();
        ForEachLiveComponent([&](Component& c) {
            if (c.started_) Guard(c, "FixedUpdate", [&] { c.FixedUpdate(); });
        });
        RunPhase(Phase::PhysicsStep);
        time.inFixedStep = false;
        time.deltaTime = frameDelta;
    }
    // The tolerance can let a step run slightly early and leave a tiny negative rest.
    if (fixedAccumulator_ < 0) fixedAccumulator_ = 0;
}

// Start runs once, before a component's first physics step or frame handler.
void Engine::StartPending() {
    // Skips the walk when nothing waits. A disabled component that has awoken stays counted until
    // it starts or is destroyed.
    if (unstarted_ == 0) return;
    ForEachLiveComponent([&](Component& c) {
        if (!c.started_) {
            // Set before the call, so a nested pass can't run Start a second time.
            c.started_ = true;
            --unstarted_;
            Guard(c, "Start", [&] { c.Start(); });
        }
    });
}

void Engine::StartAndUpdate() {
    StartPending();
    ForEachLiveComponent([&](Component& c) {
        // An object activated during this pass may have awoken without having started; it waits
        // for the next StartPending.
        if (c.started_) Guard(c, "Update", [&] { c.Update(); });
    });
}

void Engine::LateUpdate() {
    ForEachLiveComponent([&](Component& c) {
        if (c.started_) Guard(c, "LateUpdate", [&] { c.LateUpdate(); });
    });
}

template <class F>
void Engine::ForEachLiveComponent(F&& f) {
    // Objects or components added while iterating wait for the next pass. Raw pointers are safe
    // here: nothing is freed before the end of the frame.
    const size_t n = objects_.size();
    for (size_t i = 0; i < n && i < objects_.size(); ++i) {
        Object* o = objects_[i].get();
        if (!o->alive() || !o->activeInHierarchy()) continue;
        const size_t m = o->components_.size();
        for (size_t k = 0; k < m && k < o->components_.size(); ++k) {
            Component* c = o->components_[k].get();
            // Tested again for each component, since the handler just run may have switched off
            // the object or a later component.
            if (c->alive() && c->enabled_ && c->awoken_ && o->activeInHierarchy()) f(*c);
        }
    }
}

void Engine::RunPhase(Phase phase) {
    // Handlers may add or remove handlers: run a snapshot.
    auto run = phaseSnapshot_.Lend();
    run->clear();
    for (const auto& h : handlers_)
        if (h->phase == phase) run->push_back(h);
    // The snapshot shares ownership, so a handler removed during the phase still runs this once,
    // and one added waits for the next run.
    for (const auto& h : *run) h->fn();
    run->clear();  // let removed handlers go now
}

int Engine::AddPhaseHandler(Phase phase, int order, PhaseHandler handler) {
    const int id = nextHandlerId_++;
    auto rec =
        std::make_shared<const HandlerRecord>(HandlerRecord{id, phase, order, std::move(handler)});
    // Inserts after handlers of equal order, so ties run in the order they were added. The list
    // mixes all phases; RunPhase filters it without disturbing the order.
    auto at = std::upper_bound(handlers_.begin(), handlers_.end(), rec,
                               [](const auto& a, const auto& b) { return a->order < b->order; });
    handlers_.insert(at, std::move(rec));
    return id;
}

void Engine::RemovePhaseHandler(int id) {
    handlers_.erase(std::remove_if(handlers_.begin(), handlers_.end(),
                                   [id](const auto& h) { return h->id == id; }),
                    handlers_.end());
}

void Engine::EndOfFrame() {
    RunPhase(Phase::EndOfFrame);
    FlushDestroyed();
    if (hasPendingLoad_) {
        // Cleared before loading, so a load requested during PerformLoad stays pending for the
        // next frame.
        hasPendingLoad_ = false;
        PerformLoad(pendingLoad_);
    }
}

}  // namespace sudsy
