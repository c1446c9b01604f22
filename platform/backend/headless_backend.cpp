/*
 * Chooses the back end from the configured kind: a headless one made here, or the SDL one, whose
 * Open fills in the error. The headless one just keeps a size and passes it to the input.
 */
#include "platform/backend/sdl_backend.h"

namespace sudsy {

using namespace gfx;
namespace {

// No window and no device: events come from scripts, and nothing is drawn.
class HeadlessBackend final : public Backend {
public:
    explicit HeadlessBackend(const BackendConfig& c)
        : width_(std::max(1, c.width)), height_(std::max(1, c.height)) {}
    BackendKind kind() const override { return BackendKind::Headless; }
    bool draws() const override { return false; }
    int width() const override { return width_; }
    int height() const override { return height_; }
    void Resize(int width, int height) override {
        // A size that is not positive is ignored, which keeps both sides at 1 or more, as the
        // constructor's clamp does.
        if (width <= 0 || height <= 0) return;
        width_ = width;
        height_ = height;
    }
    BackendEvents PumpEvents(Input& input) override {
        // A Resize reaches the input here, at the next pump, not at once.
        input.SetScreenSize(size());
        return {};
    }
    void Draw(const DrawList&) override {}
    void Present() override {}
    bool Capture(Image&) override { return false; }
    void SetTitle(const std::string&) override {}
    const RenderStats& stats() const override { return stats_; }

private:
    int width_, height_;
    RenderStats stats_;
};

}  // namespace

std::unique_ptr<Backend> OpenBackend(const BackendConfig& config, std::string& error) {
    if (config.kind == BackendKind::Headless) return std::make_unique<HeadlessBackend>(config);
    return backend::SdlBackend::Open(config, error);
}

}  // namespace sudsy
