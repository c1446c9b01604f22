// The stroke: a world-space capsule carried into the layer's object space, visiting only the grid
// cells within its reach.
#include <algorithm>
#include <cfloat>
#include <cmath>

#include "platform/paint/paint.h"
#include "platform/paint/stroke_kernel.h"
#include "platform/paint/surface_table.h"

namespace sudsy {
namespace {

using paint_internal::CountedSlots;
using paint_internal::RunRange;
using paint_internal::StrokeShape;
using paint_internal::SurfaceTable;

bool Finite(Vec3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

}  // namespace

StrokeResult PaintLayer::Stroke(const Mat4& objectToWorld, const Brush& brush, Vec3 fromWorld,
                                Vec3 toWorld, float amount) {
    const SurfaceTable& t = *table_;
    const ChannelMask channels = brush.channels & kAllChannels;
    if (!enabled_ || t.count() == 0 || !(amount > 0) || !(brush.radius > 0) ||
        !std::isfinite(brush.radius) || !Finite(fromWorld) || !Finite(toWorld) || channels == 0) {
        return {};
    }
    StrokeShape s;
    s.toWorld = glm::mat3(objectToWorld);
    const float det = glm::determinant(s.toWorld);
    // A collapsed object (a scale of 0 on some axis) has no surface to paint.
    if (!std::isfinite(det) || std::abs(det) < 1e-20f) return {};
    const glm::mat3 toObject = glm::inverse(s.toWorld);
    const Vec3 translation(objectToWorld[3]);
    s.start = toObject * (fromWorld - translation);
    const Vec3 end = toObject * (toWorld - translation);
    // Under a rotation and one scale (most objects) a world distance is the object-space one
    // times the scale: the runs need not be carried into world space.
    const glm::mat3 gram = glm::transpose(s.toWorld) * s.toWorld;
    const float scale2 = (gram[0][0] + gram[1][1] + gram[2][2]) / 3;
    s.objectSpace = true;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            const float off = gram[i][j] - (i == j ? scale2 : 0.0f);
            s.objectSpace = s.objectSpace && std::abs(off) <= 1e-6f * scale2;
        }
    }
    const float unit2 = s.objectSpace ? scale2 : 1.0f;  // a squared length unit, in world units
    s.sweep = s.objectSpace ? end - s.start : toWorld - fromWorld;
    const float sweep2 = glm::dot(s.sweep, s.sweep);
    s.sweep2 = sweep2;
    s.invSweep2 = sweep2 > 0 ? 1 / sweep2 : 0;
    s.radius2 = brush.radius * brush.radius / unit2;
    const float inner = std::clamp(brush.hardness, 0.0f, 1.0f) * brush.radius;
    const float inner2 = inner * inner / unit2;
    // A hard brush has no soft band: every texel inside weighs in full.
    s.invSoft2 = s.radius2 > inner2 ? 1 / (s.radius2 - inner2) : FLT_MAX;
    s.amount255 = std::min(amount, 1.0f) * 255.0f;
    s.target = brush.mode == BrushMode::Erase ? 0u : PackRgba8(brush.color);
    for (int c = 0; c < 4; ++c) {
        if (channels & (1 << c)) s.channels |= 0xFFu << (8 * c);
    }

    // The brush's object-space box: a world sphere of radius r reaches r * |row i of toObject|
    // along object axis i.
    Vec3 reach;
    for (int i = 0; i < 3; ++i) {
        reach[i] = brush.radius *
                   std::sqrt(toObject[0][i] * toObject[0][i] + toObject[1][i] * toObject[1][i] +
                             toObject[2][i] * toObject[2][i]);
    }
    // A hair wider than exact, so rounding never turns away a texel the lanes would paint.
    s.boxLo = glm::min(s.start, end) - reach * 1.0001f;
    s.boxHi = glm::max(s.start, end) + reach * 1.0001f;
    // Runs are filed under their middle's cell, so the box grows by half the longest run.
    const Vec3 lo = glm::min(s.start, end) - reach - t.runReach;
    const Vec3 hi = glm::max(s.start, end) + reach + t.runReach;
    int first[3], last[3];
    for (int i = 0; i < 3; ++i) {
        const float top = t.origin[i] + t.cellSize[i] * static_cast<float>(t.dims[i]);
        if (hi[i] < t.origin[i] || lo[i] > top) return {};
        if (t.cellSize[i] > 0) {
            // Clamped as floats first: a far or huge brush must not overflow the cast.
            const float cells = static_cast<float>(t.dims[i]);
            const float from = std::clamp((lo[i] - t.origin[i]) / t.cellSize[i], 0.0f, cells);
            const float to = std::clamp((hi[i] - t.origin[i]) / t.cellSize[i], 0.0f, cells);
            first[i] = std::min(static_cast<int>(from), t.dims[i] - 1);
            last[i] = std::min(static_cast<int>(to), t.dims[i] - 1);
        } else {
            first[i] = last[i] = 0;
        }
    }
    const bool swept = sweep2 > 0;

    CountedSlots counted;
    for (size_t i = 0; i < slots_.size(); ++i) {
        if (slots_[i].threshold <= 0 || slots_[i].threshold > 255) continue;
        counted.slot[counted.n] = static_cast<int>(i);
        counted.threshold[counted.n] = static_cast<uint8_t>(slots_[i].threshold);
        ++counted.n;
    }
    std::vector<RunRange>& ranges = strokeRanges_;
    ranges.clear();
    for (int z = first[2]; z <= last[2]; ++z) {
        for (int y = first[1]; y <= last[1]; ++y) {
            // A row of cells is one range of runs.
            const uint32_t begin = t.cellStart[t.CellIndex(first[0], y, z)];
            const uint32_t stop = t.cellStart[t.CellIndex(last[0], y, z) + 1];
            if (begin < stop) ranges.push_back({begin, stop});
        }
    }
    const paint_internal::StrokeJob job{
        &t, &s, &ranges, &counted, texture_.mutableTexels().data(), &slots_};
    const paint_internal::KernelOut out = paint_internal::PaintRuns(job, swept);
    if (out.result.changed > 0) {
        texture_.MarkDirty({out.x0, out.y0, out.x1 - out.x0 + 1, out.y1 - out.y0 + 1});
    }
    return out.result;
}

}  // namespace sudsy
