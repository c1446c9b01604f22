/*
 * Adds one type description per component; VibrationManager, a plain object and no component, has
 * none to add.
 */
#include "ads/ads_layer.h"
#include "platform/core/type.h"

namespace sudsy {

void RegisterAdsLayerTypes(TypeRegistry& registry) {
    registry.Add(AdsHandler::Type());
    registry.Add(RemoveBannerOnAwake::Type());
    registry.Add(BannerInset::Type());
    registry.Add(LocalAdsShuffler::Type());
    registry.Add(AdsShufflingScript::Type());
}

}  // namespace sudsy
