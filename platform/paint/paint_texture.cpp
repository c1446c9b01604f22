/*
 * Packs colours into texels and keeps one rectangle around the texels changed since the last
 * upload. MarkDirty grows that rectangle and TakeDirtyRect hands it over and empties it, so each
 * change is reported to one taker only.
 */
#include <algorithm>
#include <bit>
#include <cmath>
#include <stdexcept>
#include <string>

#include "platform/paint/paint.h"

namespace sudsy {

// Texels are handed to GL as bytes r, g, b, a; the packing puts red in the low byte.
static_assert(std::endian::native == std::endian::little, "RGBA8 packing assumes little-endian");

namespace {
// NaN and both infinities become 0; 0.5 gives 127.5, which rounds up to 128.
uint32_t ToByte(float v) {
    return static_cast<uint32_t>(
        std::lround(std::clamp(std::isfinite(v) ? v : 0.0f, 0.0f, 1.0f) * 255.0f));
}
}  // namespace

Rgba8 PackRgba8(const Color& c) {
    return ToByte(c.r) | ToByte(c.g) << 8 | ToByte(c.b) << 16 | ToByte(c.a) << 24;
}

// Grown from nothing, every texel starts at 0.
PaintTexture::PaintTexture(int width, int height) : PaintTexture(width, height, {}) {}

PaintTexture::PaintTexture(int width, int height, std::vector<Rgba8>&& storage)
    : width_(width), height_(height), texels_(std::move(storage)) {
    // Checked before the resize, so a negative size never reaches the cast to size_t.
    if (width < 1 || height < 1 || width > kMaxLayerSize || height > kMaxLayerSize) {
        throw std::invalid_argument("paint texture size " + std::to_string(width) + " x " +
                                    std::to_string(height) + " is outside 1 to " +
                                    std::to_string(kMaxLayerSize));
    }
    texels_.resize(static_cast<size_t>(width) * height);
}

TexelRect PaintTexture::TakeDirtyRect() {
    const TexelRect taken = dirty_;
    dirty_ = {};
    return taken;
}

void PaintTexture::MarkDirty(const TexelRect& rect) {
    const int x0 = std::max(rect.x, 0), y0 = std::max(rect.y, 0);
    const int x1 = std::min(rect.x + rect.width, width_);
    const int y1 = std::min(rect.y + rect.height, height_);
    if (x1 <= x0 || y1 <= y0) return;
    // An empty rectangle is replaced, not merged, or its origin at 0, 0 would stretch the result
    // to the corner.
    if (dirty_.empty()) {
        dirty_ = {x0, y0, x1 - x0, y1 - y0};
        return;
    }
    // The far edges are taken before x and y move, since they derive from the old origin.
    const int dx1 = std::max(dirty_.x + dirty_.width, x1);
    const int dy1 = std::max(dirty_.y + dirty_.height, y1);
    dirty_.x = std::min(dirty_.x, x0);
    dirty_.y = std::min(dirty_.y, y0);
    dirty_.width = dx1 - dirty_.x;
    dirty_.height = dy1 - dirty_.y;
}

}  // namespace sudsy
