#include "platform/paint/layer_content.h"

#include <algorithm>
#include <cmath>

namespace sudsy::paint_internal {
namespace {

uint32_t Hash(int x, int y, int z, uint32_t seed) {
    uint32_t h = static_cast<uint32_t>(x) * 0x8DA6B343u ^ static_cast<uint32_t>(y) * 0xD8163841u ^
                 static_cast<uint32_t>(z) * 0xCB1AB31Fu ^ seed * 0x165667B1u;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    h *= 0x297A2D39u;
    return h ^ (h >> 15);
}

float Lattice(int x, int y, int z, uint32_t seed) {
    return static_cast<float>(Hash(x, y, z, seed) >> 8) * (1.0f / 16777215.0f);
}

float Smooth(float t) {
    return t * t * (3 - 2 * t);
}

float SmoothStep(float lo, float hi, float v) {
    return Smooth(std::clamp((v - lo) / (hi - lo), 0.0f, 1.0f));
}

float ValueNoise(Vec3 p, uint32_t seed) {
    const Vec3 f = glm::floor(p);
    const int x = static_cast<int>(f.x), y = static_cast<int>(f.y), z = static_cast<int>(f.z);
    const Vec3 t(Smooth(p.x - f.x), Smooth(p.y - f.y), Smooth(p.z - f.z));
    float plane[2];
    for (int dz = 0; dz < 2; ++dz) {
        const float a = glm::mix(Lattice(x, y, z + dz, seed), Lattice(x + 1, y, z + dz, seed), t.x);
        const float b =
            glm::mix(Lattice(x, y + 1, z + dz, seed), Lattice(x + 1, y + 1, z + dz, seed), t.x);
        plane[dz] = glm::mix(a, b, t.y);
    }
    return glm::mix(plane[0], plane[1], t.z);
}

// A pattern's share of the surface from its noise value: coverage 0 keeps nothing, 1 everything.
float Density(float noise, float coverage) {
    constexpr float kSoft = 0.12f;
    const float lo = (1 - std::clamp(coverage, 0.0f, 1.0f)) * (1 + kSoft) - kSoft;
    return SmoothStep(lo, lo + kSoft, noise);
}

Color Shade(const Color& c, float brightness, float alpha) {
    return {c.r * brightness, c.g * brightness, c.b * brightness, c.a * alpha};
}

// `u` is the object-space position scaled so the object's largest extent spans init.scale.
Color PatternAt(const LayerInit& init, Vec3 u) {
    const uint32_t seed = init.seed;
    switch (init.pattern) {
        case PatternKind::Solid:
            return init.color;
        case PatternKind::Grime: {
            const float density = Density(Fbm(u, seed), init.coverage);
            const float tint = ValueNoise(u * 2.7f + 17.0f, seed + 1);
            return Shade(init.color, 0.75f + 0.5f * tint, density * (0.85f + 0.15f * tint));
        }
        case PatternKind::Foam: {
            const float density = Density(Fbm(u * 0.7f, seed), init.coverage);
            const float bubbles = SmoothStep(0.5f, 0.8f, ValueNoise(u * 5.0f, seed + 2));
            return Shade(init.color, 0.88f + 0.12f * bubbles, density * (0.8f + 0.2f * bubbles));
        }
        case PatternKind::Liquid: {
            const Vec3 streak(u.x * 2.5f, u.y * 0.3f, u.z * 2.5f);
            const float density = Density(Fbm(streak, seed), init.coverage);
            const float sheen = ValueNoise(Vec3(u.x * 4, u.y * 1.5f, u.z * 4), seed + 3);
            return Shade(init.color, 0.85f + 0.3f * sheen, density * (0.7f + 0.3f * sheen));
        }
    }
    return init.color;
}

bool InsideMask(const LayerMask& mask, Vec2 uv, Vec3 u01) {
    bool inside = true;
    switch (mask.shape) {
        case MaskShape::None:
            return true;
        case MaskShape::UvRect: {
            const Vec2 d = glm::abs(uv - mask.center);
            inside = d.x <= mask.halfSize.x && d.y <= mask.halfSize.y;
            break;
        }
        case MaskShape::UvEllipse: {
            const Vec2 d = (uv - mask.center) / glm::max(mask.halfSize, Vec2(1e-6f));
            inside = glm::dot(d, d) <= 1;
            break;
        }
        case MaskShape::Noise:
            inside = Density(Fbm(u01 * mask.scale, mask.seed), mask.coverage) >= 0.5f;
            break;
    }
    return inside != mask.invert;
}

}  // namespace

float Fbm(Vec3 p, uint32_t seed) {
    float sum = 0, amplitude = 0.5f, norm = 0;
    for (int octave = 0; octave < 4; ++octave) {
        sum += amplitude * ValueNoise(p, seed + static_cast<uint32_t>(octave) * 101u);
        norm += amplitude;
        p = p * 2.03f + Vec3(5.1f, 1.7f, 9.3f);
        amplitude *= 0.5f;
    }
    return sum / norm;
}

void FillContent(std::vector<Rgba8>& texels, const SurfaceTable& table, const LayerInit& init) {
    std::fill(texels.begin(), texels.end(), PackRgba8(init.color));
    if (init.pattern == PatternKind::Solid && init.mask.shape == MaskShape::None) return;
    const Vec3 extent = Vec3(table.dims) * table.cellSize;
    const float longest = std::max(extent.x, std::max(extent.y, extent.z));
    const float toUnit = longest > 0 ? 1 / longest : 0;
    const Rgba8 outside = PackRgba8(init.outside);
    const Rgba8 solid = PackRgba8(init.color);
    const Vec2 texelSize(1.0f / table.width, 1.0f / table.height);
    // Noise lattices are whole numbers: scales stay where their coordinates fit an int.
    const float scale = std::isfinite(init.scale) ? std::clamp(init.scale, 0.0f, 1e4f) : 1.0f;
    LayerMask mask = init.mask;
    mask.scale = std::isfinite(mask.scale) ? std::clamp(mask.scale, 0.0f, 1e4f) : 1.0f;
    ForEachTexel(table, [&](int x, int y, Vec3 p) {
        const size_t index = static_cast<size_t>(y) * table.width + x;
        const Vec3 u01 = (p - table.origin) * toUnit;
        if (init.mask.shape != MaskShape::None) {
            const Vec2 uv((static_cast<float>(x) + 0.5f) * texelSize.x,
                          (static_cast<float>(y) + 0.5f) * texelSize.y);
            if (!InsideMask(mask, uv, u01)) {
                texels[index] = outside;
                return;
            }
        }
        texels[index] =
            init.pattern == PatternKind::Solid ? solid : PackRgba8(PatternAt(init, u01 * scale));
    });
}

}  // namespace sudsy::paint_internal
