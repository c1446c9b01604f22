// The stroke: a world-space capsule carried into the layer's object space, visiting only the grid
// cells within its reach, kLanes texels at a time.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/paint/paint.h"
#include "platform/paint/surface_table.h"

namespace sudsy {
namespace {

using paint_internal::CountSlot;
using paint_internal::RunRange;
using paint_internal::SurfaceTable;

// The per-texel helpers must inline into the loop: a call per group costs more than they do.
#define SUDSY_PAINT_INLINE inline __attribute__((always_inline))

// Texels handled together. GCC/Clang vector types become the target's SIMD where it has one (in
// halves where its registers are narrower) and scalar code where not.
constexpr int kLanes = 8;
using FV = float __attribute__((vector_size(4 * kLanes)));
using IV = int32_t __attribute__((vector_size(4 * kLanes)));
using UV = uint32_t __attribute__((vector_size(4 * kLanes)));
using BV = uint8_t __attribute__((vector_size(4 * kLanes)));  // the lanes' channel bytes
using SV = int8_t __attribute__((vector_size(4 * kLanes)));

SUDSY_PAINT_INLINE bool AnyLane(IV mask) {
    uint64_t parts[kLanes / 2];
    std::memcpy(parts, &mask, sizeof parts);
    uint64_t any = 0;
    for (uint64_t part : parts) any |= part;
    return any != 0;
}

// Inlined like every helper of the loop: a call from the AVX2 clone into code built without AVX
// passes the 32-byte vector under the other calling convention and corrupts it.
template <typename V>
SUDSY_PAINT_INLINE V LaneIndices() {
    V v{};
    for (int lane = 0; lane < kLanes; ++lane) v[lane] = static_cast<decltype(v[0] + 0)>(lane);
    return v;
}

// Everything a stroke needs per texel, in world units measured from the stroke's start.
struct StrokeShape {
    glm::mat3 toWorld;    // object-space offsets to world-space offsets
    Vec3 start;           // the stroke's start in object space
    Vec3 sweep;           // world-space segment from start to end
    float invSweep2 = 0;  // 1 / |sweep|^2, 0 for a stamp
    float radius2 = 0;
    float inner2 = 0;     // squared radius painted at full weight
    float invSoft2 = 0;   // 1 / (radius2 - inner2)
    float amount255 = 0;  // amount in channel steps
    BV target{};          // the goal texel in every lane
    BV channels{};        // 0xFF on the bytes the brush moves
};

// Thresholds whose counts a stroke keeps (0 and 256 hold for all values or none and never move).
struct CountedSlots {
    int n = 0;
    int slot[kMaxCountThresholds];
    BV threshold[kMaxCountThresholds];
};

template <bool kSwept>
SUDSY_PAINT_INLINE FV Distance2(const StrokeShape& s, FV wx, FV wy, FV wz) {
    if constexpr (kSwept) {
        const FV zero{}, one = zero + 1.0f;
        FV t = (wx * s.sweep.x + wy * s.sweep.y + wz * s.sweep.z) * s.invSweep2;
        t = t < zero ? zero : t;
        t = t > one ? one : t;
        wx -= t * s.sweep.x;
        wy -= t * s.sweep.y;
        wz -= t * s.sweep.z;
    }
    return wx * wx + wy * wy + wz * wz;
}

// Channel steps per lane: the full amount inside the hard core, then a smooth fall in squared
// distance to nothing at the radius; at least one step anywhere inside, none outside.
SUDSY_PAINT_INLINE IV Steps(const StrokeShape& s, FV d2, IV inside) {
    const FV zero{}, one = zero + 1.0f;
    FV t = (s.radius2 - d2) * s.invSoft2;
    t = t > one ? one : t;
    t = t < zero ? zero : t;
    FV weight = t * t * (3.0f - 2.0f * t);
    weight = d2 <= s.inner2 ? one : weight;
    IV steps = __builtin_convertvector(weight * s.amount255 + 0.5f, IV);
    steps = steps < 1 ? IV{} + 1 : steps;
    return steps & inside;
}

// The texels of a run the brush may reach, [first, last]; false when it reaches none. Widened by
// a texel each way: the lanes' own distance test decides.
template <bool kSwept>
SUDSY_PAINT_INLINE bool Reach(const StrokeShape& s, Vec3 w0, Vec3 ws, int length, int& first,
                              int& last) {
    first = 0;
    last = length - 1;
    if (length == 1) {
        const FV d2 = Distance2<kSwept>(s, FV{} + w0.x, FV{} + w0.y, FV{} + w0.z);
        return d2[0] < s.radius2;
    }
    if constexpr (kSwept) {
        // The run's bounding sphere against the capsule.
        const Vec3 middle = w0 + ws * (0.5f * static_cast<float>(length - 1));
        const float half = std::sqrt(glm::dot(ws, ws)) * 0.5f * static_cast<float>(length - 1);
        const FV d2 = Distance2<true>(s, FV{} + middle.x, FV{} + middle.y, FV{} + middle.z);
        const float reach = std::sqrt(s.radius2) + half;
        return d2[0] < reach * reach;
    } else {
        // |w0 + i ws|^2 < r^2 is a quadratic in i.
        const float a = glm::dot(ws, ws), b = glm::dot(w0, ws), c = glm::dot(w0, w0) - s.radius2;
        if (!(a > 0)) return c < 0;
        const float disc = b * b - a * c;
        if (!(disc > 0)) return false;
        const float root = std::sqrt(disc), inverse = 1 / a;
        // Clamped to [-1, length] first, so truncating x + 1 is floor(x) + 1.
        const float limit = static_cast<float>(length);
        const float lo = std::clamp((-b - root) * inverse, -1.0f, limit);
        const float hi = std::clamp((-b + root) * inverse, -1.0f, limit);
        first = std::max(first, static_cast<int>(lo + 1.0f) - 1);
        last = std::min(last, static_cast<int>(hi + 1.0f));
        return first <= last;
    }
}

struct KernelOut {
    StrokeResult result;
    int x0 = 0xFFFF, y0 = 0xFFFF, x1 = -1, y1 = -1;
};

// Every texel of every run within reach, kLanes neighbours at a time. Locals only in the loop, so
// nothing is reloaded after each texel write.
template <bool kSwept>
SUDSY_PAINT_INLINE KernelOut PaintRuns(const SurfaceTable& t, const StrokeShape& s,
                                       const std::vector<RunRange>& ranges,
                                       const CountedSlots& counted, Rgba8* __restrict texels,
                                       std::vector<CountSlot>& slots) {
    const uint32_t width = static_cast<uint32_t>(t.width);
    const Rgba8* const texelsEnd = texels + static_cast<size_t>(width) * t.height;
    const FV laneF = LaneIndices<FV>();
    const IV laneI = LaneIndices<IV>();
    const IV none = IV{} + 0xFFFF, below = IV{} - 1;
    // The first counted threshold stays in a register; more are rare.
    const BV firstThreshold = counted.n > 0 ? counted.threshold[0] : BV{};
    SV firstDeltas{};
    SV deltas[kMaxCountThresholds] = {};
    int batches = 0;
    auto flush = [&] {
        deltas[0] = firstDeltas;
        for (int i = 0; i < counted.n; ++i) {
            ChannelCounts& counts = slots[counted.slot[i]].counts;
            for (int lane = 0; lane < 4 * kLanes; ++lane) {
                counts.texels[lane & 3] += static_cast<uint32_t>(static_cast<int>(deltas[i][lane]));
            }
            deltas[i] = SV{};
        }
        firstDeltas = SV{};
        batches = 0;
    };
    IV touched{}, changedCount{};  // minus the lanes counted
    KernelOut out;

    for (const RunRange& range : ranges) {
        for (uint32_t r = range.begin; r < range.end; ++r) {
            const paint_internal::Run& run = t.runs[r];
            const int length = run.length();
            const Vec3 w0 = s.toWorld * (run.start - s.start);
            const Vec3 ws = length > 1 ? s.toWorld * t.step[run.triangle()] : Vec3(0);
            int first, last;
            if (!Reach<kSwept>(s, w0, ws, length, first, last)) continue;
            Rgba8* const row = texels + static_cast<size_t>(run.y) * width + run.x;
            const IV lastLane = IV{} + last;
            IV lowest = none, highest = below;  // changed lanes of this run
            IV lanes = laneI + first;
            for (int i = first; i <= last; i += kLanes, lanes += kLanes) {
                const FV at = laneF + static_cast<float>(i);
                const FV d2 =
                    Distance2<kSwept>(s, w0.x + at * ws.x, w0.y + at * ws.y, w0.z + at * ws.z);
                const IV inside = (d2 < s.radius2) & (lanes <= lastLane);
                if (!AnyLane(inside)) continue;
                touched += inside;
                // Reading past the run is harmless while it stays inside the texture; writing
                // past it is not, so a short tail is written lane by lane.
                const bool whole = i + kLanes - 1 <= last;
                UV old{};
                if (whole || row + i + kLanes <= texelsEnd) {
                    std::memcpy(&old, row + i, sizeof old);
                } else {
                    for (int lane = 0; i + lane <= last; ++lane) old[lane] = row[i + lane];
                }
                // Each selected byte moves toward the target by its step, stopping on it.
                const BV v = reinterpret_cast<BV>(old);
                const UV steps = reinterpret_cast<UV>(Steps(s, d2, inside));
                const BV step =
                    reinterpret_cast<BV>(steps | steps << 8 | steps << 16 | steps << 24) &
                    s.channels;
                const auto up = v < s.target;
                const BV room = up ? s.target - v : v - s.target;
                const BV delta = step < room ? step : room;
                const BV moved = up ? v + delta : v - delta;
                const UV now = reinterpret_cast<UV>(moved);
                const IV changed = reinterpret_cast<IV>(now != old);
                if (!AnyLane(changed)) continue;
                changedCount += changed;
                if (whole) {
                    std::memcpy(row + i, &now, sizeof now);
                } else {
                    for (int lane = 0; i + lane <= last; ++lane) {
                        if (changed[lane]) row[i + lane] = now[lane];
                    }
                }
                if (counted.n > 0) {
                    const BV was = reinterpret_cast<BV>(v >= firstThreshold) & 1;
                    const BV is = reinterpret_cast<BV>(moved >= firstThreshold) & 1;
                    firstDeltas += reinterpret_cast<SV>(is - was);
                    for (int c = 1; c < counted.n; ++c) {
                        const BV th = counted.threshold[c];
                        deltas[c] += reinterpret_cast<SV>((reinterpret_cast<BV>(moved >= th) & 1) -
                                                          (reinterpret_cast<BV>(v >= th) & 1));
                    }
                    if (++batches == 127) flush();
                }
                lowest = changed & (lanes < lowest) ? lanes : lowest;
                highest = changed & (lanes > highest) ? lanes : highest;
            }
            // The run's changed texels widen the box once.
            int lo = 0xFFFF, hi = -1;
            for (int lane = 0; lane < kLanes; ++lane) {
                lo = std::min(lo, lowest[lane]);
                hi = std::max(hi, highest[lane]);
            }
            if (hi < 0) continue;
            out.x0 = std::min(out.x0, run.x + lo);
            out.x1 = std::max(out.x1, run.x + hi);
            out.y0 = std::min(out.y0, static_cast<int>(run.y));
            out.y1 = std::max(out.y1, static_cast<int>(run.y));
        }
    }
    flush();
    for (int lane = 0; lane < kLanes; ++lane) {
        out.result.touched += static_cast<uint32_t>(-touched[lane]);
        out.result.changed += static_cast<uint32_t>(-changedCount[lane]);
    }
    return out;
}

// Where the compiler can, an AVX2 copy of the loop is picked at load time on CPUs that have it.
// Neither copy fuses multiplies and adds, so both give the same texels.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define SUDSY_PAINT_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define SUDSY_PAINT_CLONES
#endif

SUDSY_PAINT_CLONES KernelOut PaintStampRuns(const SurfaceTable& t, const StrokeShape& s,
                                            const std::vector<RunRange>& ranges,
                                            const CountedSlots& counted, Rgba8* texels,
                                            std::vector<CountSlot>& slots) {
    return PaintRuns<false>(t, s, ranges, counted, texels, slots);
}

SUDSY_PAINT_CLONES KernelOut PaintSweptRuns(const SurfaceTable& t, const StrokeShape& s,
                                            const std::vector<RunRange>& ranges,
                                            const CountedSlots& counted, Rgba8* texels,
                                            std::vector<CountSlot>& slots) {
    return PaintRuns<true>(t, s, ranges, counted, texels, slots);
}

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
    s.sweep = toWorld - fromWorld;
    const float sweep2 = glm::dot(s.sweep, s.sweep);
    s.invSweep2 = sweep2 > 0 ? 1 / sweep2 : 0;
    s.radius2 = brush.radius * brush.radius;
    const float inner = std::clamp(brush.hardness, 0.0f, 1.0f) * brush.radius;
    s.inner2 = inner * inner;
    s.invSoft2 = s.radius2 > s.inner2 ? 1 / (s.radius2 - s.inner2) : 0;
    s.amount255 = std::min(amount, 1.0f) * 255.0f;
    const Rgba8 target = brush.mode == BrushMode::Erase ? 0u : PackRgba8(brush.color);
    uint32_t channelBytes = 0;
    for (int c = 0; c < 4; ++c) {
        if (channels & (1 << c)) channelBytes |= 0xFFu << (8 * c);
    }
    s.target = reinterpret_cast<BV>(UV{} + target);
    s.channels = reinterpret_cast<BV>(UV{} + channelBytes);

    // The brush's object-space box: a world sphere of radius r reaches r * |row i of toObject|
    // along object axis i.
    Vec3 reach;
    for (int i = 0; i < 3; ++i) {
        reach[i] = brush.radius *
                   std::sqrt(toObject[0][i] * toObject[0][i] + toObject[1][i] * toObject[1][i] +
                             toObject[2][i] * toObject[2][i]);
    }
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
        counted.threshold[counted.n] = BV{} + static_cast<uint8_t>(slots_[i].threshold);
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
    Rgba8* texels = texture_.mutableTexels().data();
    const KernelOut out = swept ? PaintSweptRuns(t, s, ranges, counted, texels, slots_)
                                : PaintStampRuns(t, s, ranges, counted, texels, slots_);
    if (out.result.changed > 0) {
        texture_.MarkDirty({out.x0, out.y0, out.x1 - out.x0 + 1, out.y1 - out.y0 + 1});
    }
    return out.result;
}

}  // namespace sudsy
