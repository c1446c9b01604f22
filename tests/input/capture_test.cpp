/*
 * Checks what SetCaptured does to the pointer: presses made during a capture are kept aside for
 * TakeCapturedPointer, and whatever the game held before is let go. Changes show to the game at
 * the next BeginFrame.
 */
#include <gtest/gtest.h>

#include "platform/input/input.h"

namespace sudsy {
namespace {

// A screen above the game takes the pointer: the game sees nothing of what happens under it.
TEST(InputCapture, PressesUnderACaptureGoToItAndNeverReachTheGame) {
    Input in;
    in.SetCaptured(true);
    in.PointerDown({10, 20});
    in.PointerMove({30, 40});
    in.BeginFrame();
    EXPECT_FALSE(in.GetMouseButtonDown(0));
    EXPECT_FALSE(in.GetMouseButton(0));
    EXPECT_EQ(in.GetAxis("Mouse X"), 0);
    EXPECT_EQ(in.touchCount(), 0);
    EXPECT_EQ(in.mousePosition(), Vec2(30, 40)) << "the pointer's place still follows";

    in.SetCaptured(false);
    // The capture is already off, so this release must be matched to its captured press, or the
    // game would get an up without a down.
    in.PointerUp({30, 40});
    in.BeginFrame();
    EXPECT_FALSE(in.GetMouseButtonUp(0)) << "the release of a press it never saw";

    in.PointerDown({50, 50});
    in.BeginFrame();
    EXPECT_TRUE(in.GetMouseButtonDown(0)) << "a new press after the capture is the game's";

    in.SetCaptured(true);
    // The captured press waits until it is taken, even across the end of its capture. The press at
    // 50, 50 was the game's and is not listed.
    const auto edges = in.TakeCapturedPointer();
    ASSERT_EQ(edges.size(), 1u);
    EXPECT_TRUE(edges[0].down);
    EXPECT_EQ(edges[0].position, Vec2(10, 20));
}

TEST(InputCapture, StartingACaptureLetsGoOfTheGamesHoldAndTouches) {
    Input in;
    in.PointerDown({10, 20});
    in.TouchDown(7, {200, 300});
    in.BeginFrame();
    ASSERT_TRUE(in.GetMouseButton(0));
    // The pointer's press counts as a touch beside finger 7.
    ASSERT_EQ(in.touchCount(), 2);

    in.SetCaptured(true);
    in.BeginFrame();
    EXPECT_TRUE(in.GetMouseButtonUp(0));
    EXPECT_FALSE(in.GetMouseButton(0));
    ASSERT_EQ(in.touchCount(), 2);
    EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Cancelled);
    EXPECT_EQ(in.GetTouch(1).phase, TouchPhase::Cancelled);

    in.BeginFrame();
    EXPECT_FALSE(in.GetMouseButtonUp(0));
    EXPECT_EQ(in.touchCount(), 0);
}

}  // namespace
}  // namespace sudsy
