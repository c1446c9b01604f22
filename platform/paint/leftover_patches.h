#pragma once
// A read-only look at what a layer still holds: the texels a counter would call left over,
// grouped into connected patches on the object's surface.
//
//     LeftoverPatchFinder finder;                  // keeps its buffers from search to search
//     LeftoverQuery q{.channel = Channel::Alpha, .thresholdByte = ThresholdByte(0.5f)};
//     for (const LeftoverPatch& p : finder.Find(layer, q)) ...   // largest first
//
// or spread over frames, with the same result:
//
//     finder.Start(layer, q);                      // once
//     if (finder.Continue(kTexelsPerFrame)) use(finder.patches());   // each frame until true
//
// Texels join their eight neighbours in texture space. Across a UV seam, two patches join where
// texels on their chart edges lie within a texel and a half of each other on the object: the
// mesh joins the charts there (a seam's border texels sit on the shared edge). Pieces of the
// surface that are that close without sharing an edge join too.
#include <cstdint>
#include <vector>

#include "platform/paint/paint.h"

namespace sudsy {

// What counts as left over: texels whose channel is at or above the threshold byte (dirt still
// on, for a counter that falls as the player cleans), or below it (a coat not yet laid on, for
// one that rises).
struct LeftoverQuery {
    Channel channel = Channel::Alpha;
    int thresholdByte = 128;  // ThresholdByte of the counter's threshold
    bool atOrAbove = true;
};

// A search's slice for one frame: on a 1024 x 1024 layer about 1 ms here (leftover_bench), so
// a stalled player's search never makes a frame late.
inline constexpr uint32_t kLeftoverSearchSlice = 65536;

struct LeftoverPatch {
    uint32_t texels = 0;
    Vec3 centroid{0};  // object space: the mean of its texels' positions
    Vec3 center{0};    // object space: its texel nearest the centroid, so on the surface
    // Object space: the radius of a disc of the same spread, sqrt(2 * mean squared distance
    // from the centroid); at least half a texel.
    float radius = 0;
};

class LeftoverPatchFinder {
public:
    // The layer's leftover patches, largest first (ties: the first in texture order first).
    // The result lives until the next search starts.
    const std::vector<LeftoverPatch>& Find(const PaintLayer& layer, const LeftoverQuery& query);

    // Begins a search to be done a slice at a time; a search under way is dropped. The layer
    // must outlive the search; its texels are read in the first slices, so a change made while
    // the search runs may or may not be seen.
    void Start(const PaintLayer& layer, const LeftoverQuery& query);
    // Goes on with the search for about `budget` texels' worth of work (at least one step);
    // true once it is done, when patches() holds what Find would have returned.
    bool Continue(uint32_t budget);
    void Cancel();
    bool running() const { return stage_ != Stage::Idle && stage_ != Stage::Done; }
    bool done() const { return stage_ == Stage::Done; }
    const std::vector<LeftoverPatch>& patches() const { return patches_; }

    // Heap bytes the buffers hold.
    size_t memoryBytes() const;

private:
    enum class Stage { Idle, Classify, Join, Label, Sum, Seams, Merge, Emit, Nearest, Done };
    struct EdgeTexel {
        uint64_t cell;
        uint32_t patch;
        Vec3 position;
    };
    struct Sums {
        uint32_t texels = 0;
        double x = 0, y = 0, z = 0, squares = 0;
        float nearest = 0;
    };
    uint32_t Root(uint32_t i);
    uint32_t SeamRoot(uint32_t i);
    // Each returns the work it did, in texels' worth.
    uint32_t Classify(uint32_t budget);
    uint32_t Join(uint32_t budget);
    uint32_t Label(uint32_t budget);
    uint32_t Sum(uint32_t budget);
    uint32_t Seams(uint32_t budget);
    uint32_t Merge(uint32_t budget);
    uint32_t Emit(uint32_t budget);
    uint32_t Nearest(uint32_t budget);
    void PrepareSeams();
    void Finish();

    const PaintLayer* layer_ = nullptr;
    LeftoverQuery query_;
    Stage stage_ = Stage::Idle;
    uint32_t cursor_ = 0;  // where the stage goes on: a piece, a row, a texel, an edge or a patch
    int width_ = 0, height_ = 0;
    // The mean step between neighbours in a row: the texel's size on the object.
    double stepSum_ = 0;
    uint32_t steps_ = 0;
    int lastX_ = -2, lastY_ = -1;
    Vec3 last_{0};
    float step_ = 0;
    float reach_ = 0;
    uint32_t count_ = 0;  // patches in texture space

    std::vector<uint8_t> state_;    // per texel: 0 no surface, 1 clean, 2 left over
    std::vector<uint32_t> parent_;  // per texel: union-find, then the patch id
    std::vector<uint32_t> seamParent_;
    std::vector<EdgeTexel> edges_;
    std::vector<Sums> sums_;
    std::vector<uint32_t> patchOfRoot_;
    std::vector<LeftoverPatch> patches_;
};

}  // namespace sudsy
