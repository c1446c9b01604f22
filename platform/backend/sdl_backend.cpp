/*
 * Runs SDL's video system, one window and one OpenGL ES 3 context for either a visible window or
 * an offscreen frame. Open builds the object and Start brings the parts up in order, so that a
 * failed start can be undone by the destructor. After that PumpEvents turns SDL events into Input
 * calls and flags, Draw renders a list at the current size, and Present shows the result. The
 * width and height shared by these steps are in drawable pixels, and positions are handed to Input
 * with the origin at the bottom left.
 */
#include "platform/backend/sdl_backend.h"

#include <dlfcn.h>
#include <epoxy/gl.h>
#include <link.h>

#include <cstdlib>

#include "platform/core/log.h"

namespace sudsy::backend {
namespace {

// Works on keycodes, which follow the keyboard layout, not on physical key positions. On false the
// key is left unwritten, so a caller may read it only after true.
bool MapKey(SDL_Keycode code, Key& key) {
    switch (code) {
        case SDLK_LEFT:
            key = Key::Left;
            return true;
        case SDLK_RIGHT:
            key = Key::Right;
            return true;
        case SDLK_UP:
            key = Key::Up;
            return true;
        case SDLK_DOWN:
            key = Key::Down;
            return true;
        case SDLK_a:
            key = Key::A;
            return true;
        case SDLK_d:
            key = Key::D;
            return true;
        case SDLK_w:
            key = Key::W;
            return true;
        case SDLK_s:
            key = Key::S;
            return true;
        default:
            return false;
    }
}

// Renumbers because SDL puts the middle button between left and right, while Input is given 0 for
// left, 1 for right and 2 for middle. Other buttons give -1, which the event handler drops.
int MapButton(Uint8 button) {
    switch (button) {
        case SDL_BUTTON_LEFT:
            return 0;
        case SDL_BUTTON_RIGHT:
            return 1;
        case SDL_BUTTON_MIDDLE:
            return 2;
        default:
            return -1;
    }
}

// One id per finger across touch devices.
std::int64_t DeviceFinger(const SDL_TouchFingerEvent& f) {
    // Finger ids may repeat between devices, so the device's id is mixed into the upper half:
    // finger 3 on device 1 becomes 0x100000003. Down, motion and up must all build the id this
    // way, or Input could not match them.
    return static_cast<std::int64_t>(f.fingerId) ^ (static_cast<std::int64_t>(f.touchId) << 32);
}

#if defined(__SANITIZE_ADDRESS__)
// The GL driver unloads its modules when the video system stops, leaving blocks it still points
// to from their globals; the leak checker would report those as leaks of unknown modules. Kept
// mapped, the driver's blocks stay reachable and our own leaks remain the only reports.
void KeepLoadedModulesMapped() {
    // Visits each shared object loaded at this moment, so it has to run after the GL context has
    // pulled the driver in.
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void*) {
            // The main program is reported with an empty name and needs no pinning. RTLD_NOLOAD
            // loads nothing new; together with RTLD_NODELETE it only marks a module that is
            // already there as not to be unmapped.
            if (info->dlpi_name != nullptr && info->dlpi_name[0] != '\0')
                dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
            // A value other than zero would end the walk at this module.
            return 0;
        },
        nullptr);
}
#else
// Empty, so that Start can call it without a condition of its own.
void KeepLoadedModulesMapped() {}
#endif

}  // namespace

// Uses new because the constructor is private and out of make_unique's reach. When Start fails, b
// is destroyed on return and its destructor releases whatever was already started; error then
// holds the reason.
std::unique_ptr<Backend> SdlBackend::Open(const BackendConfig& config, std::string& error) {
    std::unique_ptr<SdlBackend> b(new SdlBackend(config.kind));
    if (!b->Start(config, error)) return nullptr;
    return b;
}

// Each resource is stored in its member as soon as it exists, so the destructor can tell how far a
// failed start got. The first failing step fills error and returns false.
bool SdlBackend::Start(const BackendConfig& config, std::string& error) {
    const bool offscreen = kind_ == BackendKind::Offscreen;
    // SDL has one video driver per process. A second back end may join the running one only if
    // both are offscreen or both are not; otherwise it would draw through the wrong driver.
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0) {
        const char* current = SDL_GetCurrentVideoDriver();
        const bool isOffscreen = current != nullptr && std::string(current) == "offscreen";
        if (isOffscreen != offscreen) {
            error = "another back end already holds the video system";
            return false;
        }
    } else if (offscreen) {
        // The driver is chosen when the video system starts, so the hint has to come before
        // SDL_InitSubSystem.
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    } else {
        // Clears the choice an earlier offscreen back end may have left, which would otherwise
        // carry over to this window.
        SDL_ResetHint(SDL_HINT_VIDEODRIVER);
    }
    // Touches arrive as touches; the mouse stays a mouse (Input lets it act as a touch).
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = offscreen ? std::string("cannot start offscreen drawing: ") + SDL_GetError()
                          : std::string("no display to open a window on (") + SDL_GetError() + ")";
        return false;
    }
    // Set only after a successful start: SDL counts the starts of a subsystem, and the destructor
    // must give back exactly the one taken here.
    videoStarted_ = true;
    if (!offscreen) {
        // With no display SDL falls back to drawing nowhere; that is not a window.
        const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
        if (driver == "offscreen" || driver == "dummy") {
            error = "no display to open a window on";
            return false;
        }
    }
    // SDL reads these attributes when it creates the window and the context, so they must all be
    // set before either.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    // The window's own frame asks for no depth bits; the rendered picture reaches it through
    // BlitToWindow.
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    Uint32 flags = SDL_WINDOW_OPENGL;
    flags |= offscreen ? SDL_WINDOW_HIDDEN
                       : (SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_SHOWN);
    window_ = SDL_CreateWindow(config.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               std::max(1, config.width), std::max(1, config.height), flags);
    if (window_ == nullptr) {
        error = std::string(offscreen ? "cannot make the offscreen frame: "
                                      : "cannot open a window: ") +
                SDL_GetError();
        return false;
    }
    context_ = SDL_GL_CreateContext(window_);
    if (context_ == nullptr) {
        error = std::string("no OpenGL ES 3 context: ") + SDL_GetError();
        return false;
    }
    // The version query and the renderer's setup below both act on the current context.
    SDL_GL_MakeCurrent(window_, context_);
    KeepLoadedModulesMapped();
    // epoxy reports ten times the major version plus the minor one, so 3.0 reads as 30.
    if (epoxy_gl_version() < 30) {
        error = "the OpenGL context is older than ES 3.0";
        return false;
    }
    // An offscreen frame is never swapped, so an interval would mean nothing there.
    if (!offscreen) SDL_GL_SetSwapInterval(config.vsync ? 1 : 0);
    width_ = std::max(1, config.width);
    height_ = std::max(1, config.height);
    // On a high-density display the drawable can be larger than the size asked for: an 800 by 600
    // window at double density draws 1600 by 1200. Offscreen keeps the configured numbers.
    if (!offscreen) QueryDrawableSize();
    renderer_ = std::make_unique<GlRenderer>();
    return renderer_->Init(config.msaaSamples, error);
}

// Undoes Start in reverse and copes with a start that stopped halfway. The renderer goes first,
// with its context current, because GL objects can only be deleted through a live context; then
// the context, the window and the video system.
SdlBackend::~SdlBackend() {
    if (context_ != nullptr) {
        SDL_GL_MakeCurrent(window_, context_);
        renderer_.reset();
        SDL_GL_DeleteContext(context_);
    }
    if (window_ != nullptr) SDL_DestroyWindow(window_);
    if (videoStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// Keeps the last good size when SDL reports zero, so width and height stay positive for rendering
// and for the scaling in MousePixels.
void SdlBackend::QueryDrawableSize() {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    if (w > 0 && h > 0) {
        width_ = w;
        height_ = h;
    }
}

// Ignores sizes that are not positive. Offscreen only the stored numbers change and the hidden
// window stays as it is. A real window is asked to change and then measured, since the window
// system decides what it gets.
void SdlBackend::Resize(int width, int height) {
    if (width <= 0 || height <= 0) return;
    if (kind_ == BackendKind::Offscreen) {
        width_ = width;
        height_ = height;
        return;
    }
    SDL_SetWindowSize(window_, width, height);
    QueryDrawableSize();
}

// Scales window units to drawable pixels and aims at the middle of the pixel. In a 400 by 300
// window drawn at 800 by 600, the point (10, 20) becomes (10.5 * 2, (280 - 0.5) * 2), which is
// (21, 559).
Vec2 SdlBackend::MousePixels(int x, int y) const {
    int ww = 0, wh = 0;
    SDL_GetWindowSize(window_, &ww, &wh);
    const float sx = ww > 0 ? static_cast<float>(width_) / static_cast<float>(ww) : 1;
    const float sy = wh > 0 ? static_cast<float>(height_) / static_cast<float>(wh) : 1;
    // SDL counts rows from the top; the game's screen starts at the bottom.
    return {(static_cast<float>(x) + 0.5f) * sx, (static_cast<float>(wh - y) - 0.5f) * sy};
}

// Passes presses and moves straight to Input and gathers the rest in out. One out serves a whole
// pump, so quit, resized, back and screenshot stay set once raised, while focused keeps the last
// change.
void SdlBackend::HandleEvent(const SDL_Event& e, Input& input, BackendEvents& out) {
    const Vec2 size(static_cast<float>(width_), static_cast<float>(height_));
    switch (e.type) {
        case SDL_QUIT:
            out.quit = true;
            break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                e.window.event == SDL_WINDOWEVENT_RESIZED) {
                // An offscreen frame keeps the size it was given.
                if (kind_ == BackendKind::Window) QueryDrawableSize();
                out.resized = true;
            } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST ||
                       e.window.event == SDL_WINDOWEVENT_MINIMIZED) {
                // Once focus is gone the matching key and button releases may go to another
                // window, so everything held is let go now rather than staying stuck.
                input.ReleaseAll();
                out.focused = false;
            } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED ||
                       e.window.event == SDL_WINDOWEVENT_RESTORED) {
                out.focused = true;
            }
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            const bool down = e.type == SDL_KEYDOWN;
            if (down && (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_AC_BACK))
                out.back = true;
            if (down && e.key.keysym.sym == SDLK_F12 && e.key.repeat == 0) out.screenshot = true;
            Key key;
            // Repeats are filtered out, so a held key reaches Input as a single press. MapKey must
            // come before key is read, since it is what gives key a value.
            if (e.key.repeat == 0 && MapKey(e.key.keysym.sym, key)) {
                if (down)
                    input.KeyDown(key);
                else
                    input.KeyUp(key);
            }
            break;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            // Touches also arrive as made-up mouse events; the touch events carry them.
            if (e.button.which == SDL_TOUCH_MOUSEID) break;
            const int button = MapButton(e.button.button);
            if (button < 0) break;
            const Vec2 p = MousePixels(e.button.x, e.button.y);
            if (e.type == SDL_MOUSEBUTTONDOWN)
                input.PointerDown(p, button);
            else
                input.PointerUp(p, button);
            break;
        }
        case SDL_MOUSEMOTION:
            if (e.motion.which != SDL_TOUCH_MOUSEID)
                input.PointerMove(MousePixels(e.motion.x, e.motion.y));
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            // SDL gives finger positions as fractions of the window from the top left, so only the
            // drawable size is needed. On a frame 600 high, y of 0.25 becomes 0.75 * 600, which is
            // 450 from the bottom.
            const Vec2 p(e.tfinger.x * size.x, (1.0f - e.tfinger.y) * size.y);
            const std::int64_t finger = DeviceFinger(e.tfinger);
            if (e.type == SDL_FINGERDOWN)
                input.TouchDown(finger, p);
            else if (e.type == SDL_FINGERMOTION)
                input.TouchMove(finger, p);
            else
                input.TouchUp(finger, p);
            break;
        }
        default:
            break;
    }
}

// Empties the queue before telling Input the screen size, so a resize handled in this pump is
// already counted. The size is set on every call, even when nothing arrived.
BackendEvents SdlBackend::PumpEvents(Input& input) {
    BackendEvents out;
    SDL_Event e;
    while (SDL_PollEvent(&e) != 0) HandleEvent(e, input, out);
    input.SetScreenSize(size());
    return out;
}

// GL calls go to the thread's current context, so this back end's own is selected first in case
// another was used since.
void SdlBackend::Draw(const DrawList& list) {
    SDL_GL_MakeCurrent(window_, context_);
    renderer_->Render(list, width_, height_);
}

// Offscreen there is nothing to swap, so it waits until the GPU has finished the frame. A window
// gets the rendered picture copied into its back buffer first and then swapped to the front.
void SdlBackend::Present() {
    SDL_GL_MakeCurrent(window_, context_);
    if (kind_ == BackendKind::Offscreen) {
        glFinish();
        return;
    }
    renderer_->BlitToWindow(width_, height_);
    SDL_GL_SwapWindow(window_);
}

// Reads from the renderer rather than from the window, so it works the same way for both kinds.
bool SdlBackend::Capture(Image& out) {
    SDL_GL_MakeCurrent(window_, context_);
    return renderer_->Capture(out);
}

void SdlBackend::SetTitle(const std::string& title) {
    if (window_ != nullptr) SDL_SetWindowTitle(window_, title.c_str());
}

}  // namespace sudsy::backend
