#pragma once
// Internal to the generators: places a mesh's UV charts in the unit square without overlap.
#include <vector>

#include "platform/core/math.h"

namespace sudsy::mesh_internal {

// Where one chart lands: local (s, t) in [0,1]^2 maps to origin + size * (s, t).
struct UvRect {
    Vec2 origin{0};
    Vec2 size{1};
    Vec2 Map(float s, float t) const { return origin + size * Vec2(s, t); }
};

// Packs charts of the given surface sizes (width, height, both > 0) at one common scale, in
// shelves, with at least `gutter` between charts and around the border, then stretches the layout
// to fill the square. A single chart fills the square inside the border.
std::vector<UvRect> PackCharts(const std::vector<Vec2>& sizes, float gutter);

}  // namespace sudsy::mesh_internal
