// Presses and releases read in physics steps, at frame rates above and below the step rate.
#include <gtest/gtest.h>

#include <vector>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/input/input.h"

namespace sudsy {
namespace {

// Notes in which step (counted from 1) and in which frame each edge is seen.
class EdgeWatcher : public ComponentOf<EdgeWatcher> {
    SUDSY_COMPONENT(EdgeWatcher)
public:
    int steps = 0;
    std::vector<int> stepDowns, stepUps;
    int frameDowns = 0, frameUps = 0;

    void Clear() {
        steps = frameDowns = frameUps = 0;
        stepDowns.clear();
        stepUps.clear();
    }
    void FixedUpdate() override {
        ++steps;
        if (Input::Current().GetMouseButtonDown(0)) stepDowns.push_back(steps);
        if (Input::Current().GetMouseButtonUp(0)) stepUps.push_back(steps);
    }
    void Update() override {
        frameDowns += Input::Current().GetMouseButtonDown(0);
        frameUps += Input::Current().GetMouseButtonUp(0);
    }
};

const TypeInfo& EdgeWatcher::Type() {
    static const TypeInfo t = TypeBuilder<EdgeWatcher>("EdgeWatcher").Build();
    return t;
}

class StepEdges : public ::testing::Test {
protected:
    StepEdges() {
        SetLogToStderr(false);
        engine.AddPhaseHandler(Phase::Input, 0, [this] { input.input().BeginFrame(); });
        watcher = &engine.CreateObject("w").AddComponent<EdgeWatcher>();
    }
    ~StepEdges() override { SetLogToStderr(true); }

    // Runs frames until `seconds` have passed; returns the step count at the end.
    int Run(float seconds, float dt) {
        for (float t = 0; t < seconds - dt / 2; t += dt) engine.Frame(dt);
        return watcher->steps;
    }

    Engine engine;
    ScopedInput input;
    EdgeWatcher* watcher = nullptr;
};

TEST_F(StepEdges, EachPressAndReleaseIsSeenByExactlyOneStepTheFirstAfterIt) {
    for (const float fps : {30.0f, 60.0f, 90.0f, 120.0f, 144.0f, 240.0f}) {
        SCOPED_TRACE(fps);
        watcher->Clear();
        const float dt = 1.0f / fps;
        Run(0.1f, dt);
        std::vector<int> wantDowns, wantUps;
        // Taps at every phase of the step: held a single frame, and held a few.
        for (int tap = 0; tap < 12; ++tap) {
            input.input().PointerDown({10, 10});
            wantDowns.push_back(watcher->steps + 1);
            engine.Frame(dt);
            Run(static_cast<float>(tap % 3) * dt, dt);
            input.input().PointerUp({10, 10});
            wantUps.push_back(watcher->steps + 1);
            engine.Frame(dt);
            Run(0.05f + static_cast<float>(tap) * 0.003f, dt);
        }
        EXPECT_EQ(watcher->stepDowns, wantDowns);
        EXPECT_EQ(watcher->stepUps, wantUps);
        EXPECT_EQ(watcher->frameDowns, 12) << "Update keeps one press a frame";
        EXPECT_EQ(watcher->frameUps, 12);
    }
}

TEST_F(StepEdges, APressWhileStepsArePausedReachesTheFirstStepAfterThePause) {
    Run(0.1f, 1.0f / 60);
    engine.time.timeScale = 0;
    input.input().PointerDown({10, 10});
    Run(0.5f, 1.0f / 60);
    EXPECT_TRUE(watcher->stepDowns.empty());
    engine.time.timeScale = 1;
    const int before = watcher->steps;
    Run(0.2f, 1.0f / 60);
    EXPECT_EQ(watcher->stepDowns, std::vector<int>{before + 1});
}

}  // namespace
}  // namespace sudsy
