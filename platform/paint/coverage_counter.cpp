/*
 * Reads a layer's live per-channel counts for one threshold, watched from construction on, and
 * divides them by the surface texel count; a layer without surface gives ratios of 0.
 */
#include "platform/paint/paint.h"

namespace sudsy {

CoverageCounter::CoverageCounter(PaintLayer& layer, float threshold)
    : layer_(&layer), threshold_(threshold), slot_(layer.WatchThreshold(threshold)) {}

void CoverageCounter::Count() {
    counts_ = layer_->liveCounts(slot_);
    const uint32_t surface = layer_->surfaceTexelCount();
    for (int c = 0; c < 4; ++c) {
        ratios_[c] = surface > 0
                         ? static_cast<float>(static_cast<double>(counts_.texels[c]) / surface)
                         : 0.0f;
    }
    counted_ = true;
}

}  // namespace sudsy
