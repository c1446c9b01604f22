// Inputs take their events in at the start of the frames of the engines they follow.
#include <algorithm>
#include <memory>
#include <vector>

#include "platform/core/engine.h"
#include "platform/input/input.h"

namespace sudsy {

namespace {

// One per engine, so an input that asks twice is still taken in once a frame.
class InputFrameStep {
public:
    explicit InputFrameStep(Engine& engine) : engine_(engine) {
        handler_ = engine.AddPhaseHandler(Phase::Input, phase_order::kInputBeginFrame,
                                          [this] { BeginFrames(); });
    }
    ~InputFrameStep() { engine_.RemovePhaseHandler(handler_); }
    InputFrameStep(const InputFrameStep&) = delete;
    InputFrameStep& operator=(const InputFrameStep&) = delete;

    void Follow(Input& input, const std::shared_ptr<const bool>& lifetime) {
        for (const Followed& f : inputs_)
            if (f.input == &input && !f.lifetime.expired()) return;
        inputs_.push_back({&input, lifetime});
    }

private:
    struct Followed {
        Input* input;
        std::weak_ptr<const bool> lifetime;
    };

    void BeginFrames() {
        std::erase_if(inputs_, [](const Followed& f) { return f.lifetime.expired(); });
        for (const Followed& f : inputs_) f.input->BeginFrame();
    }

    Engine& engine_;
    int handler_ = 0;
    std::vector<Followed> inputs_;
};

}  // namespace

void Input::BeginFramesOf(Engine& engine) {
    engine.Service<InputFrameStep>().Follow(*this, lifetime_);
}

}  // namespace sudsy
