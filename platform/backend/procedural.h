#pragma once
// Textures the renderer makes for itself: the detail that gives layers their look, and the
// UI's icons as distance fields. CPU only, deterministic.
#include <cstdint>
#include <vector>

#include "platform/backend/backend.h"

namespace sudsy::backend {

// The renderer's internals speak the draw list's vocabulary.
using namespace sudsy::gfx;

// One byte per pixel, row 0 first.
struct GrayImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;
    uint8_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// A square tile that repeats without seams: red is fine dirt grain, green foam bubbles (bright
// rims, a highlight), blue running streaks; alpha is 255.
Image MakeDetailTexture(int size, uint32_t seed);

// Every UiIcon as a signed distance field: 128 at the edge, above inside, falling by
// 128 / kIconRange per texel outward.
inline constexpr int kIconCell = 96;
inline constexpr float kIconRange = 10;
struct IconAtlas {
    GrayImage image;
    int columns = 0;
    // The icon's cell in UV (u0, v0, u1, v1), v0 at the cell's bottom row.
    Vec4 Uv(UiIcon icon) const;
};
IconAtlas MakeIconAtlas();

// The signed distance (negative inside) of an icon's shape at p, in the icon's own unit
// square [-1, 1]^2 (y up).
float IconDistance(UiIcon icon, Vec2 p);

}  // namespace sudsy::backend
