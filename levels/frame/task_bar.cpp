// The task step. The bar remembers the target of the step still running, so a second step
// continues from there rather than from the fill the first has reached so far.
#include <algorithm>
#include <utility>
#include <vector>

#include "levels/frame/frame.h"
#include "levels/frame/task_steps.h"
#include "platform/core/trace.h"

namespace sudsy::frame {

namespace {

constexpr float kFullBar = 0.999f;

struct Pending {
    Tween step;
    float target = 0;
};

// Running steps by bar, per engine; dropped with the scene.
class TaskBars {
public:
    explicit TaskBars(Engine& engine) : steps_(engine.Service<TaskSteps>()) {
        // A level has a bar or two; the room is kept across scenes so that a step allocates
        // nothing.
        pending_.reserve(8);
        engine.AddSceneUnloadHandler([this] { pending_.clear(); });
    }

    Tween Step(FillTarget& fill, float target, bool relative) {
        const auto at = std::find_if(pending_.begin(), pending_.end(),
                                     [&](const auto& p) { return p.first == &fill; });
        // An index: a handler run by the kill below may step another bar.
        const size_t index = static_cast<size_t>(at - pending_.begin());
        const bool found = at != pending_.end();
        const bool running = found && at->second.step.IsPlaying();
        // NOTE: started from the fill alone, a step made while another runs would aim at the
        // half-way value plus one share and the bar would end short; it counts from the
        // running step's target instead, and that step gives way.
        const float from = running ? at->second.target : fill.fillAmount();
        if (running) pending_[index].second.step.Kill();
        const float to = relative ? from + target : target;
        ++steps_.made;
        // A full bar means the last task is done; sums of shares may fall a hair short of 1.
        if (to >= kFullBar) MarkLevelEnding();
        Tween t = tween::FillAmount(fill, to, kTaskStepSeconds);
        if (found)
            pending_[index].second = {t, to};
        else
            pending_.emplace_back(&fill, Pending{t, to});
        // Where one task ends and the next begins, for whoever reads the run afterwards.
        if (trace::Wanted("task_step")) trace::Emit("task_step", {{"fill", to}});
        return t;
    }

private:
    TaskSteps& steps_;
    std::vector<std::pair<const FillTarget*, Pending>> pending_;
};

}  // namespace

void KeepTaskBars(Engine& engine) {
    engine.Service<TaskBars>();
}

Tween TaskStep(FillTarget& fill, float incFactor) {
    return Engine::Current().Service<TaskBars>().Step(fill, incFactor, true);
}

Tween TaskStepTo(FillTarget& fill, float target) {
    return Engine::Current().Service<TaskBars>().Step(fill, target, false);
}

}  // namespace sudsy::frame
