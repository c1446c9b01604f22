#pragma once
// Mesh painting: paintable layers, brush strokes and coverage counts.
//
// A PaintLayer is an RGBA8 texture laid over a mesh's UVs. It is built once per mesh: every texel
// whose centre a triangle covers in UV space, plus a border reaching sqrt(2) texels past each
// triangle so that filtering across seams never reads an unpaintable texel, is a "surface texel"
// and knows its object-space position. Surface texels are kept in runs along texture rows and
// bucketed in an object-space grid, so a stroke visits only the runs within its reach.
//
//     LayerSettings settings;
//     settings.width = settings.height = 512;
//     settings.init.color = {0.3f, 0.2f, 0.1f, 1};
//     PaintLayer layer(mesh, settings);
//     CoverageCounter counter(layer);              // red, green, blue, alpha at threshold 0.5
//     Brush sponge;                                // erases alpha by default
//     sponge.radius = 0.2f;
//     layer.Stroke(objectToWorld, sponge, previousTip, tip, BrushAmount(sponge, dt));
//     counter.Count();                             // end of the frame, while active
//     float left = counter.alphaRatio();           // a field read
//
// Strokes are exact under any affine object transform, non-uniform scale and shear included: the
// world-space brush is carried into object space, where a sphere becomes an ellipsoid. Charts
// need a gutter of two texels to stay apart at the layer's size.
// Texture rows run from v = 0 (row 0) to v = 1, the order in which GL uploads them.
// Everything is deterministic: the same strokes give the same texels on every run and machine.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/math.h"
#include "platform/render/mesh.h"

namespace sudsy {

enum class Channel { Red = 0, Green = 1, Blue = 2, Alpha = 3 };

// A set of channels, one bit per Channel.
using ChannelMask = uint8_t;
inline constexpr ChannelMask kRedChannel = 1, kGreenChannel = 2, kBlueChannel = 4,
                             kAlphaChannel = 8, kAllChannels = 15;

// A texel as stored: red in the low byte, so memory order is r, g, b, a.
using Rgba8 = uint32_t;
Rgba8 PackRgba8(const Color& c);
inline uint8_t ChannelOf(Rgba8 texel, Channel c) {
    return static_cast<uint8_t>(texel >> (8 * static_cast<int>(c)));
}

struct TexelRect {
    int x = 0, y = 0, width = 0, height = 0;
    bool empty() const { return width <= 0 || height <= 0; }
    bool operator==(const TexelRect&) const = default;
};

class PaintTexture {
public:
    PaintTexture(int width, int height);
    // Takes `storage` for its texels, sized to the texture; what it holds stays until written.
    PaintTexture(int width, int height, std::vector<Rgba8>&& storage);

    int width() const { return width_; }
    int height() const { return height_; }
    // width * height texels, row 0 first.
    const std::vector<Rgba8>& texels() const { return texels_; }
    Rgba8 at(int x, int y) const { return texels_[static_cast<size_t>(y) * width_ + x]; }

    // The texels changed since the last take, then none; the renderer uploads only these.
    TexelRect TakeDirtyRect();
    const TexelRect& dirtyRect() const { return dirty_; }
    void MarkDirty(const TexelRect& rect);
    void MarkAllDirty() { MarkDirty({0, 0, width_, height_}); }

    // For the layer's own writes, which keep the dirty rectangle themselves.
    std::vector<Rgba8>& mutableTexels() { return texels_; }

private:
    int width_;
    int height_;
    std::vector<Rgba8> texels_;
    TexelRect dirty_;
};

enum class PatternKind {
    Solid,   // the colour everywhere
    Grime,   // blotchy dirt
    Foam,    // clumps of bubbles
    Liquid,  // drips and streaks running down the object's y axis
};

enum class MaskShape {
    None,
    UvRect,     // inside [center - halfSize, center + halfSize] in UV
    UvEllipse,  // inside the ellipse of those half sizes around center in UV
    Noise,      // blotches over the surface covering about `coverage` of it
};

// Limits the starting content; texels outside hold LayerInit::outside.
struct LayerMask {
    MaskShape shape = MaskShape::None;
    Vec2 center{0.5f};
    Vec2 halfSize{0.25f};
    float coverage = 0.5f;  // Noise: share of the surface kept
    float scale = 4;        // Noise: blotches across the object's largest extent
    uint32_t seed = 7;
    bool invert = false;
};

// The starting content of a layer. Patterns are evaluated on the object-space surface, so they
// run on across UV seams; texels that no triangle reaches hold `color` as it is.
struct LayerInit {
    PatternKind pattern = PatternKind::Solid;
    Color color{1, 1, 1, 1};  // patterns: the colour at full strength; color.a is the peak alpha
    float coverage = 0.8f;    // patterns: roughly the share of the surface they cover, 0 to 1
    float scale = 6;          // patterns: features across the object's largest extent
    uint32_t seed = 1;
    LayerMask mask;
    Color outside{0, 0, 0, 0};  // where the mask leaves the pattern out
};

struct LayerSettings {
    int width = 512;  // texels, 1 to kMaxLayerSize
    int height = 512;
    LayerInit init;
    bool enabled = true;
};

inline constexpr int kMaxLayerSize = 8192;
// Different coverage thresholds one layer can count at once.
inline constexpr int kMaxCountThresholds = 8;

enum class BrushMode {
    Erase,  // the brush's channels go toward 0 (dirt comes off)
    LayOn,  // the brush's channels go toward its colour (foam, cleaner liquid)
};

enum class StrengthUnit { PerStamp, PerSecond };

struct Brush {
    float radius = 0.1f;    // world units
    float hardness = 0.5f;  // share of the radius painted at full weight; then a smooth fall to 0
    float strength = 1;     // channel change (0 to 1) at full weight, per stamp or per second
    StrengthUnit unit = StrengthUnit::PerStamp;
    BrushMode mode = BrushMode::Erase;
    ChannelMask channels = kAlphaChannel;
    Color color{1, 1, 1, 1};  // LayOn: the target
};

// The amount one stroke of this frame applies: strength, times dt for a per-second brush.
float BrushAmount(const Brush& brush, float dt);

struct StrokeResult {
    uint32_t touched = 0;  // surface texels within the brush's reach
    uint32_t changed = 0;  // of those, texels whose value changed
};

// Texels per channel at or above one threshold.
struct ChannelCounts {
    std::array<uint32_t, 4> texels{};
    uint32_t operator[](Channel c) const { return texels[static_cast<int>(c)]; }
    bool operator==(const ChannelCounts&) const = default;
};

// The smallest 8-bit channel value v with v / 255 >= threshold (256 when none is).
int ThresholdByte(float threshold);

namespace paint_internal {
struct SurfaceTable;
struct RunRange;
// Counts kept for one threshold byte.
struct CountSlot {
    int threshold = 128;
    ChannelCounts counts;
};
}  // namespace paint_internal

class PaintLayer {
public:
    // Throws std::invalid_argument naming the mesh and what is wrong (size out of range, UVs
    // missing, an index out of range, a non-finite position).
    PaintLayer(const Mesh& mesh, const LayerSettings& settings);
    ~PaintLayer();
    PaintLayer(const PaintLayer&) = delete;
    PaintLayer& operator=(const PaintLayer&) = delete;

    // A layer that is off is not painted; its texture and counts stay as they are.
    bool enabled() const { return enabled_; }
    void SetEnabled(bool on) { enabled_ = on; }

    const PaintTexture& texture() const { return texture_; }
    TexelRect TakeDirtyRect() { return texture_.TakeDirtyRect(); }
    uint32_t surfaceTexelCount() const;

    // Paints a capsule swept from `fromWorld` to `toWorld` (a sphere when they are equal), each
    // texel once with the weight of its distance to the segment, so a fast move leaves no gaps.
    // `amount` is usually BrushAmount(brush, dt). Does nothing while the layer is off.
    StrokeResult Stroke(const Mat4& objectToWorld, const Brush& brush, Vec3 fromWorld, Vec3 toWorld,
                        float amount);
    StrokeResult Stamp(const Mat4& objectToWorld, const Brush& brush, Vec3 atWorld, float amount) {
        return Stroke(objectToWorld, brush, atWorld, atWorld, amount);
    }

    // Rewrites every texel from `init`, as at build; counts follow.
    void Refill(const LayerInit& init);

    // A slot of counts kept exactly as texels change, for one threshold (slots are shared by
    // equal thresholds and live as long as the layer). Throws std::invalid_argument past
    // kMaxCountThresholds different thresholds.
    int WatchThreshold(float threshold);
    const ChannelCounts& liveCounts(int slot) const { return slots_[slot].counts; }
    // Counts every surface texel from scratch (for verification; agrees with liveCounts).
    ChannelCounts FullRecount(float threshold) const;

    // Surface texels with their object-space positions as stored (quantised to the grid).
    template <typename Fn>  // Fn(int x, int y, Vec3 objectPosition)
    void ForEachSurfaceTexel(Fn&& fn) const;
    // The same texels in the same order, a slice at a time, for work spread over frames: visits
    // the pieces (runs of a row's neighbouring texels) from `firstPiece` on until at least
    // `texelBudget` texels are done, and returns the piece to go on from, surfacePieceCount()
    // once all are done.
    template <typename Fn>  // Fn(int x, int y, Vec3 objectPosition)
    uint32_t ForEachSurfaceTexelFrom(uint32_t firstPiece, uint32_t texelBudget, Fn&& fn) const;
    uint32_t surfacePieceCount() const;
    bool IsSurfaceTexel(int x, int y) const;

    // Heap bytes held: texture, texel table, grid and spans.
    size_t memoryBytes() const;

private:
    void ForEachSurfaceTexelImpl(void (*fn)(void*, int, int, Vec3), void* ctx) const;
    uint32_t ForEachSurfaceTexelFromImpl(uint32_t firstPiece, uint32_t texelBudget,
                                         void (*fn)(void*, int, int, Vec3), void* ctx) const;
    ChannelCounts FullRecountByte(int threshold) const;
    // `scratch` holds the texels' owners while the table is built, then becomes the texture.
    PaintLayer(const Mesh& mesh, const LayerSettings& settings, std::vector<Rgba8>&& scratch);

    std::unique_ptr<paint_internal::SurfaceTable> table_;  // first: it validates the settings
    PaintTexture texture_;
    std::vector<paint_internal::CountSlot> slots_;
    std::vector<paint_internal::RunRange>
        strokeRanges_;  // Stroke's scratch: painting allocates nothing
    bool enabled_ = true;
};

template <typename Fn>
void PaintLayer::ForEachSurfaceTexel(Fn&& fn) const {
    ForEachSurfaceTexelImpl(
        [](void* ctx, int x, int y, Vec3 p) { (*static_cast<Fn*>(ctx))(x, y, p); }, &fn);
}

template <typename Fn>
uint32_t PaintLayer::ForEachSurfaceTexelFrom(uint32_t firstPiece, uint32_t texelBudget,
                                             Fn&& fn) const {
    return ForEachSurfaceTexelFromImpl(
        firstPiece, texelBudget,
        [](void* ctx, int x, int y, Vec3 p) { (*static_cast<Fn*>(ctx))(x, y, p); }, &fn);
}

// Reads a layer's coverage: for each channel, the share (0 to 1) of its surface texels at or
// above the threshold, and their number. Every reading is 0 until the first Count(); the owner
// calls Count() at the end of each frame in which the counter is active, so an inactive counter
// keeps its last values. Reads are field reads. The layer must outlive the counter.
class CoverageCounter {
public:
    explicit CoverageCounter(PaintLayer& layer, float threshold = 0.5f);

    // Takes the layer's current counts (kept incrementally by the layer; nothing is recounted).
    void Count();
    bool hasCounted() const { return counted_; }

    float ratio(Channel c) const { return ratios_[static_cast<int>(c)]; }
    uint32_t count(Channel c) const { return counts_[c]; }
    float redRatio() const { return ratio(Channel::Red); }
    float greenRatio() const { return ratio(Channel::Green); }
    float blueRatio() const { return ratio(Channel::Blue); }
    float alphaRatio() const { return ratio(Channel::Alpha); }
    uint32_t alphaCount() const { return count(Channel::Alpha); }
    float threshold() const { return threshold_; }
    PaintLayer& layer() const { return *layer_; }

private:
    PaintLayer* layer_;
    float threshold_;
    int slot_;
    bool counted_ = false;
    ChannelCounts counts_;
    std::array<float, 4> ratios_{};
};

}  // namespace sudsy
