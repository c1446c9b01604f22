// The ads package's screens, drawn above everything else in the frame.
#include "platform/ads/overlay.h"
#include "platform/backend/scene_collect.h"

namespace sudsy::scene_collect {

namespace {

using Shape = ads::OverlayElement::Shape;

// Text is the one shape that changes the kind of draw; the others keep the default kind and only
// choose a sprite.
gfx::UiDraw ToDraw(const ads::OverlayElement& e) {
    gfx::UiDraw d;
    d.name = e.name;
    d.inPixels = true;
    d.center = e.center();
    // The element gives two corners where the draw wants a centre and a size: from (10, 20) to
    // (110, 60) the size is (100, 40).
    d.size = e.max - e.min;
    d.color = e.color;
    switch (e.shape) {
        case Shape::Rect:
            d.sprite.shape = gfx::SpriteShape::Rect;
            break;
        case Shape::RoundedRect:
            d.sprite.shape = gfx::SpriteShape::RoundedRect;
            d.sprite.cornerRadius = e.cornerPixels;
            break;
        case Shape::Circle:
            d.sprite.shape = gfx::SpriteShape::Circle;
            break;
        case Shape::Cross:
            d.sprite.shape = gfx::SpriteShape::Icon;
            d.sprite.icon = gfx::UiIcon::Cross;
            break;
        case Shape::Text:
            d.kind = gfx::UiDraw::Kind::Text;
            d.text.text = e.text;
            d.text.fontSize = e.fontPixels;
            d.text.wrap = e.wrap;
            break;
    }
    // A partly filled element, at 0.4 say, is drawn to that share of its width. A full one keeps
    // the draw's default fill.
    if (e.fill < 1) {
        d.fill.method = gfx::FillMethod::Horizontal;
        d.fill.amount = e.fill;
    }
    return d;
}

}  // namespace

// Adds nothing when no mediation is installed. Elements go to the end of the list in layout order,
// after whatever it already holds.
void CollectAdOverlay(Vec2 screenSize, gfx::DrawList& list) {
    const ads::Mediation* ads = ads::Mediation::Installed();
    if (ads == nullptr) return;
    const ads::Overlay overlay = ads->overlay();
    for (const ads::OverlayElement& e : ads::LayOutOverlay(overlay, screenSize)) {
        if (e.fill <= 0) continue;
        list.ui.push_back(ToDraw(e));
    }
}

}  // namespace sudsy::scene_collect
