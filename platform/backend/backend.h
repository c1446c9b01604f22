#pragma once
// The back ends: a window (SDL2 + OpenGL ES 3 through libepoxy, with sound), offscreen drawing
// (SDL's offscreen video driver: EGL with software rendering, no display needed) and headless
// (no window, no device). They draw DrawLists (draw_list.h), feed window events into Input,
// play an AudioOutput's mixer on the sound device, and capture frames as PNG files.
//
//     std::string error;
//     auto backend = OpenBackend({.kind = BackendKind::Offscreen}, error);
//     gfx::DrawList list;  // ... filled by BuildDrawList or by hand
//     backend->Draw(list);
//     gfx::Image frame;
//     backend->Capture(frame);
//     WritePng("frame.png", frame, error);
//
// SDL, GL and stb stay behind this header.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/audio/audio.h"
#include "platform/backend/draw_list.h"
#include "platform/core/engine.h"
#include "platform/core/type.h"
#include "platform/input/input.h"
#include "platform/render/camera.h"

namespace sudsy {

namespace gfx {

// RGBA8 pixels, row 0 at the top (the order PNG files use).
struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;

    bool empty() const { return width <= 0 || height <= 0; }
    const uint8_t* Pixel(int x, int yFromTop) const {
        return &rgba[(static_cast<size_t>(yFromTop) * width + x) * 4];
    }
};

}  // namespace gfx

// ---- cameras

Mat4 ViewMatrix(const gfx::CameraView& camera);
// Clip space as GL wants it; +z stays going into the screen, so nothing is mirrored.
Mat4 ProjectionMatrix(const gfx::CameraView& camera, float aspect);
// The ray from the camera through a screen point (pixels, origin bottom left).
Ray ScreenPointToRay(const gfx::CameraView& camera, Vec2 screenSize, Vec2 point);
// Where a world point shows: pixels from the bottom left, and in z its distance along the
// view direction; none when it is behind the camera.
std::optional<Vec3> WorldToScreenPoint(const gfx::CameraView& camera, Vec2 screenSize, Vec3 world);

// ---- pictures

// False with `error` naming the file when it cannot be written.
bool WritePng(const std::string& path, const gfx::Image& image, std::string& error);

// ---- files

// The folder the running program lies in, from the system; "" when it cannot tell.
std::string ExecutableDirectory();
// Text is drawn with the DejaVu Sans files of this folder when it holds them, else with the
// system's; takes effect when set before the first text is laid out.
void UseFontDirectory(const std::string& dir);

// ---- drawing

struct RenderStats {
    int drawCalls = 0;
    int triangles = 0;
    long texelsUploaded = 0;   // layer texels sent this frame
    double uploadSeconds = 0;  // spent sending them
    double drawSeconds = 0;    // the CPU's part of Draw (the GPU may finish later)
    int meshesCached = 0;
    int texturesCached = 0;
};

enum class BackendKind {
    Headless,   // no window, no device, draws nothing
    Offscreen,  // draws into an offscreen frame; no display and no sound device needed
    Window,     // a resizable window with sound
};

struct BackendConfig {
    BackendKind kind = BackendKind::Window;
    int width = 540;  // portrait, phone-shaped
    int height = 960;
    std::string title = "Sudsy";
    int msaaSamples = 4;  // 0 turns anti-aliasing off
    bool vsync = true;
};

// What the window system asked for since the last pump.
struct BackendEvents {
    bool quit = false;        // the window was closed
    bool back = false;        // Esc or a phone's back key: the game decides (it quits when idle)
    bool screenshot = false;  // F12
    bool resized = false;
    // The window's last focus change in these events: false when it lost focus or was
    // minimised, true when it came back.
    std::optional<bool> focused;
};

class Backend {
public:
    virtual ~Backend() = default;

    virtual BackendKind kind() const = 0;
    // False for the headless back end, whose Draw does nothing.
    virtual bool draws() const = 0;
    // The frame's size in pixels.
    virtual int width() const = 0;
    virtual int height() const = 0;
    Vec2 size() const { return {static_cast<float>(width()), static_cast<float>(height())}; }
    // Offscreen: the frame's new size. Window: asks the window to take it.
    virtual void Resize(int width, int height) = 0;

    // Mouse, touches (finger ids and phases), keys, resizes and focus changes go into `input`;
    // the screen size follows the frame. Losing focus lets go of everything held.
    virtual BackendEvents PumpEvents(Input& input) = 0;

    virtual void Draw(const gfx::DrawList& list) = 0;
    // Shows the drawn frame (the window swaps; the others do nothing).
    virtual void Present() = 0;
    // The last drawn frame; false when nothing has been drawn.
    virtual bool Capture(gfx::Image& out) = 0;

    virtual void SetTitle(const std::string& title) = 0;
    virtual const RenderStats& stats() const = 0;
};

// Null with `error` saying why (no display, no GL ES 3 context, ...).
std::unique_ptr<Backend> OpenBackend(const BackendConfig& config, std::string& error);

// ---- sound

// Plays an AudioOutput's mixer on the sound device and reopens the device, with the same
// configuration, when the output restarts. The output must outlive the device.
class AudioDevice {
public:
    // Null with `error` saying why (no sound device, no driver).
    static std::unique_ptr<AudioDevice> Open(AudioOutput& output, std::string& error);
    ~AudioDevice();
    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;

    bool isOpen() const { return deviceId_ != 0; }
    // The device's real settings (SDL converts from the mixer's when they differ).
    int sampleRate() const { return obtainedRate_; }
    int channels() const { return obtainedChannels_; }
    int opens() const { return opens_; }

private:
    explicit AudioDevice(AudioOutput& output);
    bool OpenDevice(const AudioConfig& config, std::string& error);
    void CloseDevice();

    AudioOutput& output_;
    uint32_t deviceId_ = 0;
    int obtainedRate_ = 0;
    int obtainedChannels_ = 0;
    int opens_ = 0;
};

// ---- the scene seam

// A component that puts its own draws into the frame (the render test scene does; the
// collector calls every active, enabled one).
class DrawSource {
public:
    virtual ~DrawSource() = default;
    virtual void AddDraws(gfx::DrawList& list, Vec2 screenSize) = 0;
};

// Fills `list` (its draws emptied first) from the engine's current scene for a frame of
// `screenSize` pixels: the main camera, mesh renderers, particle systems, canvases, and every
// DrawSource. Layers hand over their dirty rectangles here, so call it only for frames that
// are drawn.
void BuildDrawList(Engine& engine, Vec2 screenSize, gfx::DrawList& list);

}  // namespace sudsy
