// An input that follows an engine takes its events in at the start of each of its frames.
#include <gtest/gtest.h>

#include "platform/core/engine.h"
#include "platform/input/input.h"

namespace sudsy {
namespace {

constexpr float kFrame = 1.0f / 60;

TEST(InputFrames, AFollowedEngineTakesEventsInOnceAFrameAfterTheScriptFeedsThem) {
    Engine engine;
    Input in;
    in.BeginFramesOf(engine);
    in.BeginFramesOf(engine);  // taken in twice, the press would be gone by the frame's handlers
    bool releaseNow = false;
    engine.AddPhaseHandler(Phase::Input, phase_order::kScriptFeed, [&] {
        if (releaseNow) in.PointerUp({4, 4});
    });

    in.PointerDown({4, 4});
    engine.Frame(kFrame);
    EXPECT_TRUE(in.GetMouseButtonDown(0));
    engine.Frame(kFrame);
    EXPECT_FALSE(in.GetMouseButtonDown(0));
    EXPECT_TRUE(in.GetMouseButton(0));
    releaseNow = true;
    engine.Frame(kFrame);
    EXPECT_TRUE(in.GetMouseButtonUp(0)) << "a release fed in the input phase shows that frame";
}

TEST(InputFrames, AnInputGoneBeforeItsEngineIsLetGoAndOthersGoOn) {
    Engine engine;
    Input stays;
    stays.BeginFramesOf(engine);
    {
        Input goes;
        goes.BeginFramesOf(engine);
    }
    stays.PointerDown({1, 1});
    engine.Frame(kFrame);
    EXPECT_TRUE(stays.GetMouseButtonDown(0));
}

}  // namespace
}  // namespace sudsy
