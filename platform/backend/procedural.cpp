/*
 * Computes two images on the CPU: a seamless detail tile and an atlas of the icons as distance
 * fields. The tile scatters seeded bubbles into a height buffer, then packs that with two noise
 * patterns into the colour channels. The atlas samples IconDistance at each texel of a cell and
 * maps the distance to a byte. Both depend only on their inputs and constants, so the same seed
 * gives the same tile.
 */
#include "platform/backend/procedural.h"

#include <stb_perlin.h>

#include <algorithm>
#include <cmath>

#include "platform/core/random.h"

namespace sudsy::backend {
namespace {

// Octaves of the library's tiling noise, each at a power-of-two frequency so the sum tiles too.
float TilingNoise(float u, float v, int baseFrequency, int octaves, float stretchV, int seedZ) {
    float sum = 0;
    float amplitude = 1;
    float total = 0;
    int f = baseFrequency;
    for (int o = 0; o < octaves; ++o) {
        // Fewer cells along v make the pattern longer that way: f = 8 with stretchV = 8 gives fv =
        // 1, and the next octave 16 and 2. The floor of 1 keeps at least one cell.
        const int fv = std::max(1, static_cast<int>(static_cast<float>(f) / stretchV));
        sum += amplitude * stb_perlin_noise3(u * static_cast<float>(f), v * static_cast<float>(fv),
                                             static_cast<float>(seedZ) * 7.31f, f, fv, 0);
        total += amplitude;
        amplitude *= 0.5f;
        // The noise wraps at f and fv cells, which the library wants as powers of two no larger
        // than 256.
        f = std::min(f * 2, 256);
    }
    return sum / total;  // about -0.7 to 0.7
}

uint8_t ToByte(float v) {
    // Adding 0.5 before the cut rounds to the nearest byte: 0.5 becomes 127.5 + 0.5 = 128.
    return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
}

struct Bubble {
    float x, y, r;
};

}  // namespace

Image MakeDetailTexture(int size, uint32_t seed) {
    Image out;
    out.width = out.height = size;
    out.rgba.assign(static_cast<size_t>(size) * size * 4, 255);

    Random random;
    random.Seed(seed);
    std::vector<Bubble> bubbles;
    // One bubble for every 900 texels, so a 256 tile gets 65536 / 900 = 72, and a tile under 30
    // wide gets none.
    const int count = size * size / 900;
    for (int i = 0; i < count; ++i) {
        const float r = static_cast<float>(size) * random.Range(0.025f, 0.1f);
        // Braces evaluate left to right, so x is drawn before y and the sequence is fixed for a
        // seed.
        bubbles.push_back({random.Range(0.0f, 1.0f) * static_cast<float>(size),
                           random.Range(0.0f, 1.0f) * static_cast<float>(size), r});
    }
    // Bubbles as a height: the brightest one covering a texel wins, so clumps overlap softly.
    std::vector<float> foam(static_cast<size_t>(size) * size, 0.35f);
    for (const Bubble& b : bubbles) {
        const int x0 = static_cast<int>(std::floor(b.x - b.r)),
                  x1 = static_cast<int>(std::ceil(b.x + b.r));
        const int y0 = static_cast<int>(std::floor(b.y - b.r)),
                  y1 = static_cast<int>(std::ceil(b.y + b.r));
        for (int y = y0; y <= y1; ++y) {
            for (int x = x0; x <= x1; ++x) {
                const float dx = static_cast<float>(x) + 0.5f - b.x,
                            dy = static_cast<float>(y) + 0.5f - b.y;
                const float d = std::sqrt(dx * dx + dy * dy) / b.r;
                if (d >= 1) continue;
                // The sixth power keeps the middle flat and lifts only the rim: d = 0.5 gives
                // about 0.02, d = 0.9 about 0.53.
                const float rim = std::pow(d, 6.0f);
                // Centres the highlight at -0.35, +0.35 of the radius; it fades to nothing 1 /
                // 3.5, about 0.29 of the radius, away.
                const float hx = dx / b.r + 0.35f, hy = dy / b.r - 0.35f;
                const float highlight = std::max(0.0f, 1.0f - std::sqrt(hx * hx + hy * hy) * 3.5f);
                const float v = 0.55f + 0.35f * rim + 0.5f * highlight;
                // A bubble over the edge continues on the opposite side, which keeps the tile
                // seamless. % keeps the sign in C++, hence the added size: x = -3 in a 256 tile
                // becomes 253.
                const int wx = ((x % size) + size) % size, wy = ((y % size) + size) % size;
                float& cell = foam[static_cast<size_t>(wy) * size + wx];
                cell = std::max(cell, v);
            }
        }
    }
    const int noiseSeed = static_cast<int>(seed % 97);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(size);
            const float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(size);
            const float grain = 0.5f + 0.9f * TilingNoise(u, v, 4, 4, 1, noiseSeed);
            // The next seed samples another slice of the noise, so the streaks do not follow the
            // grain.
            const float streak = 0.5f + 1.2f * TilingNoise(u, v, 8, 2, 8, noiseSeed + 1);
            uint8_t* p = &out.rgba[(static_cast<size_t>(y) * size + x) * 4];
            p[0] = ToByte(grain);
            p[1] = ToByte(foam[static_cast<size_t>(y) * size + x]);
            p[2] = ToByte(streak);
        }
    }
    return out;
}

Vec4 IconAtlas::Uv(UiIcon icon) const {
    // Cells fill row by row. With 6 columns, icon 7 is in column 1 of row 1, and its u runs from
    // 96 / 576 to 192 / 576.
    const int i = static_cast<int>(icon);
    const int cx = i % columns, cy = i / columns;
    const float w = static_cast<float>(image.width), h = static_cast<float>(image.height);
    return {static_cast<float>(cx * kIconCell) / w, static_cast<float>(cy * kIconCell) / h,
            static_cast<float>((cx + 1) * kIconCell) / w,
            static_cast<float>((cy + 1) * kIconCell) / h};
}

IconAtlas MakeIconAtlas() {
    const int count = static_cast<int>(UiIcon::Count);
    IconAtlas atlas;
    atlas.columns = 6;
    // Rounds up so that a part-filled last row gets its space: 13 icons need (13 + 5) / 6 = 3
    // rows.
    const int rows = (count + atlas.columns - 1) / atlas.columns;
    atlas.image.width = atlas.columns * kIconCell;
    atlas.image.height = rows * kIconCell;
    atlas.image.pixels.assign(static_cast<size_t>(atlas.image.width) * atlas.image.height, 0);
    // The icon's unit square fills the cell less a margin the distance ramp fits in.
    const float half = static_cast<float>(kIconCell) * 0.5f - kIconRange - 1;
    for (int i = 0; i < count; ++i) {
        const int cx = (i % atlas.columns) * kIconCell, cy = (i / atlas.columns) * kIconCell;
        for (int y = 0; y < kIconCell; ++y) {
            for (int x = 0; x < kIconCell; ++x) {
                // Samples at texel centres, with y rising with the row, so a cell's first row is
                // the bottom of the icon.
                const Vec2 p((static_cast<float>(x) + 0.5f - kIconCell * 0.5f) / half,
                             (static_cast<float>(y) + 0.5f - kIconCell * 0.5f) / half);
                // Multiplying by half (48 - 10 - 1 = 37) turns icon units into texels. The edge
                // then gives 128, 5 texels outside gives 64, and 10 or more outside gives 0.
                const float d = IconDistance(static_cast<UiIcon>(i), p) * half;
                atlas.image.pixels[static_cast<size_t>(cy + y) * atlas.image.width + cx + x] =
                    ToByte(0.5f - d / (2 * kIconRange));
            }
        }
    }
    return atlas;
}

}  // namespace sudsy::backend
