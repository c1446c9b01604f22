/*
 * Each frame works out how far the children should stand raised and moves them by the difference
 * from the lift already applied. The banner's height in screen pixels is divided by the canvas
 * scale, so 150 pixels at scale 1.5 make 100 units. Without a canvas, with no bottom banner or
 * with a card up, the target is zero, which undoes the lift.
 */
#include "ads/banner_inset.h"

#include "platform/ads/overlay.h"
#include "platform/input/input.h"
#include "platform/ui/ui.h"

namespace sudsy {

const TypeInfo& BannerInset::Type() {
    static const TypeInfo t = TypeBuilder<BannerInset>("BannerInset").Build();
    return t;
}

void BannerInset::Update() {
    const Canvas* canvas = object().GetComponent<Canvas>();
    const ads::Overlay overlay = ads::Mediation::Current().overlay();
    float units = 0;
    if (canvas != nullptr && overlay.banner == ads::BannerPosition::Bottom && !overlay.cardUp()) {
        const float pixels = ads::BannerPixels(overlay, Input::Current().screenSize());
        const float scale = canvas->ScaleFactor();
        units = scale > 0 ? pixels / scale : 0;
    }
    Lift(units);
}

void BannerInset::OnDisable() {
    Lift(0);
}

// By the change only, so a tween or a script that moves a child keeps its own part.
void BannerInset::Lift(float units) {
    const float by = units - applied_;
    if (by == 0) return;
    applied_ = units;
    for (Transform* child : transform().children()) {
        auto* rect = child->object().GetComponent<RectTransform>();
        // Children anchored to the top or stretched vertically are left alone.
        if (rect == nullptr || rect->anchorMin.y != 0 || rect->anchorMax.y != 0) continue;
        rect->SetAnchoredY(rect->anchoredPosition().y + by);
    }
}

}  // namespace sudsy
