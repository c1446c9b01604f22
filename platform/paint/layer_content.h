#pragma once
// Internal to the paint module: a layer's starting content.
#include <vector>

#include "platform/paint/paint.h"
#include "platform/paint/surface_table.h"

namespace sudsy::paint_internal {

// Writes every texel from `init`: patterns and masks on the surface texels, `init.color` on the
// rest. Depends only on the table and `init`, so it is the same on every run.
void FillContent(std::vector<Rgba8>& texels, const SurfaceTable& table, const LayerInit& init);

// Smooth 3D value noise in [0, 1]; four octaves summed and rescaled.
float Fbm(Vec3 p, uint32_t seed);

}  // namespace sudsy::paint_internal
