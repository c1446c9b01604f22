#pragma once
// A reference for the stroke kernel, kept only to be measured beside it: the plain way to paint,
// one texel at a time over per-texel object-space positions in a grid, a falloff table, exact
// counts from each texel's bytes before and after. A stamp under the identity transform only.
#include <vector>

#include "platform/paint/paint.h"

namespace sudsy::bench {

class ReferenceBrush {
public:
    ReferenceBrush(const PaintLayer& layer, float cellSize);

    // Returns the texels within reach; `texels` is the layer's texture, counted at 0.5.
    uint32_t Stamp(std::vector<Rgba8>& texels, const Brush& brush, Vec3 at, float amount);

private:
    struct Texel {
        Vec3 position;
        uint32_t index;
    };
    std::vector<Texel> texels_;        // sorted by cell
    std::vector<uint32_t> cellStart_;  // cells + 1 offsets into texels_
    Vec3 origin_{0};
    float cellSize_;
    glm::ivec3 dims_{1};
    std::array<uint32_t, 4> counts_{};
    uint8_t falloff_[256];
};

}  // namespace sudsy::bench
