#pragma once
// A read-only look at what a layer still holds: the texels a counter would call left over,
// grouped into connected patches on the object's surface.
//
//     LeftoverPatchFinder finder;                  // keeps its buffers from search to search
//     LeftoverQuery q{.channel = Channel::Alpha, .thresholdByte = ThresholdByte(0.5f)};
//     for (const LeftoverPatch& p : finder.Find(layer, q)) ...   // largest first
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
    // The result lives until the next Find.
    const std::vector<LeftoverPatch>& Find(const PaintLayer& layer, const LeftoverQuery& query);

    // Heap bytes the buffers hold.
    size_t memoryBytes() const;

private:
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
    void JoinAcrossSeams(float reach);

    std::vector<uint8_t> state_;    // per texel: 0 no surface, 1 clean, 2 left over
    std::vector<uint32_t> parent_;  // per texel: union-find, then the patch id
    std::vector<uint32_t> seamParent_;
    std::vector<EdgeTexel> edges_;
    std::vector<Sums> sums_;
    std::vector<uint32_t> patchOfRoot_;
    std::vector<LeftoverPatch> patches_;
};

}  // namespace sudsy
