/*
 * Feeds finger and mouse events to an Input and checks what it reports for each frame. Each test
 * queues events, calls BeginFrame to turn them into that frame's state, and only then reads
 * touches, the pointer or its buttons, so the number of BeginFrame calls between events is part of
 * what is tested. Device finger ids go in, and small ids counted from 0 come out. Touches also
 * drive the pointer, and the mouse can stand in for a finger.
 */
#include <gtest/gtest.h>

#include "platform/input/input.h"

namespace sudsy {
namespace {

// A device finger id far from the small ids the game sees.
constexpr std::int64_t kFingerA = 9001;
constexpr std::int64_t kFingerB = 4242;

TEST(Touches, AFingerGoesThroughBeganMovedStationaryEnded) {
    Input in;
    in.SetMouseSimulatesTouch(false);
    in.TouchDown(kFingerA, {100, 200});
    in.BeginFrame();
    ASSERT_EQ(in.touchCount(), 1);
    Touch t = in.GetTouch(0);
    EXPECT_EQ(t.phase, TouchPhase::Began);
    EXPECT_EQ(t.fingerId, 0);
    EXPECT_EQ(t.position, Vec2(100, 200));
    EXPECT_EQ(t.deltaPosition, Vec2(0));

    in.TouchMove(kFingerA, {110, 195});
    in.BeginFrame();
    t = in.GetTouch(0);
    EXPECT_EQ(t.phase, TouchPhase::Moved);
    // The delta is the movement since the previous frame: 110 - 100 = 10 and 195 - 200 = -5.
    EXPECT_EQ(t.deltaPosition, Vec2(10, -5));

    // No event comes before this BeginFrame, so the finger counts as resting and the old delta
    // must not linger.
    in.BeginFrame();
    t = in.GetTouch(0);
    EXPECT_EQ(t.phase, TouchPhase::Stationary);
    EXPECT_EQ(t.deltaPosition, Vec2(0));

    // The lift carries a position of its own. The touch stays readable for one more frame as
    // Ended, at that last position, and is gone in the frame after.
    in.TouchUp(kFingerA, {112, 195});
    in.BeginFrame();
    t = in.GetTouch(0);
    EXPECT_EQ(t.phase, TouchPhase::Ended);
    EXPECT_EQ(t.position, Vec2(112, 195));

    in.BeginFrame();
    EXPECT_EQ(in.touchCount(), 0);
}

TEST(Touches, ATapWithinOneFrameBeginsThenEndsInTheNext) {
    Input in;
    in.TouchDown(kFingerA, {50, 50});
    in.TouchUp(kFingerA, {50, 50});
    // Down and up both arrive before this frame. The touch holds its end back for one frame, so
    // code that polls the phase still sees Began.
    in.BeginFrame();
    ASSERT_EQ(in.touchCount(), 1);
    EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Began);
    // The pointer sees the whole tap at once.
    EXPECT_TRUE(in.GetMouseButtonDown(0));
    EXPECT_TRUE(in.GetMouseButtonUp(0));
    in.BeginFrame();
    ASSERT_EQ(in.touchCount(), 1);
    EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Ended);
    in.BeginFrame();
    EXPECT_EQ(in.touchCount(), 0);
}

TEST(Touches, ACancelledTouchShowsCancelledAndReleasesThePointer) {
    Input in;
    in.TouchDown(kFingerA, {1, 1});
    in.BeginFrame();
    in.TouchCancel(kFingerA);
    in.BeginFrame();
    EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Cancelled);
    // A cancel must let go of the button as a lift does, or the pointer would stay held with no
    // finger down.
    EXPECT_TRUE(in.GetMouseButtonUp(0));
}

TEST(Touches, ThePointerFollowsTheFirstTouchOnly) {
    Input in;
    in.TouchDown(kFingerA, {100, 100});
    in.TouchDown(kFingerB, {500, 500});
    in.BeginFrame();
    ASSERT_EQ(in.touchCount(), 2);
    EXPECT_EQ(in.GetTouch(0).fingerId, 0);
    EXPECT_EQ(in.GetTouch(1).fingerId, 1);
    EXPECT_EQ(in.mousePosition(), Vec2(100, 100));

    // The second finger moves first and sideways, so a pointer that followed it would show up as a
    // non-zero "Mouse X".
    in.TouchMove(kFingerB, {520, 500});
    in.TouchMove(kFingerA, {100, 130});
    in.BeginFrame();
    EXPECT_EQ(in.mousePosition(), Vec2(100, 130));
    EXPECT_FLOAT_EQ(in.GetAxis("Mouse X"), 0);
    // The first finger moved 130 - 100 = 30 pixels, which the axis reports as 3.
    EXPECT_FLOAT_EQ(in.GetAxis("Mouse Y"), 3);

    // The second finger lifting does not release the pointer.
    in.TouchUp(kFingerB, {520, 500});
    in.BeginFrame();
    EXPECT_TRUE(in.GetMouseButton(0));
    EXPECT_FALSE(in.GetMouseButtonUp(0));
    in.TouchUp(kFingerA, {100, 130});
    in.BeginFrame();
    EXPECT_TRUE(in.GetMouseButtonUp(0));
}

TEST(Touches, AFreedFingerIdIsGivenToTheNextTouch) {
    Input in;
    in.TouchDown(kFingerA, {0, 0});
    in.TouchDown(kFingerB, {0, 0});
    in.BeginFrame();
    in.TouchUp(kFingerA, {0, 0});
    in.BeginFrame();
    // The frame before this one shows the first finger as Ended; this one drops it, so id 0 is
    // free before the next press.
    in.BeginFrame();
    in.TouchDown(555, {0, 0});
    in.BeginFrame();
    ASSERT_EQ(in.touchCount(), 2);
    EXPECT_EQ(in.GetTouch(0).fingerId, 1);  // the older touch stays first
    // Touches are ordered by age and not by id, so an index must not be used as a fingerId: here
    // id 0 sits at index 1.
    EXPECT_EQ(in.GetTouch(1).fingerId, 0);
}

TEST(Touches, TheMouseStandsInForAFingerUnlessSwitchedOff) {
    for (const bool simulate : {true, false}) {
        Input in;
        in.SetMouseSimulatesTouch(simulate);
        in.PointerDown({10, 10});
        in.BeginFrame();
        // The move waits for a second frame, because the first one reports the press.
        in.PointerMove({30, 10});
        in.BeginFrame();
        if (!simulate) {
            EXPECT_EQ(in.touchCount(), 0);
            continue;
        }
        ASSERT_EQ(in.touchCount(), 1);
        EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Moved);
        EXPECT_EQ(in.GetTouch(0).deltaPosition, Vec2(20, 0));
        in.PointerUp({30, 10});
        in.BeginFrame();
        EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Ended);
    }
}

TEST(Touches, OutOfRangeIndexGivesAnEmptyTouch) {
    Input in;
    in.BeginFrame();
    // Real ids start at 0, so -1 marks a touch that does not exist.
    EXPECT_EQ(in.GetTouch(0).fingerId, -1);
}

}  // namespace
}  // namespace sudsy
