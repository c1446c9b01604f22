#include "platform/paint/layer_content.h"

#include <algorithm>
#include <cmath>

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

SUDSY_CONTENT_INLINE FV ValueNoise(const V3& p, uint32_t seed) {
    const IV x = FloorToInt(p.x), y = FloorToInt(p.y), z = FloorToInt(p.z);
    const FV tx = Smooth(p.x - __builtin_convertvector(x, FV));
    const FV ty = Smooth(p.y - __builtin_convertvector(y, FV));
    const FV tz = Smooth(p.z - __builtin_convertvector(z, FV));
    const UV hx0 = reinterpret_cast<UV>(x) * kHashX, hx1 = hx0 + kHashX;
    const UV hy0 = reinterpret_cast<UV>(y) * kHashY, hy1 = hy0 + kHashY;
    const UV hz[2] = {reinterpret_cast<UV>(z) * kHashZ, reinterpret_cast<UV>(z) * kHashZ + kHashZ};
    FV plane[2];
    for (int dz = 0; dz < 2; ++dz) {
        const FV a = Mix(Lattice(hx0, hy0, hz[dz], seed), Lattice(hx1, hy0, hz[dz], seed), tx);
        const FV b = Mix(Lattice(hx0, hy1, hz[dz], seed), Lattice(hx1, hy1, hz[dz], seed), tx);
        plane[dz] = Mix(a, b, ty);
    }
    return Mix(plane[0], plane[1], tz);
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

// Up to kLanes surface texels; a short batch repeats its first texel in the lanes left.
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
};

SUDSY_CONTENT_INLINE void ShadeLanes(const Content& content, Batch& b, Rgba8* texels) {
    for (int lane = b.filled; lane < kLanes; ++lane) {
        b.index[lane] = b.index[0];
        b.u01.x[lane] = b.u01.x[0];
        b.u01.y[lane] = b.u01.y[0];
        b.u01.z[lane] = b.u01.z[0];
        b.uvx[lane] = b.uvx[0];
        b.uvy[lane] = b.uvy[0];
    }
    const IV inside = InsideMask(content.mask, b.uvx, b.uvy, b.u01);
    const UV pattern = PatternAt(*content.init, b.u01 * content.scale);
    const UV value = inside != 0 ? pattern : content.outside;
    for (int lane = 0; lane < b.filled; ++lane) texels[b.index[lane]] = value[lane];
    b.filled = 0;
}

#if SUDSY_HAS_AVX2_COPY
__attribute__((target("avx2"))) void ShadeBatchAvx2(const Content& content, Batch& b,
                                                    Rgba8* texels) {
    ShadeLanes(content, b, texels);
}
#endif

void ShadeBatchBaseline(const Content& content, Batch& b, Rgba8* texels) {
    ShadeLanes(content, b, texels);
}

// The copy of the stroke kernel's switch.
using ShadeBatchFn = void (*)(const Content&, Batch&, Rgba8*);
ShadeBatchFn ShadeBatchInUse() {
#if SUDSY_HAS_AVX2_COPY
    if (ActiveStrokeKernel() == StrokeKernel::Avx2) return ShadeBatchAvx2;
#endif
    return ShadeBatchBaseline;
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
    const float toUnit = longest > 0 ? 1 / longest : 0;
    const Vec2 texelSize(1.0f / table.width, 1.0f / table.height);
    Content content{&init, init.mask, 1, UV{} + PackRgba8(init.outside)};
    // Noise lattices are whole numbers: scales stay where their coordinates fit an int.
    content.scale = std::isfinite(init.scale) ? std::clamp(init.scale, 0.0f, 1e4f) : 1.0f;
    content.mask.scale =
        std::isfinite(init.mask.scale) ? std::clamp(init.mask.scale, 0.0f, 1e4f) : 1.0f;
    Batch batch;
    Rgba8* out = texels.data();
    const ShadeBatchFn ShadeBatch = ShadeBatchInUse();
    // Eight texels of one run go in at once, with the arithmetic of RunColumns::Position; the
    // rest of a run one by one, so batches stay full across short runs.
    const RunColumns& runs = table.runs;
    FV laneF;
    for (int lane = 0; lane < kLanes; ++lane) laneF[lane] = static_cast<float>(lane);
    for (size_t r = 0; r < runs.size(); ++r) {
        const int x0 = runs.x(r), y = runs.y(r), length = runs.length(r);
        const size_t rowStart = static_cast<size_t>(y) * table.width;
        const float uvy = (static_cast<float>(y) + 0.5f) * texelSize.y;
        int i = 0;
        for (; batch.filled == 0 && i + kLanes <= length; i += kLanes) {
            const FV f = laneF + static_cast<float>(i), f2 = f * f;
            batch.u01.x =
                (runs.startX[r] + runs.stepX[r] * f + runs.bendX[r] * f2 - table.origin.x) * toUnit;
            batch.u01.y =
                (runs.startY[r] + runs.stepY[r] * f + runs.bendY[r] * f2 - table.origin.y) * toUnit;
            batch.u01.z =
                (runs.startZ[r] + runs.stepZ[r] * f + runs.bendZ[r] * f2 - table.origin.z) * toUnit;
            batch.uvx = (f + static_cast<float>(x0) + 0.5f) * texelSize.x;
            batch.uvy = FV{} + uvy;
            for (int lane = 0; lane < kLanes; ++lane) batch.index[lane] = rowStart + x0 + i + lane;
            batch.filled = kLanes;
            ShadeBatch(content, batch, out);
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

}  // namespace sudsy::paint_internal
