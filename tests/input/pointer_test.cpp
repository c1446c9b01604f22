/*
 * Feeds raw pointer, key and touch events into an Input and checks what a game reads back. Events
 * wait until BeginFrame, which turns them into that frame's button edges, holds, axes and
 * position; these stay as they are until the next BeginFrame. Most tests therefore queue events,
 * begin a frame and read.
 */
#include <gtest/gtest.h>

#include "platform/core/current.h"
#include "platform/core/log.h"
#include "platform/input/input.h"

namespace sudsy {
namespace {

// Down and up last for one frame. Held is already true in the press frame and false in the release
// frame, unless the press came in that same frame.
struct PointerFrame {
    bool down, held, up;
};

PointerFrame Read(const Input& in) {
    return {in.GetMouseButtonDown(0), in.GetMouseButton(0), in.GetMouseButtonUp(0)};
}

void ExpectFrame(const Input& in, PointerFrame want, const char* when) {
    const PointerFrame got = Read(in);
    EXPECT_EQ(got.down, want.down) << when << ": pressed";
    EXPECT_EQ(got.held, want.held) << when << ": held";
    EXPECT_EQ(got.up, want.up) << when << ": released";
}

TEST(Pointer, PressHeldAndReleaseEachShowInTheirFrames) {
    Input in;
    in.PointerDown({10, 10});
    in.BeginFrame();
    ExpectFrame(in, {true, true, false}, "press frame");
    in.BeginFrame();
    ExpectFrame(in, {false, true, false}, "held frame");
    in.PointerUp({10, 10});
    in.BeginFrame();
    ExpectFrame(in, {false, false, true}, "release frame");
    in.BeginFrame();
    ExpectFrame(in, {false, false, false}, "after");
}

TEST(Pointer, PressAndReleaseInOneFrameAreBothSeenThen) {
    Input in;
    in.PointerDown({5, 5});
    in.PointerUp({5, 5});
    in.BeginFrame();
    // Held is true although the pointer is up again by now; code that polls only the hold would
    // otherwise miss a quick tap.
    ExpectFrame(in, {true, true, true}, "tap frame");
    in.BeginFrame();
    ExpectFrame(in, {false, false, false}, "next frame");
}

// Unlike GetMouseButton, which is true for the whole frame of a tap, IsMouseButtonDownNow is false
// there because the release came last.
TEST(Pointer, DownNowIsTheStateAfterTheFramesEvents) {
    struct Case {
        const char* name;
        bool pressBefore;  // held from an earlier frame
        bool press, release;
        bool downNow;
    };
    for (const Case c :
         {Case{"press", false, true, false, true}, Case{"tap", false, true, true, false},
          Case{"held", true, false, false, true}, Case{"release", true, false, true, false}}) {
        SCOPED_TRACE(c.name);
        Input in;
        if (c.pressBefore) {
            in.PointerDown({1, 1});
            // Ends the earlier frame here, so that only the events queued below belong to the one
            // under test.
            in.BeginFrame();
        }
        if (c.press) in.PointerDown({1, 1});
        if (c.release) in.PointerUp({1, 1});
        in.BeginFrame();
        EXPECT_EQ(in.IsMouseButtonDownNow(0), c.downNow);
    }
}

TEST(Pointer, AReleaseThenANewPressInOneFrameSplitsOverTwoFrames) {
    Input in;
    in.PointerDown({0, 0});
    in.BeginFrame();
    in.PointerUp({0, 0});
    in.PointerDown({50, 50});
    in.PointerUp({50, 50});
    // Release and new press taken together would set the same flags as a tap and lose their order.
    // The frame stops at the release and leaves the rest queued, position included, so the pointer
    // is still at 0, 0.
    in.BeginFrame();
    ExpectFrame(in, {false, false, true}, "release frame");
    EXPECT_EQ(in.mousePosition(), Vec2(0, 0));
    in.BeginFrame();
    ExpectFrame(in, {true, true, true}, "deferred tap");
    EXPECT_EQ(in.mousePosition(), Vec2(50, 50));
}

TEST(Pointer, AxesAreTheFramesMovementTimesATenthWithScreenUpPositive) {
    struct Case {
        Vec2 to;
        float x, y;
    };
    const Case cases[] = {
        {{130, 100}, 3, 0}, {{70, 100}, -3, 0}, {{100, 150}, 0, 5},
        {{100, 60}, 0, -4}, {{100, 100}, 0, 0},
    };
    for (const Case& c : cases) {
        Input in;
        in.PointerMove({100, 100});
        // Takes in the move to the starting point, so the next frame measures from 100, 100 alone:
        // going to x 130 is 30 pixels, which reads as 3.
        in.BeginFrame();
        in.PointerMove(c.to);
        in.BeginFrame();
        EXPECT_FLOAT_EQ(in.GetAxis("Mouse X"), c.x) << c.to.x << "," << c.to.y;
        EXPECT_FLOAT_EQ(in.GetAxis("Mouse Y"), c.y) << c.to.x << "," << c.to.y;
        EXPECT_EQ(in.mousePosition(), c.to);
        in.BeginFrame();
        EXPECT_EQ(in.GetAxis("Mouse X"), 0) << "no movement, no axis";
        EXPECT_EQ(in.GetAxis("Mouse Y"), 0);
    }
}

TEST(Pointer, SeveralMovesInOneFrameAddUpAndAPressJumpIsNotMovement) {
    Input in;
    // A finger can land anywhere, so the jump to a press sets the position without moving the
    // axes. The two moves after it add up to 20 and -10 pixels, read as 2 and -1.
    in.PointerDown({400, 400});  // far from where the pointer was
    in.BeginFrame();
    EXPECT_EQ(in.GetAxis("Mouse X"), 0);
    EXPECT_EQ(in.mousePosition(), Vec2(400, 400));
    in.PointerMove({410, 400});
    in.PointerMove({420, 390});
    in.BeginFrame();
    EXPECT_FLOAT_EQ(in.GetAxis("Mouse X"), 2);
    EXPECT_FLOAT_EQ(in.GetAxis("Mouse Y"), -1);
}

TEST(Pointer, UnknownAxisAndBadButtonLogOnceAndReadNothing) {
    LogCapture log;
    Input in;
    in.PointerDown({1, 1});
    in.BeginFrame();
    EXPECT_EQ(in.GetAxis("Mouse Z"), 0);
    // Asked again because games read axes every frame; a repeated mistake must not fill the log.
    EXPECT_EQ(in.GetAxis("Mouse Z"), 0);
    EXPECT_EQ(log.Count("unknown axis \"Mouse Z\""), 1);
    EXPECT_FALSE(in.GetMouseButton(7));
    // A different bad button, yet it shares the one message with button 7.
    EXPECT_FALSE(in.GetMouseButtonDown(-1));
    EXPECT_EQ(log.Count("mouse buttons 0, 1 and 2"), 1);
}

TEST(Keys, ArrowsAndLettersDriveTheAxes) {
    struct Case {
        std::vector<Key> keys;
        float horizontal, vertical;
    };
    const Case cases[] = {
        {{}, 0, 0},
        {{Key::Right}, 1, 0},
        {{Key::A}, -1, 0},
        {{Key::W}, 0, 1},
        {{Key::Down}, 0, -1},
        {{Key::Left, Key::D}, 0, 0},
        {{Key::Right, Key::D, Key::S}, 1, -1},
    };
    // Left and D are opposite directions and cancel to 0, while Right and D agree but still give
    // 1, not 2.
    for (const Case& c : cases) {
        Input in;
        for (Key k : c.keys) in.KeyDown(k);
        in.BeginFrame();
        EXPECT_EQ(in.GetAxis("Horizontal"), c.horizontal) << c.keys.size() << " keys";
        EXPECT_EQ(in.GetAxis("Vertical"), c.vertical) << c.keys.size() << " keys";
    }
}

TEST(Keys, AKeyTappedWithinAFrameCountsForThatFrameOnly) {
    Input in;
    in.KeyDown(Key::Up);
    in.KeyUp(Key::Up);
    // The key is already up when the frame begins, yet the tap has to count once.
    in.BeginFrame();
    EXPECT_EQ(in.GetAxis("Vertical"), 1);
    in.BeginFrame();
    EXPECT_EQ(in.GetAxis("Vertical"), 0);
}

TEST(Keys, ReleaseAllLetsGoOfKeysButtonsAndTouches) {
    Input in;
    in.KeyDown(Key::Left);
    in.PointerDown({3, 3});
    in.TouchDown(77, {9, 9});
    in.BeginFrame();
    // Acts like queued events: the button's release and the cancelled touches show in the next
    // frame, and the touches are gone one frame later.
    in.ReleaseAll();
    in.BeginFrame();
    EXPECT_EQ(in.GetAxis("Horizontal"), 0);
    EXPECT_TRUE(in.GetMouseButtonUp(0));
    ASSERT_EQ(in.touchCount(), 2);
    EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Cancelled);
    EXPECT_EQ(in.GetTouch(1).phase, TouchPhase::Cancelled);
    in.BeginFrame();
    EXPECT_EQ(in.touchCount(), 0);
}

TEST(CurrentInput, AScopedInputIsCurrentWhileAliveAndStartsClean) {
    // With no scope alive there is no input to fall back on, so asking for one throws.
    EXPECT_THROW(Input::Current(), MissingService);
    ScopedInput outerScope;
    Input& outer = Input::Current();
    EXPECT_EQ(&outer, &outerScope.input());
    outer.PointerDown({1, 1});
    // Leaves the outer button held, so the checks can tell that the inner input starts without it
    // and that the outer one comes back with its state intact.
    outer.BeginFrame();
    {
        ScopedInput scoped;
        EXPECT_EQ(&Input::Current(), &scoped.input());
        EXPECT_FALSE(Input::Current().GetMouseButton(0));
    }
    EXPECT_EQ(&Input::Current(), &outer);
    EXPECT_TRUE(outer.GetMouseButton(0));
}

}  // namespace
}  // namespace sudsy
