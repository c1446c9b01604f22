/*
 * Sorts a layer's surface texels into a uniform grid once, in the constructor, so that a stamp
 * visits just the cells around the brush and changes the caller's texture bytes in place. The
 * constructor settles texels_, cellStart_, origin_ and dims_, and Stamp only reads them. Stamp
 * refills falloff_ on entry, while counts_ carries over from one stamp to the next as a running
 * change.
 */
#include "bench/paint/reference_brush.h"

#include <algorithm>
#include <cmath>

namespace sudsy::bench {

ReferenceBrush::ReferenceBrush(const PaintLayer& layer, float cellSize) : cellSize_(cellSize) {
    Vec3 lo(1e30f), hi(-1e30f);
    layer.ForEachSurfaceTexel([&](int, int, Vec3 p) {
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    });
    origin_ = lo;
    dims_ = glm::ivec3((hi - lo) / cellSize) + 1;
    auto cellOf = [&](Vec3 p) {
        const glm::ivec3 c =
            glm::clamp(glm::ivec3((p - origin_) / cellSize_), glm::ivec3(0), dims_ - 1);
        // x runs fastest, so cells next to each other along x are also neighbours in texels_, and
        // Stamp can scan a row of them as one range.
        return (c.z * dims_.y + c.y) * dims_.x + c.x;
    };
    std::vector<std::pair<int, Texel>> keyed;
    const int width = layer.texture().width();
    layer.ForEachSurfaceTexel([&](int x, int y, Vec3 p) {
        keyed.push_back({cellOf(p), {p, static_cast<uint32_t>(y * width + x)}});
    });
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    cellStart_.assign(static_cast<size_t>(dims_.x) * dims_.y * dims_.z + 1, 0);
    for (const auto& [cell, texel] : keyed) {
        ++cellStart_[cell + 1];
        texels_.push_back(texel);
    }
    // Turns counts into offsets: cells holding 2, 0 and 3 texels go from {0, 2, 0, 3} to {0, 2, 2,
    // 5}, so cell 1 is the empty range 2 to 2.
    for (size_t c = 1; c < cellStart_.size(); ++c) cellStart_[c] += cellStart_[c - 1];
}

uint32_t ReferenceBrush::Stamp(std::vector<Rgba8>& texels, const Brush& brush, Vec3 at,
                               float amount) {
    const float r2 = brush.radius * brush.radius;
    const float inner = brush.hardness * brush.radius;
    for (int i = 0; i < 256; ++i) {
        const float d2 = r2 * (static_cast<float>(i) + 0.5f) / 256;
        const float t = std::clamp((r2 - d2) / (r2 - inner * inner), 0.0f, 1.0f);
        const float w = d2 <= inner * inner ? 1 : t * t * (3 - 2 * t);
        // At least 1, so a texel at the faint rim still moves towards its goal.
        falloff_[i] = static_cast<uint8_t>(std::max(1.0f, w * amount * 255 + 0.5f));
    }
    const Rgba8 target = brush.mode == BrushMode::Erase ? 0u : PackRgba8(brush.color);
    // Clamping keeps the cell indices inside the grid. A brush beyond it lands on border cells,
    // whose texels the distance test then rejects.
    const glm::ivec3 first =
        glm::clamp(glm::ivec3((at - brush.radius - origin_) / cellSize_), glm::ivec3(0), dims_ - 1);
    const glm::ivec3 last =
        glm::clamp(glm::ivec3((at + brush.radius - origin_) / cellSize_), glm::ivec3(0), dims_ - 1);
    uint32_t touched = 0;
    for (int z = first.z; z <= last.z; ++z) {
        for (int y = first.y; y <= last.y; ++y) {
            const int row = (z * dims_.y + y) * dims_.x;
            for (uint32_t k = cellStart_[row + first.x]; k < cellStart_[row + last.x + 1]; ++k) {
                const Vec3 d = texels_[k].position - at;
                const float d2 = glm::dot(d, d);
                if (d2 >= r2) continue;
                ++touched;
                const int step = falloff_[static_cast<int>(d2 * (256 / r2))];
                const Rgba8 old = texels[texels_[k].index];
                Rgba8 now = 0;
                for (int c = 0; c < 4; ++c) {
                    int v = (old >> (8 * c)) & 255;
                    if (brush.channels & (1 << c)) {
                        const int goal = (target >> (8 * c)) & 255;
                        v = v < goal ? std::min(v + step, goal) : std::max(v - step, goal);
                    }
                    // Counts crossings of 128 only: 120 to 140 adds 1, 140 to 120 takes 1 away,
                    // 140 to 200 adds 0.
                    counts_[c] += (v >= 128) - (((old >> (8 * c)) & 255) >= 128);
                    now |= static_cast<Rgba8>(v) << (8 * c);
                }
                texels[texels_[k].index] = now;
            }
        }
    }
    return touched;
}

}  // namespace sudsy::bench
