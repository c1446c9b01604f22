#pragma once
// The game's layer over the ads and haptics packages: the ad orchestration (AdsHandler), the
// banner-hiding, banner-inset and claim-video components, the cross-promotion picture, and the
// haptics wrapper (VibrationManager).
#include "ads/ads_handler.h"
#include "ads/banner_inset.h"
#include "ads/local_ads_shuffler.h"
#include "ads/remove_banner_on_awake.h"
#include "ads/vibration_manager.h"

namespace sudsy {

class TypeRegistry;

// Adds the layer's component types for the scene files.
void RegisterAdsLayerTypes(TypeRegistry& registry);

}  // namespace sudsy
