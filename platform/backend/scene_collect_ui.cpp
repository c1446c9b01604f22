// The canvases as the UI module lays them out, turned into the draw list's quads.
#include <cmath>

#include "platform/backend/scene_collect.h"
#include "platform/input/input.h"
#include "platform/ui/ui.h"

namespace sudsy::scene_collect {
namespace {

// Multiplies channel by channel, alpha included, so a white tint leaves a colour as it is and a
// half-transparent one halves its alpha.
Color Times(Color a, Color b) {
    return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

// Matching is exact and case-sensitive; a name outside the list, the empty one included, falls
// through to Play.
gfx::UiIcon IconNamed(const std::string& name) {
    if (name == "check") return gfx::UiIcon::Check;
    if (name == "cross") return gfx::UiIcon::Cross;
    if (name == "plus") return gfx::UiIcon::Plus;
    if (name == "arrow") return gfx::UiIcon::ArrowRight;
    if (name == "hand") return gfx::UiIcon::Hand;
    if (name == "lock") return gfx::UiIcon::Lock;
    if (name == "drop") return gfx::UiIcon::Drop;
    return gfx::UiIcon::Play;
}

// Relies on the numeric order of TextAlign: three values to a row, rows from the top, left to
// right within a row. Dividing by three gives the row and the remainder the column, so 5 is middle
// (3 to 5) and right (5 % 3 is 2). Reordering the enum would silently move labels.
void Align(TextAlign a, gfx::TextStyle& t) {
    const int i = static_cast<int>(a);
    t.valign = i < 3   ? gfx::TextVAlign::Top
               : i < 6 ? gfx::TextVAlign::Middle
                       : gfx::TextVAlign::Bottom;
    t.align = i % 3 == 0   ? gfx::TextAlign::Left
              : i % 3 == 1 ? gfx::TextAlign::Center
                           : gfx::TextAlign::Right;
}

// Reads d.size, so the caller must have measured the quad first. It overwrites d.color with the
// item's tint times the sprite's own colour.
void Style(const Sprite& s, const UiDrawItem& item, gfx::UiDraw& d) {
    gfx::SpriteStyle& out = d.sprite;
    d.color = Times(item.color, s.color);
    const float shorter = std::min(d.size.x, d.size.y);
    // The sprite's outline is in its own pixels; on screen it scales with the picture.
    const float pixel = s.size.y > 0 ? d.size.y / s.size.y : 1;
    // A sprite 64 pixels tall drawn 128 tall gives a pixel of 2, so an outline of 3 becomes 6 on
    // screen. A sprite without a height keeps its outline unscaled.
    out.outline = s.outline * pixel;
    out.outlineColor = Times(item.color, s.secondColor);
    switch (s.shape) {
        case SpriteShape::Rect:
            out.shape = gfx::SpriteShape::Rect;
            break;
        case SpriteShape::RoundedRect:
            out.shape = gfx::SpriteShape::RoundedRect;
            // The sprite's radius is a fraction of the shorter side: 0.25 on a 200 by 80 quad
            // rounds by 20 pixels.
            out.cornerRadius = s.cornerRadius * shorter;
            break;
        case SpriteShape::Circle:
            out.shape = gfx::SpriteShape::Circle;
            break;
        case SpriteShape::Star:
            out.shape = gfx::SpriteShape::Star;
            out.points = s.points;
            out.innerRatio = s.innerRadius;
            break;
        case SpriteShape::Coin:
            out.shape = gfx::SpriteShape::Coin;
            out.outline = 0;
            break;
        case SpriteShape::Diamond:
            out.shape = gfx::SpriteShape::Diamond;
            break;
        case SpriteShape::Icon:
            out.shape = gfx::SpriteShape::Icon;
            out.icon = IconNamed(s.icon);
            out.outline = 0;
            break;
        case SpriteShape::Gradient:
            // NOTE: gradients run bottom to top; a left-to-right one is drawn bottom to top too.
            out.shape = gfx::SpriteShape::Rect;
            out.gradient = true;
            // Replaces the colour set at the start: for a gradient d.color is the top end and
            // gradientBottom the lower one, both tinted by the item.
            d.color = Times(item.color, s.secondColor);
            out.gradientBottom = Times(item.color, s.color);
            out.outline = 0;
            break;
    }
}

}  // namespace

void CollectCanvases(Engine& engine, Vec2 screenSize, gfx::DrawList& list) {
    const Vec2 game = Input::Current().screenSize();
    // Before the input has a size, a scale of 1 avoids dividing by zero. A 1600 by 900 picture of
    // an 800 by 450 game gets (2, 2).
    const Vec2 scale = game.x > 0 && game.y > 0 ? screenSize / game : Vec2(1);
    for (const UiDrawItem& item : CollectUiDrawList(engine)) {
        gfx::UiDraw d;
        d.inPixels = true;
        d.name = item.object ? item.object->name : "";
        Vec2 corners[4];
        for (int i = 0; i < 4; ++i) corners[i] = item.corners[i] * scale;
        // Corner 0 is shared by both edges: corner 1 ends the width and corner 3 the height, with
        // corner 2 opposite. The edge lengths give the size whatever the rotation, and the width
        // edge's angle gives the rotation.
        const Vec2 across = corners[1] - corners[0], up = corners[3] - corners[0];
        d.center = (corners[0] + corners[2]) * 0.5f;
        d.size = {glm::length(across), glm::length(up)};
        d.rotation = glm::degrees(std::atan2(across.y, across.x));
        d.color = item.color;
        if (item.kind == UiDrawItem::Kind::Text) {
            d.kind = gfx::UiDraw::Kind::Text;
            d.text.text = item.text;
            d.text.fontSize = item.fontPixels * scale.y;
            d.text.bold = item.bold;
            d.text.wrap = true;
            Align(item.alignment, d.text);
            list.ui.push_back(std::move(d));
            continue;
        }
        if (item.sprite) {
            Style(*item.sprite, item, d);
            if (item.preserveAspect && item.sprite->size.x > 0 && item.sprite->size.y > 0 &&
                d.size.y > 0) {
                const float want = item.sprite->size.x / item.sprite->size.y;
                // The quad shrinks about its centre and does not grow. With a 200 by 100 sprite
                // want is 2; a 100 by 100 quad has ratio 1, so its height drops to 50.
                if (d.size.x / d.size.y > want)
                    d.size.x = d.size.y * want;
                else
                    d.size.y = d.size.x / want;
            }
        }
        if (item.imageType == ImageType::Filled && item.fillAmount < 1) {
            // The UI works the filled part out (every fill method and origin); its triangles'
            // UVs run across the picture's rect, which is what the quad covers.
            for (const UiVertex& v : ImageGeometry(item)) d.cover.push_back(v.uv);
            // No triangles means nothing is filled. An empty cover is also what a whole picture
            // carries, so the item must be dropped here rather than pushed.
            if (d.cover.empty()) continue;
        }
        list.ui.push_back(std::move(d));
    }
}

}  // namespace sudsy::scene_collect
