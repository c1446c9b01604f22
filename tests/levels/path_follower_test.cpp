// The path follower: its speed from the saved path choice, and a new path followed from its
// start.
#include <gtest/gtest.h>

#include "levels/vehicle/PathFollower.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/prefs/prefs.h"

namespace sudsy {
namespace {

// Checks how a path follower takes its speed from a stored integer and moves along a track. The
// parameterized fixture makes its own prefs current, each case stores a value before adding the
// follower, and frames of a sixtieth of a second then move the object. A separate test swaps
// tracks halfway through a run.
struct SwapperCase {
    const char* name;
    int stored;
    float speed;
};

class PathFollowerSpeed : public ::testing::TestWithParam<SwapperCase> {
protected:
    PathFollowerSpeed() { Prefs::SetCurrent(&prefs); }
    // Runs before the members are destroyed, so the current pointer never outlives the prefs it
    // names.
    ~PathFollowerSpeed() override { Prefs::SetCurrent(nullptr); }
    Prefs prefs;
    Engine engine;
};

TEST_P(PathFollowerSpeed, ComesFromTheSavedPathChoiceAndMovesAlongThePath) {
    const SwapperCase& c = GetParam();
    // Must come before AddComponent, because the speed is checked before any frame has run.
    prefs.SetInt("PathSwapper", c.stored);
    Object& path = engine.CreateObject("Path");
    auto& track = path.AddComponent<PathTrack>();
    track.SetPoints({{0, 0, 0}, {100, 0, 0}});
    Object& pipe = engine.CreateObject("Pipe");
    auto& follower = pipe.AddComponent<PathFollower>();
    follower.pathTrack = &track;
    EXPECT_EQ(follower.speed, c.speed);
    for (int k = 0; k < 30; ++k) engine.Frame(1.0f / 60);
    // Thirty frames make half a second: x is 5 at speed 10 and 2 at speed 4.
    EXPECT_NEAR(pipe.transform().position().x, c.speed * 0.5f, 0.1f);
}

// A value no build writes reads as the straight path, not as a third path at the default speed.
INSTANTIATE_TEST_SUITE_P(, PathFollowerSpeed,
                         ::testing::Values(SwapperCase{"straight", 0, 10},
                                           SwapperCase{"circular", 1, 4},
                                           SwapperCase{"unknownReadsStraight", 7, 10}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(PathFollowerPaths, ANewPathIsFollowedFromItsStart) {
    Prefs prefs;
    Prefs::SetCurrent(&prefs);
    {
        Engine engine;
        auto& first = engine.CreateObject("First").AddComponent<PathTrack>();
        first.SetPoints({{0, 0, 0}, {100, 0, 0}});
        auto& second = engine.CreateObject("Second").AddComponent<PathTrack>();
        // Runs along y from 5, so distance carried over from the first track would show in y.
        second.SetPoints({{0, 5, 0}, {0, 105, 0}});
        Object& pick = engine.CreateObject("Pick");
        auto& follower = pick.AddComponent<PathFollower>();
        follower.SetPath(&first);
        for (int k = 0; k < 60; ++k) engine.Frame(1.0f / 60);
        follower.SetPath(&second);
        engine.Frame(1.0f / 60);
        // One frame from the start: at speed 10 that is about 5.167, while a kept second of travel
        // would give about 15.167.
        EXPECT_NEAR(pick.transform().position().y, 5 + follower.speed / 60, 1e-3);
    }
    Prefs::SetCurrent(nullptr);
}

}  // namespace
}  // namespace sudsy
