// The SDL event pump: window events become the game's pointer, touches and keys. Events are
// pushed into SDL's queue as the window system would send them.
#include "backend_fixtures.h"
#include "platform/backend/sdl_backend.h"

namespace sudsy::backend_test {
namespace {

// Pairs the offscreen back end with a scoped input. A test pushes events, calls Pump once to
// deliver them as one frame, then reads the input; events pushed before the same Pump land in the
// same frame.
class EventPump : public OffscreenTest {
protected:
    // The events go into the input first and BeginFrame follows, so the button edges, axes and
    // touch phases read after Pump belong to the frame that holds those events. The next Pump
    // begins another frame, which is why presses and releases are checked straight after their own
    // Pump.
    BackendEvents Pump() {
        const BackendEvents e = backend->PumpEvents(input.input());
        input.input().BeginFrame();
        return e;
    }
    // Takes the event by value because SDL wants a pointer, and copies what it points to into its
    // queue. SDL returns 1 when the event is queued, 0 when a filter drops it and a negative
    // number on error. A failed assert leaves only this helper, not the calling test.
    static void Push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }
    // Positions are in pixels with y counted from the top, as SDL gives them. The default `which`
    // of 0 stands for a real mouse; SDL_TOUCH_MOUSEID marks a press SDL made from a touch.
    static SDL_Event Mouse(Uint32 type, int x, int y, Uint32 which = 0) {
        SDL_Event e{};
        e.type = type;
        e.button.which = which;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = x;
        e.button.y = y;
        return e;
    }
    // Finger positions are shares of the window from 0 to 1, with y counted from the top, unlike
    // the pixels of mouse events.
    static SDL_Event Finger(Uint32 type, SDL_FingerID id, float x, float y) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.touchId = 1;
        e.tfinger.fingerId = id;
        e.tfinger.x = x;
        e.tfinger.y = y;
        return e;
    }
    static SDL_Event KeyEvent(Uint32 type, SDL_Keycode key) {
        SDL_Event e{};
        e.type = type;
        e.key.keysym.sym = key;
        return e;
    }
    static SDL_Event Window(Uint8 what) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = what;
        return e;
    }

    ScopedInput input;
};

TEST_F(EventPump, TheMouseDrivesThePointerWithYCountedFromTheBottom) {
    Push(Mouse(SDL_MOUSEBUTTONDOWN, 10, 20));
    Pump();
    const Input& in = input.input();
    EXPECT_TRUE(in.GetMouseButtonDown(0));
    // A pixel is read at its centre: column 10 becomes 10.5, and row 20 from the top of a 480 high
    // frame becomes 459.5 from the bottom.
    EXPECT_NEAR(in.mousePosition().x, 10.5f, 0.01f);
    EXPECT_NEAR(in.mousePosition().y, height - 20 - 0.5f, 0.01f);
    EXPECT_EQ(in.screenSize(), Vec2(width, height));
    SDL_Event move{};
    move.type = SDL_MOUSEMOTION;
    move.motion.x = 30;
    move.motion.y = 20;
    Push(move);
    Pump();
    // The pointer went from x 10 to 30, and the axis gives a tenth of those 20 pixels.
    EXPECT_NEAR(in.GetAxis("Mouse X"), 2.0f, 0.01f);
    Push(Mouse(SDL_MOUSEBUTTONUP, 30, 20));
    Pump();
    EXPECT_TRUE(in.GetMouseButtonUp(0));
}

TEST_F(EventPump, TouchesKeepTheirFingersAndMadeUpMouseEventsAreDropped) {
    Push(Finger(SDL_FINGERDOWN, 77, 0.25f, 0.75f));
    Push(Finger(SDL_FINGERDOWN, 78, 0.5f, 0.5f));
    // SDL also reports the first finger as a mouse press; the touch already says it.
    Push(Mouse(SDL_MOUSEBUTTONDOWN, 67, 360, SDL_TOUCH_MOUSEID));
    Pump();
    const Input& in = input.input();
    ASSERT_EQ(in.touchCount(), 2);
    EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Began);
    EXPECT_NEAR(in.GetTouch(0).position.x, 0.25f * width, 0.01f);
    // 0.75 down from the top is 0.25 up from the bottom, so 120 of 480 pixels.
    EXPECT_NEAR(in.GetTouch(0).position.y, 0.25f * height, 0.01f);
    EXPECT_NE(in.GetTouch(0).fingerId, in.GetTouch(1).fingerId);
    EXPECT_FALSE(in.GetMouseButtonDown(1));

    Push(Finger(SDL_FINGERMOTION, 77, 0.3f, 0.75f));
    Pump();
    EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Moved);
    // From 0.25 to 0.3 of a 270 wide frame is 13.5 pixels, measured since the previous frame.
    EXPECT_NEAR(in.GetTouch(0).deltaPosition.x, 0.05f * width, 0.01f);
    Push(Finger(SDL_FINGERUP, 77, 0.3f, 0.75f));
    Pump();
    EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Ended);
}

TEST_F(EventPump, EscapeAndBackGoBackClosingQuitsAndF12AsksForAPicture) {
    Push(KeyEvent(SDL_KEYDOWN, SDLK_F12));
    BackendEvents e = Pump();
    EXPECT_TRUE(e.screenshot);
    EXPECT_FALSE(e.quit);
    EXPECT_FALSE(e.back);
    for (const SDL_Keycode key : {SDLK_ESCAPE, SDLK_AC_BACK}) {
        Push(KeyEvent(SDL_KEYDOWN, key));
        e = Pump();
        EXPECT_TRUE(e.back) << key;
        EXPECT_FALSE(e.quit) << "the game decides what a back press does";
    }
    SDL_Event close{};
    close.type = SDL_QUIT;
    Push(close);
    EXPECT_TRUE(Pump().quit);
}

TEST_F(EventPump, ArrowsAndLettersMoveTheAxesAndLosingFocusLetsGo) {
    Push(KeyEvent(SDL_KEYDOWN, SDLK_RIGHT));
    Push(KeyEvent(SDL_KEYDOWN, SDLK_s));
    Push(Mouse(SDL_MOUSEBUTTONDOWN, 5, 5));
    Pump();
    EXPECT_EQ(input.input().GetAxis("Horizontal"), 1);
    EXPECT_EQ(input.input().GetAxis("Vertical"), -1);
    // No key or button release is pushed: losing focus alone has to let go of the held keys and
    // the mouse button, since their releases may go to another window.
    Push(Window(SDL_WINDOWEVENT_FOCUS_LOST));
    Pump();
    EXPECT_EQ(input.input().GetAxis("Horizontal"), 0);
    EXPECT_TRUE(input.input().GetMouseButtonUp(0));
}

TEST_F(EventPump, AnOffscreenFrameKeepsItsSizeWhenTheWindowSystemReportsAResize) {
    // Sets the size directly, so the size event that follows has to be reported as a resize
    // without replacing 300 x 500 by a size taken from the window.
    backend->Resize(300, 500);
    Push(Window(SDL_WINDOWEVENT_SIZE_CHANGED));
    EXPECT_TRUE(Pump().resized);
    EXPECT_EQ(backend->width(), 300);
    EXPECT_EQ(input.input().screenSize(), Vec2(300, 500));
}

TEST(HeadlessBackend, DrawsNothingButKeepsTheScreenSize) {
    std::string error;
    BackendConfig config;
    config.kind = BackendKind::Headless;
    config.width = 1080;
    config.height = 1920;
    auto backend = OpenBackend(config, error);
    ASSERT_NE(backend, nullptr);
    EXPECT_FALSE(backend->draws());
    backend->Draw(DrawList{});
    Image image;
    EXPECT_FALSE(backend->Capture(image));
    ScopedInput input;
    // Even without drawing or events, pumping is what hands the configured size to the input.
    backend->PumpEvents(input.input());
    EXPECT_EQ(input.input().screenSize(), Vec2(1080, 1920));
}

}  // namespace
}  // namespace sudsy::backend_test
