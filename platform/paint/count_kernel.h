#pragma once
// Internal to the paint module: counting channel values over runs of texels.
#include <array>
#include <cstdint>

#include "platform/paint/paint.h"

namespace sudsy::paint_internal {

// Adds, per channel, the number of the n texels at p whose value is at least `threshold`
// (0 to 256) to counts.
void CountAtOrAbove(const Rgba8* p, uint32_t n, int threshold, std::array<uint32_t, 4>& counts);

}  // namespace sudsy::paint_internal
