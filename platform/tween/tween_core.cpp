#include "platform/tween/tween_core.h"

#include <algorithm>
#include <cmath>

#include "platform/core/log.h"

namespace sudsy::tween_detail {

int TweenCore::CompletedLoops() const {
    if (!started) return 0;
    if (complete) return loops < 0 ? 0 : loops;
    if (duration <= 0) return 0;
    const int k = static_cast<int>(std::floor((elapsed + kTimeEpsilon) / duration));
    return loops < 0 ? k : std::min(k, loops);
}

bool TweenCore::Advance(double dt) {
    if (delayElapsed < delay) {
        delayElapsed += dt;
        if (delayElapsed + kTimeEpsilon < delay) return false;
        dt = std::max(0.0, delayElapsed - delay);  // the rest of this frame counts as play
        delayElapsed = delay;
    }
    if (!started) {
        Begin();
        started = true;
    }
    elapsed += dt;
    if (duration <= 0) {
        // NOTE: a zero-length tween that loops without end sits on its end value.
        if (endless()) {
            ApplyEnd();
            return false;
        }
        Land();
        return true;
    }
    if (!endless() && elapsed + kTimeEpsilon >= static_cast<double>(duration) * loops) {
        Land();
        return true;
    }
    const double loopsDone = std::floor((elapsed + kTimeEpsilon) / duration);
    const float linear =
        static_cast<float>(std::clamp((elapsed - loopsDone * duration) / duration, 0.0, 1.0));
    ApplyAt(static_cast<int>(loopsDone), linear);
    return false;
}

void TweenCore::ApplyAt(int loop, float linear) {
    switch (loopType) {
        case LoopType::Restart:
            Apply(EaseValue(ease, linear, easeParam), linear);
            break;
        case LoopType::Yoyo:
            // The way back plays the way out in reverse.
            if (loop % 2 == 0)
                Apply(EaseValue(ease, linear, easeParam), linear);
            else
                Apply(EaseValue(ease, 1.0f - linear, easeParam), 1.0f - linear);
            break;
        case LoopType::Incremental:
            Apply(loop + static_cast<double>(EaseValue(ease, linear, easeParam)), linear);
            break;
    }
}

void TweenCore::Land() {
    complete = true;
    playing = false;
    elapsed = static_cast<double>(duration) * std::max(loops, 1);
    if (loopType == LoopType::Restart || loops <= 1) {
        ApplyEnd();
    } else if (loopType == LoopType::Yoyo) {
        if (loops % 2 == 0)
            Apply(0.0, 0.0f);
        else
            ApplyEnd();
    } else {
        Apply(static_cast<double>(loops), 1.0f);
    }
}

void TweenCore::Finish() {
    if (complete || endless()) return;
    if (!started) {
        Begin();
        started = true;
    }
    delayElapsed = delay;
    Land();
}

void TweenCore::ResetClock() {
    delayElapsed = 0;
    elapsed = 0;
    complete = false;
    if (started) Apply(0.0, 0.0f);
}

void TweenCore::RunCompletion() {
    if (!onComplete) return;
    // Held aside while it runs, as the callback may kill, restart or replace this tween; moved,
    // not copied, so that completing allocates nothing.
    Callback fn = std::move(onComplete);
    onComplete = nullptr;
    const auto run = [&] {
        if (callbackComponent != nullptr) {
            auto owner = callbackOwner.lock();
            if (!owner || !owner->alive()) return;
            callbackComponent->engine().Guard(*callbackComponent, "tween completion", fn);
            return;
        }
        try {
            fn();
        } catch (const MissingReference& e) {
            Log("MissingReference in a tween completion: " + e.field() +
                " is not set or was destroyed");
        } catch (const std::exception& e) {
            Log(std::string("Error in a tween completion: ") + e.what());
        }
    };
    run();
    if (!onComplete) onComplete = std::move(fn);  // unless the callback set another
}

Quat ValueOps<Quat>::At(const Quat& start, const Quat& change, const Quat&, double amount) {
    // `change` turns start onto end; amounts past 1 (overshooting eases, incremental loops)
    // keep turning the same way.
    return glm::normalize(glm::slerp(Quat(1, 0, 0, 0), change, static_cast<float>(amount)) * start);
}

}  // namespace sudsy::tween_detail
