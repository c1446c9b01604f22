/*
 * Declares one back end class that serves both a window and an offscreen frame, told apart by the
 * kind fixed at construction. Objects come from Open alone, which hands one out only when fully
 * started, so the drawing methods can rely on the window, context and renderer being there.
 */
#pragma once
// The SDL back ends: a window, or an offscreen frame through SDL's offscreen video driver.
#include <SDL2/SDL.h>

#include <memory>
#include <string>

#include "platform/backend/backend.h"
#include "platform/backend/gl_renderer.h"

namespace sudsy::backend {

class SdlBackend final : public Backend {
public:
    static std::unique_ptr<Backend> Open(const BackendConfig& config, std::string& error);
    ~SdlBackend() override;

    BackendKind kind() const override { return kind_; }
    bool draws() const override { return true; }
    int width() const override { return width_; }
    int height() const override { return height_; }
    void Resize(int width, int height) override;
    BackendEvents PumpEvents(Input& input) override;
    void Draw(const DrawList& list) override;
    void Present() override;
    bool Capture(Image& out) override;
    void SetTitle(const std::string& title) override;
    // Needs the renderer, which exists from the end of Start until destruction.
    const RenderStats& stats() const override { return renderer_->stats(); }

private:
    explicit SdlBackend(BackendKind kind) : kind_(kind) {}
    bool Start(const BackendConfig& config, std::string& error);
    void QueryDrawableSize();
    Vec2 MousePixels(int x, int y) const;
    void HandleEvent(const SDL_Event& e, Input& input, BackendEvents& out);

    BackendKind kind_;
    // True once this object holds its own count on SDL's video system.
    bool videoStarted_ = false;
    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
    std::unique_ptr<GlRenderer> renderer_;
    // The size drawn at, in pixels; a window's size in SDL units can be smaller.
    int width_ = 0, height_ = 0;
};

}  // namespace sudsy::backend
