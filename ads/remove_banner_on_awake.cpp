#include "ads/remove_banner_on_awake.h"

#include "ads/ads_handler.h"

namespace sudsy {

const TypeInfo& RemoveBannerOnAwake::Type() {
    static const TypeInfo t = TypeBuilder<RemoveBannerOnAwake>("RemoveBannerOnAwake").Build();
    return t;
}

void RemoveBannerOnAwake::OnEnable() {
    AdsHandler::Instance().RemoveBanner();
}

void RemoveBannerOnAwake::OnDisable() {
    // NOTE: with no handler yet, one made now would have no banner to show; and this runs
    // while a scene unloads, when no object may be made.
    if (AdsHandler* h = AdsHandler::Existing()) h->ShowBanner();
}

}  // namespace sudsy
