/*
 * Sets a layer up and answers questions about it from two shared parts: the surface table, which
 * says which texels lie on the mesh and where, and the texture, which holds their values. Building
 * and Refill write the whole texture and mark it all dirty; Stroke, in paint_stroke.cpp, changes
 * the same texels and hands the same count slots to its kernel. WatchThreshold must come before
 * liveCounts, which takes the slot index it returns.
 */
#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "platform/paint/count_kernel.h"
#include "platform/paint/layer_content.h"
#include "platform/paint/paint.h"
#include "platform/paint/surface_table.h"

namespace sudsy {

using paint_internal::SurfaceTable;

// For 0.5, 127 / 255 is about 0.498 and 128 / 255 about 0.502, so the result is 128. Zero or less
// gives 0, which every texel meets; NaN fails every comparison and gives 256.
int ThresholdByte(float threshold) {
    for (int v = 0; v < 256; ++v) {
        if (static_cast<double>(v) / 255.0 >= static_cast<double>(threshold)) return v;
    }
    return 256;
}

float BrushAmount(const Brush& brush, float dt) {
    const float amount =
        brush.unit == StrengthUnit::PerSecond ? brush.strength * dt : brush.strength;
    // A non-finite product becomes 0, which Stroke turns away before it touches a texel.
    return std::isfinite(amount) ? std::clamp(amount, 0.0f, 1.0f) : 0.0f;
}

PaintLayer::PaintLayer(const Mesh& mesh, const LayerSettings& settings)
    : PaintLayer(mesh, settings, std::vector<Rgba8>{}) {}

// A layer's texture is as large as its owner map and filled over it, so one buffer serves both
// and a load touches fresh memory once.
PaintLayer::PaintLayer(const Mesh& mesh, const LayerSettings& settings,
                       std::vector<Rgba8>&& scratch)
    : table_(std::make_unique<SurfaceTable>(
          paint_internal::BuildSurfaceTable(mesh, settings.width, settings.height, scratch))),
      texture_(settings.width, settings.height, std::move(scratch)),
      enabled_(settings.enabled) {
    paint_internal::FillContent(texture_.mutableTexels(), *table_, settings.init);
    texture_.MarkAllDirty();
    // A stroke takes one range per row of cells it reaches, and counters may watch up to
    // kMaxCountThresholds thresholds: sized now, so painting and counting never allocate.
    strokeRanges_.reserve(static_cast<size_t>(table_->dims.y) * table_->dims.z);
    slots_.reserve(kMaxCountThresholds);
}

// Defined here because the header only forward-declares SurfaceTable, and unique_ptr needs the
// complete type to delete it.
PaintLayer::~PaintLayer() = default;

uint32_t PaintLayer::surfaceTexelCount() const {
    return table_->count();
}

void PaintLayer::Refill(const LayerInit& init) {
    paint_internal::FillContent(texture_.mutableTexels(), *table_, init);
    texture_.MarkAllDirty();
    // The fill bypasses the counting done during strokes, so each slot is counted afresh.
    for (paint_internal::CountSlot& slot : slots_) slot.counts = FullRecountByte(slot.threshold);
}

int PaintLayer::WatchThreshold(float threshold) {
    // Slots are matched by byte, not by float: 0.5 and 0.501 both become 128 and share one.
    const int byte = ThresholdByte(threshold);
    for (size_t i = 0; i < slots_.size(); ++i) {
        if (slots_[i].threshold == byte) return static_cast<int>(i);
    }
    if (slots_.size() >= kMaxCountThresholds) {
        throw std::invalid_argument("paint layer: more than " +
                                    std::to_string(kMaxCountThresholds) +
                                    " different coverage thresholds on one layer");
    }
    slots_.push_back({byte, FullRecountByte(byte)});
    return static_cast<int>(slots_.size()) - 1;
}

ChannelCounts PaintLayer::FullRecount(float threshold) const {
    return FullRecountByte(ThresholdByte(threshold));
}

ChannelCounts PaintLayer::FullRecountByte(int threshold) const {
    ChannelCounts counts;
    const Rgba8* texels = texture_.texels().data();
    for (const paint_internal::Span& span : table_->spans) {
        paint_internal::CountAtOrAbove(texels + span.start, span.length, threshold, counts.texels);
    }
    return counts;
}

bool PaintLayer::IsSurfaceTexel(int x, int y) const {
    if (x < 0 || y < 0 || x >= texture_.width() || y >= texture_.height()) return false;
    const uint32_t index = static_cast<uint32_t>(y) * texture_.width() + x;
    const auto& spans = table_->spans;
    // Finds the first span starting past the index; the one before it is the only candidate. This
    // needs spans sorted by start and not overlapping. With a span at 10 of length 5 and the next
    // at 40, index 12 is inside and 20 falls in the gap.
    auto after = std::upper_bound(spans.begin(), spans.end(), index,
                                  [](uint32_t i, const auto& s) { return i < s.start; });
    if (after == spans.begin()) return false;
    --after;
    return index < after->start + after->length;
}

void PaintLayer::ForEachSurfaceTexelImpl(void (*fn)(void*, int, int, Vec3), void* ctx) const {
    paint_internal::ForEachTexel(*table_, [&](int x, int y, Vec3 p) { fn(ctx, x, y, p); });
}

uint32_t PaintLayer::ForEachSurfaceTexelFromImpl(uint32_t firstPiece, uint32_t texelBudget,
                                                 void (*fn)(void*, int, int, Vec3),
                                                 void* ctx) const {
    const paint_internal::RunColumns& runs = table_->runs;
    uint32_t piece = firstPiece, done = 0;
    // The budget is tested between pieces, never inside one, so a call can overshoot: with pieces
    // of 60 texels and a budget of 100 it visits two, 120 texels. A budget of 0 visits nothing and
    // returns firstPiece.
    for (; piece < runs.size() && done < texelBudget; ++piece) {
        for (int i = 0; i < runs.length(piece); ++i)
            fn(ctx, runs.x(piece) + i, runs.y(piece), runs.Position(piece, i));
        done += static_cast<uint32_t>(runs.length(piece));
    }
    return piece;
}

uint32_t PaintLayer::surfacePieceCount() const {
    return static_cast<uint32_t>(table_->runs.size());
}

size_t PaintLayer::memoryBytes() const {
    return texture_.texels().capacity() * sizeof(Rgba8) + table_->memoryBytes() +
           slots_.capacity() * sizeof(paint_internal::CountSlot) +
           strokeRanges_.capacity() * sizeof(paint_internal::RunRange);
}

}  // namespace sudsy
