#include "platform/paint/layer_content.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/paint/stroke_kernel.h"

namespace sudsy::paint_internal {
namespace {

// Patterns are worked out for eight texels at once. Every lane does the scalar arithmetic in the
// same order (nothing is fused), so a texel's bytes do not depend on its neighbours nor on the
// copy that ran. The helpers inline into each copy: a call from the AVX2 copy into code built
// without AVX would pass 32-byte vectors under the other calling convention.
#define SUDSY_CONTENT_INLINE inline __attribute__((always_inline))

constexpr int kLanes = 8;
using FV = float __attribute__((vector_size(4 * kLanes)));
using IV = int32_t __attribute__((vector_size(4 * kLanes)));
using UV = uint32_t __attribute__((vector_size(4 * kLanes)));

struct V3 {
    FV x, y, z;
};

SUDSY_CONTENT_INLINE V3 operator*(const V3& a, float k) {
    return {a.x * k, a.y * k, a.z * k};
}
SUDSY_CONTENT_INLINE V3 Add(const V3& a, Vec3 b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}

// std::clamp's order of tests.
SUDSY_CONTENT_INLINE FV Clamp(FV v, float lo, float hi) {
    const FV l = FV{} + lo, h = FV{} + hi;
    return v < l ? l : (h < v ? h : v);
}

// std::floor for the lattice's range of whole numbers.
SUDSY_CONTENT_INLINE IV FloorToInt(FV v) {
    IV i = __builtin_convertvector(v, IV);
    return i + (__builtin_convertvector(i, FV) > v);  // a true comparison is -1
}

// A lattice point's hash from its coordinates' products with the hash's constants; a unit step
// along an axis adds that axis's constant to its product (the products wrap alike).
constexpr uint32_t kHashX = 0x8DA6B343u, kHashY = 0xD8163841u, kHashZ = 0xCB1AB31Fu;

SUDSY_CONTENT_INLINE FV Lattice(UV hx, UV hy, UV hz, uint32_t seed) {
    UV h = hx ^ hy ^ hz ^ seed * 0x165667B1u;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    h *= 0x297A2D39u;
    h ^= h >> 15;
    return __builtin_convertvector(reinterpret_cast<IV>(h >> 8), FV) * (1.0f / 16777215.0f);
}

SUDSY_CONTENT_INLINE FV Smooth(FV t) {
    return t * t * (3 - 2 * t);
}

// As glm::mix.
SUDSY_CONTENT_INLINE FV Mix(FV a, FV b, FV t) {
    return a * (1 - t) + b * t;
}

SUDSY_CONTENT_INLINE FV SmoothStep(float lo, float hi, FV v) {
    return Smooth(Clamp((v - lo) / (hi - lo), 0.0f, 1.0f));
}

// The lattice values at a cell's eight corners, corner dx + 2 dy + 4 dz in lane dx + 2 dy + 4 dz.
SUDSY_CONTENT_INLINE FV CellCorners(uint32_t hx0, uint32_t hy0, uint32_t hz0, uint32_t seed) {
    const UV dx = {0, 1, 0, 1, 0, 1, 0, 1}, dy = {0, 0, 1, 1, 0, 0, 1, 1};
    const UV dz = {0, 0, 0, 0, 1, 1, 1, 1};
    return Lattice(hx0 + dx * kHashX, hy0 + dy * kHashY, hz0 + dz * kHashZ, seed);
}

// Lane k of v in every lane: one permute, where reading the lane out and back costs a dozen.
SUDSY_CONTENT_INLINE FV Spread(FV v, int k) {
    return __builtin_shuffle(v, IV{} + k);
}

SUDSY_CONTENT_INLINE bool AllZero(IV v) {
    uint64_t words[kLanes / 2];
    std::memcpy(words, &v, sizeof v);
    uint64_t any = 0;
    for (uint64_t w : words) any |= w;
    return any == 0;
}

SUDSY_CONTENT_INLINE FV Trilinear(const FV (&c)[8], FV tx, FV ty, FV tz) {
    FV plane[2];
    for (int dz = 0; dz < 2; ++dz) {
        const FV a = Mix(c[4 * dz], c[4 * dz + 1], tx);
        const FV b = Mix(c[4 * dz + 2], c[4 * dz + 3], tx);
        plane[dz] = Mix(a, b, ty);
    }
    return Mix(plane[0], plane[1], tz);
}

SUDSY_CONTENT_INLINE FV ValueNoise(const V3& p, uint32_t seed) {
    const IV x = FloorToInt(p.x), y = FloorToInt(p.y), z = FloorToInt(p.z);
    const FV tx = Smooth(p.x - __builtin_convertvector(x, FV));
    const FV ty = Smooth(p.y - __builtin_convertvector(y, FV));
    const FV tz = Smooth(p.z - __builtin_convertvector(z, FV));
    const UV hx0 = reinterpret_cast<UV>(x) * kHashX, hy0 = reinterpret_cast<UV>(y) * kHashY;
    const UV hz0 = reinterpret_cast<UV>(z) * kHashZ;
    FV c[8];
    // Neighbouring texels mostly share a lattice cell, or straddle an edge or two between cells:
    // then each cell's eight corners are hashed once, lanes side by side, instead of per texel.
    constexpr int kSharedCells = 3;
    IV pending = (x ^ x[0]) | (y ^ y[0]) | (z ^ z[0]);  // 0 on the lanes whose cell is done
    const FV corners = CellCorners(hx0[0], hy0[0], hz0[0], seed);
#pragma GCC unroll 8
    for (int k = 0; k < 8; ++k) c[k] = Spread(corners, k);
    for (int cell = 1; cell < kSharedCells; ++cell) {
        if (AllZero(pending)) return Trilinear(c, tx, ty, tz);
        int j = 1;
        while (pending[j] == 0) ++j;
        const IV here = ((x ^ x[j]) | (y ^ y[j]) | (z ^ z[j])) == 0;
        const FV more = CellCorners(hx0[j], hy0[j], hz0[j], seed);
#pragma GCC unroll 8
        for (int k = 0; k < 8; ++k) c[k] = here ? Spread(more, k) : c[k];
        pending &= ~here;
    }
    if (AllZero(pending)) return Trilinear(c, tx, ty, tz);
    const UV hx1 = hx0 + kHashX, hy1 = hy0 + kHashY, hz1 = hz0 + kHashZ;
#pragma GCC unroll 8
    for (int k = 0; k < 8; ++k) {
        c[k] = Lattice(k & 1 ? hx1 : hx0, k & 2 ? hy1 : hy0, k & 4 ? hz1 : hz0, seed);
    }
    return Trilinear(c, tx, ty, tz);
}

SUDSY_CONTENT_INLINE FV FbmLanes(V3 p, uint32_t seed) {
    FV sum{};
    float amplitude = 0.5f, norm = 0;
    for (int octave = 0; octave < 4; ++octave) {
        sum += amplitude * ValueNoise(p, seed + static_cast<uint32_t>(octave) * 101u);
        norm += amplitude;
        p = Add(p * 2.03f, Vec3(5.1f, 1.7f, 9.3f));
        amplitude *= 0.5f;
    }
    return sum / norm;
}

// A pattern's share of the surface from its noise value: coverage 0 keeps nothing, 1 everything.
SUDSY_CONTENT_INLINE FV Density(FV noise, float coverage) {
    constexpr float kSoft = 0.12f;
    const float lo = (1 - std::clamp(coverage, 0.0f, 1.0f)) * (1 + kSoft) - kSoft;
    return SmoothStep(lo, lo + kSoft, noise);
}

// As PackRgba8: each channel clamped to [0, 1] and rounded half away from zero.
SUDSY_CONTENT_INLINE UV ToByte(FV v) {
    v = v == v ? v : FV{};        // NaN
    v = (v - v) == 0 ? v : FV{};  // infinities
    const FV scaled = Clamp(v, 0.0f, 1.0f) * 255.0f;
    const IV whole = __builtin_convertvector(scaled, IV);
    return reinterpret_cast<UV>(whole - ((scaled - __builtin_convertvector(whole, FV)) >= 0.5f));
}

SUDSY_CONTENT_INLINE UV Pack(const Color& c, FV brightness, FV alpha) {
    return ToByte(c.r * brightness) | ToByte(c.g * brightness) << 8 |
           ToByte(c.b * brightness) << 16 | ToByte(c.a * alpha) << 24;
}

// `u` is the object-space position scaled so the object's largest extent spans init.scale.
SUDSY_CONTENT_INLINE UV PatternAt(const LayerInit& init, const V3& u) {
    const uint32_t seed = init.seed;
    switch (init.pattern) {
        case PatternKind::Solid:
            break;
        case PatternKind::Grime: {
            const FV density = Density(FbmLanes(u, seed), init.coverage);
            const FV tint = ValueNoise(Add(u * 2.7f, Vec3(17.0f)), seed + 1);
            return Pack(init.color, 0.75f + 0.5f * tint, density * (0.85f + 0.15f * tint));
        }
        case PatternKind::Foam: {
            const FV density = Density(FbmLanes(u * 0.7f, seed), init.coverage);
            const FV bubbles = SmoothStep(0.5f, 0.8f, ValueNoise(u * 5.0f, seed + 2));
            return Pack(init.color, 0.88f + 0.12f * bubbles, density * (0.8f + 0.2f * bubbles));
        }
        case PatternKind::Liquid: {
            const V3 streak{u.x * 2.5f, u.y * 0.3f, u.z * 2.5f};
            const FV density = Density(FbmLanes(streak, seed), init.coverage);
            const FV sheen = ValueNoise({u.x * 4, u.y * 1.5f, u.z * 4}, seed + 3);
            return Pack(init.color, 0.85f + 0.3f * sheen, density * (0.7f + 0.3f * sheen));
        }
    }
    return UV{} + PackRgba8(init.color);
}

// -1 on the lanes inside the mask.
SUDSY_CONTENT_INLINE IV InsideMask(const LayerMask& mask, FV uvx, FV uvy, const V3& u01) {
    IV inside = IV{} - 1;
    switch (mask.shape) {
        case MaskShape::None:
            return inside;
        case MaskShape::UvRect: {
            const FV dx = uvx - mask.center.x, dy = uvy - mask.center.y;
            const FV ax = dx < 0 ? -dx : dx, ay = dy < 0 ? -dy : dy;
            inside = (ax <= mask.halfSize.x) & (ay <= mask.halfSize.y);
            break;
        }
        case MaskShape::UvEllipse: {
            const Vec2 half = glm::max(mask.halfSize, Vec2(1e-6f));
            const FV dx = (uvx - mask.center.x) / half.x, dy = (uvy - mask.center.y) / half.y;
            inside = dx * dx + dy * dy <= 1;
            break;
        }
        case MaskShape::Noise:
            inside = Density(FbmLanes(u01 * mask.scale, mask.seed), mask.coverage) >= 0.5f;
            break;
    }
    return mask.invert ? ~inside : inside;
}

// Up to kLanes surface texels gathered from the ends of runs; a short batch repeats its first
// texel in the lanes left.
struct Batch {
    size_t index[kLanes];
    V3 u01;  // object-space positions scaled to the object's largest extent
    FV uvx, uvy;
    int filled = 0;
};

struct Content {
    const LayerInit* init;
    LayerMask mask;  // with its scale made safe
    float scale;
    UV outside;
    float toUnit;  // object space to the object's largest extent
    Vec2 texelSize;
};

SUDSY_CONTENT_INLINE UV ShadeLanes(const Content& content, const V3& u01, FV uvx, FV uvy) {
    const IV inside = InsideMask(content.mask, uvx, uvy, u01);
    const UV pattern = PatternAt(*content.init, u01 * content.scale);
    return inside != 0 ? pattern : content.outside;
}

SUDSY_CONTENT_INLINE void ShadeBatch(const Content& content, Batch& b, Rgba8* texels) {
    for (int lane = b.filled; lane < kLanes; ++lane) {
        b.index[lane] = b.index[0];
        b.u01.x[lane] = b.u01.x[0];
        b.u01.y[lane] = b.u01.y[0];
        b.u01.z[lane] = b.u01.z[0];
        b.uvx[lane] = b.uvx[0];
        b.uvy[lane] = b.uvy[0];
    }
    const UV value = ShadeLanes(content, b.u01, b.uvx, b.uvy);
    for (int lane = 0; lane < b.filled; ++lane) texels[b.index[lane]] = value[lane];
    b.filled = 0;
}

// Eight texels of one run go in at once, with the arithmetic of RunColumns::Position; the rest of
// a run one by one, so batches stay full across short runs. The whole walk sits in each copy, so
// nothing crosses a call per batch.
SUDSY_CONTENT_INLINE void ShadeRuns(const Content& content, const SurfaceTable& table, Rgba8* out) {
    const RunColumns& runs = table.runs;
    const float toUnit = content.toUnit;
    const Vec2 texelSize = content.texelSize;
    Batch batch;
    FV laneF;
    for (int lane = 0; lane < kLanes; ++lane) laneF[lane] = static_cast<float>(lane);
    for (size_t r = 0; r < runs.size(); ++r) {
        const int x0 = runs.x(r), y = runs.y(r), length = runs.length(r);
        const size_t rowStart = static_cast<size_t>(y) * table.width;
        const float uvy = (static_cast<float>(y) + 0.5f) * texelSize.y;
        int i = 0;
        for (; i + kLanes <= length; i += kLanes) {
            const FV f = laneF + static_cast<float>(i), f2 = f * f;
            V3 u01;
            u01.x =
                (runs.startX[r] + runs.stepX[r] * f + runs.bendX[r] * f2 - table.origin.x) * toUnit;
            u01.y =
                (runs.startY[r] + runs.stepY[r] * f + runs.bendY[r] * f2 - table.origin.y) * toUnit;
            u01.z =
                (runs.startZ[r] + runs.stepZ[r] * f + runs.bendZ[r] * f2 - table.origin.z) * toUnit;
            const FV uvx = (f + static_cast<float>(x0) + 0.5f) * texelSize.x;
            const UV value = ShadeLanes(content, u01, uvx, FV{} + uvy);
            std::memcpy(out + rowStart + x0 + i, &value, sizeof value);
        }
        for (; i < length; ++i) {
            const int lane = batch.filled;
            const Vec3 u = (runs.Position(r, i) - table.origin) * toUnit;
            batch.index[lane] = rowStart + x0 + i;
            batch.u01.x[lane] = u.x;
            batch.u01.y[lane] = u.y;
            batch.u01.z[lane] = u.z;
            batch.uvx[lane] = (static_cast<float>(x0 + i) + 0.5f) * texelSize.x;
            batch.uvy[lane] = uvy;
            if (++batch.filled == kLanes) ShadeBatch(content, batch, out);
        }
    }
    if (batch.filled > 0) ShadeBatch(content, batch, out);
}

#if SUDSY_HAS_AVX2_COPY
__attribute__((target("avx2"))) void ShadeRunsAvx2(const Content& content,
                                                   const SurfaceTable& table, Rgba8* texels) {
    ShadeRuns(content, table, texels);
}
#endif

void ShadeRunsBaseline(const Content& content, const SurfaceTable& table, Rgba8* texels) {
    ShadeRuns(content, table, texels);
}

}  // namespace

float Fbm(Vec3 p, uint32_t seed) {
    return FbmLanes({FV{} + p.x, FV{} + p.y, FV{} + p.z}, seed)[0];
}

void FillContent(std::vector<Rgba8>& texels, const SurfaceTable& table, const LayerInit& init) {
    std::fill(texels.begin(), texels.end(), PackRgba8(init.color));
    if (init.pattern == PatternKind::Solid && init.mask.shape == MaskShape::None) return;
    const Vec3 extent = Vec3(table.dims) * table.cellSize;
    const float longest = std::max(extent.x, std::max(extent.y, extent.z));
    Content content{&init, init.mask, 1, UV{} + PackRgba8(init.outside), 0, Vec2(0)};
    content.toUnit = longest > 0 ? 1 / longest : 0;
    content.texelSize = Vec2(1.0f / table.width, 1.0f / table.height);
    // Noise lattices are whole numbers: scales stay where their coordinates fit an int.
    content.scale = std::isfinite(init.scale) ? std::clamp(init.scale, 0.0f, 1e4f) : 1.0f;
    content.mask.scale =
        std::isfinite(init.mask.scale) ? std::clamp(init.mask.scale, 0.0f, 1e4f) : 1.0f;
    // The copy of the stroke kernel's switch.
#if SUDSY_HAS_AVX2_COPY
    if (ActiveStrokeKernel() == StrokeKernel::Avx2) {
        ShadeRunsAvx2(content, table, texels.data());
        return;
    }
#endif
    ShadeRunsBaseline(content, table, texels.data());
}

}  // namespace sudsy::paint_internal
