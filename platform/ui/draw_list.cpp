// What a renderer draws: the visible graphics back to front, and the triangles of an image.
#include <algorithm>
#include <cmath>
#include <map>

#include "platform/ui/ui_layout.h"

namespace sudsy {

using ui_detail::UiNode;

namespace {

// Alpha is multiplied too: a half transparent graphic under a half transparent tint ends at 0.25.
Color Times(Color a, Color b) {
    return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

}  // namespace

// Goes over the nodes twice: the first pass gathers the tints of all buttons, the second makes the
// items. One pass would not do, as a button can come after the graphic it tints. Items keep the
// node order, and within an object the order of its components.
std::vector<UiDrawItem> CollectUiDrawList(Engine& engine) {
    std::vector<UiNode> nodes;
    ui_detail::ForEachNode(engine, [&](const UiNode& n) { nodes.push_back(n); });

    // A button tints its target graphic, which may sit on another object.
    std::map<const Graphic*, Color> tints;
    // emplace keeps the first entry, so when two buttons share a graphic, the earlier one in node
    // order sets the tint. A button whose component is disabled tints nothing, while one that is
    // merely not interactable gives its disabled colour.
    for (const UiNode& n : nodes)
        for (const Button* b : n.object->GetComponents<Button>())
            if (b->enabled())
                if (const Graphic* g = b->graphic()) tints.emplace(g, b->tint());

    std::vector<UiDrawItem> out;
    for (const UiNode& n : nodes) {
        for (const auto& c : n.object->components()) {
            const auto* g = dynamic_cast<const Graphic*>(c.get());
            if (g == nullptr || !g->alive() || !g->enabled()) continue;
            const auto tint = tints.find(g);
            const Color color = tint != tints.end() ? Times(g->color, tint->second) : g->color;
            // Tested after tinting, so a tint with alpha 0 hides the graphic as well. Written as a
            // negation so that a NaN alpha is dropped too.
            if (!(color.a > 0)) continue;

            UiDrawItem item;
            item.object = n.object;
            item.canvasSortOrder = n.canvas->sortOrder;
            item.toScreen = n.toScreen;
            item.rect = n.rect;
            item.corners = ui_detail::Corners(n);
            item.color = color;
            if (const auto* image = dynamic_cast<const Image*>(g)) {
                item.kind = UiDrawItem::Kind::Image;
                item.sprite = image->sprite;
                item.imageType = image->imageType;
                item.fillMethod = image->fillMethod;
                item.fillOrigin = image->fillOrigin;
                item.fillClockwise = image->fillClockwise;
                item.fillAmount = image->fillAmount();
                item.preserveAspect = image->preserveAspect;
            } else if (const auto* text = dynamic_cast<const Text*>(g)) {
                item.kind = UiDrawItem::Kind::Text;
                item.text = text->text;
                // The length of the matrix's second column is the on-screen scale of the vertical
                // axis: font size 20 at scale 1.5 gives 30 pixels, whatever the rotation.
                item.fontPixels =
                    static_cast<float>(text->fontSize) * glm::length(Vec2(n.toScreen[1]));
                item.alignment = text->alignment;
                item.bold = text->bold;
            } else {
                // A graphic that is neither image nor text has no item kind and is left out.
                continue;
            }
            out.push_back(std::move(item));
        }
    }
    return out;
}

// ---------------------------------------------------------------------------------------------
// Image triangles

namespace {

using Polygon = std::vector<Vec2>;

// Keeps the part of a convex polygon on the inner side of one edge of the box [-1, 1]^2.
Polygon ClipSide(const Polygon& in, int axis, float sign) {
    // Walks the edges in order, the last one wrapping to the first point. It keeps each inner
    // point and adds one where an edge crosses the side, so winding and convexity are preserved.
    Polygon out;
    // With sign 1 this keeps coordinates up to 1, with sign -1 those from -1 upwards.
    const auto inside = [&](Vec2 p) { return p[axis] * sign <= 1.0f; };
    for (size_t i = 0; i < in.size(); ++i) {
        const Vec2 a = in[i], b = in[(i + 1) % in.size()];
        if (inside(a)) out.push_back(a);
        if (inside(a) != inside(b)) {
            // The share of the way from a to b at which the side is met: from 0 to 5 with sign 1,
            // t is 0.2. The divisor cannot be 0, as the two points lie on different sides.
            const float t = (sign - a[axis]) / (b[axis] - a[axis]);
            out.push_back(a + (b - a) * t);
        }
    }
    return out;
}

Polygon ClipToSquare(Polygon p) {
    for (int axis = 0; axis < 2; ++axis)
        for (float sign : {-1.0f, 1.0f})
            if (!p.empty()) p = ClipSide(p, axis, sign);
    return p;
}

// 0 degrees points along +x and 90 along +y.
Vec2 Direction(float degrees) {
    const float r = glm::radians(degrees);
    return {std::cos(r), std::sin(r)};
}

// The part of the square [-1, 1]^2 swept from `start` through `span` degrees (negative:
// clockwise) about `pivot`, in pieces of at most 90 degrees (each convex).
void Sector(Vec2 pivot, float start, float span, std::vector<Polygon>& out) {
    // Far enough that the chord of a 90-degree piece passes outside the square.
    constexpr float kReach = 5;
    // The small allowance keeps rounding from adding a sliver: 90.005 degrees stay one piece,
    // while 180 give two and 270 three.
    const int pieces = std::max(1, static_cast<int>(std::ceil(std::abs(span) / 90.0f - 1e-4f)));
    for (int i = 0; i < pieces; ++i) {
        const float a = start + span * static_cast<float>(i) / static_cast<float>(pieces);
        const float b = start + span * static_cast<float>(i + 1) / static_cast<float>(pieces);
        // At 90 degrees the chord passes 5 * cos 45 = 3.54 from the pivot. No two points of the
        // square are more than 2.83 apart, so with the pivot in the square a wedge misses none of
        // its part.
        Polygon wedge = {pivot, pivot + Direction(a) * kReach, pivot + Direction(b) * kReach};
        if (span < 0) std::swap(wedge[1], wedge[2]);  // keep the winding counter-clockwise
        Polygon clipped = ClipToSquare(std::move(wedge));
        // Fewer than three points enclose no area.
        if (clipped.size() >= 3) out.push_back(std::move(clipped));
    }
}

// The filled part of an image, in the square [-1, 1]^2 that stands for its rectangle.
std::vector<Polygon> FilledPart(const UiDrawItem& item) {
    const Polygon whole = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    if (item.imageType != ImageType::Filled || item.fillAmount >= 1) return {whole};
    const float f = std::clamp(item.fillAmount, 0.0f, 1.0f);
    if (f <= 0) return {};
    const int origin = item.fillOrigin;
    // The square is 2 wide, so an amount of 0.25 gives -0.5: the fill covers -1 to -0.5, or 0.5 to
    // 1 when the origin is 1.
    const float edge = 2 * f - 1;  // where a linear fill ends
    switch (item.fillMethod) {
        case FillMethod::Horizontal:
            return origin == 1 ? std::vector<Polygon>{{{-edge, -1}, {1, -1}, {1, 1}, {-edge, 1}}}
                               : std::vector<Polygon>{{{-1, -1}, {edge, -1}, {edge, 1}, {-1, 1}}};
        case FillMethod::Vertical:
            return origin == 1 ? std::vector<Polygon>{{{-1, -edge}, {1, -edge}, {1, 1}, {-1, 1}}}
                               : std::vector<Polygon>{{{-1, -1}, {1, -1}, {1, edge}, {-1, edge}}};
        default:
            break;
    }
    Vec2 pivot{0};
    float low = 0, range = 360;  // the swept range starts at `low` (counter-clockwise)
    // Wraps any origin into 0 to 3, negative ones included (-1 becomes 3, 5 becomes 1), so the
    // table lookups below stay in range.
    const int o = ((origin % 4) + 4) % 4;
    if (item.fillMethod == FillMethod::Radial90) {
        // The pivot is a corner, and low is the angle at which the square begins as seen from it:
        // from (1, 1) it spans 180 to 270 degrees. The two tables must keep the same order.
        static const Vec2 pivots[4] = {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}};
        static const float lows[4] = {0, 270, 180, 90};
        pivot = pivots[o];
        low = lows[o];
        range = 90;
    } else if (item.fillMethod == FillMethod::Radial180) {
        // The pivot is the middle of a side, from which the square spans a half turn.
        static const Vec2 pivots[4] = {{0, -1}, {-1, 0}, {0, 1}, {1, 0}};
        static const float lows[4] = {0, -90, 180, 90};
        pivot = pivots[o];
        low = lows[o];
        range = 180;
    } else {
        // A full turn about the centre has no low end; the origin picks the starting side and
        // fillClockwise the direction. Origin 2, clockwise, at 0.25 sweeps from 90 down to 0
        // degrees.
        static const float starts[4] = {270, 0, 90, 180};
        std::vector<Polygon> out;
        Sector({0, 0}, starts[o], (item.fillClockwise ? -360.0f : 360.0f) * f, out);
        return out;
    }
    std::vector<Polygon> out;
    // Clockwise fills start at the high end and come back: a 90 degree range from 0 at one third
    // covers 90 to 60, the other way 0 to 30.
    if (item.fillClockwise)
        Sector(pivot, low + range, -range * f, out);
    else
        Sector(pivot, low, range * f, out);
    return out;
}

}  // namespace

std::vector<UiVertex> ImageGeometry(const UiDrawItem& item) {
    UiRect r = item.rect;
    // Every size must be above 0, as the ratios below divide by them; otherwise the full rectangle
    // is used.
    if (item.preserveAspect && item.sprite && item.sprite->size.x > 0 && item.sprite->size.y > 0 &&
        r.size.x > 0 && r.size.y > 0) {
        const float want = item.sprite->size.x / item.sprite->size.y;
        const Vec2 centre = r.center();
        Vec2 size = r.size;
        // Shrinks the side that is too long and keeps the centre: a square sprite in a 200 by 100
        // rectangle becomes 100 by 100, with 50 free on either side.
        if (size.x / size.y > want)
            size.x = size.y * want;
        else
            size.y = size.x / want;
        r = {centre - size * 0.5f, size};
    }
    std::vector<UiVertex> out;
    for (const Polygon& p : FilledPart(item)) {
        const auto vertex = [&](Vec2 q) {
            // Maps -1..1 to 0..1. Position and texture coordinate come from the same point, so a
            // partial fill cuts the sprite off and does not squeeze it.
            const Vec2 uv = (q + Vec2(1)) * 0.5f;
            return UiVertex{ui_detail::ToScreen(item.toScreen, r.min + uv * r.size), uv};
        };
        // Splits the polygon into a fan from its first point, which is correct only because every
        // piece is convex. Vertices are repeated, three per triangle: a full image gives two
        // triangles and six vertices.
        for (size_t i = 1; i + 1 < p.size(); ++i) {
            out.push_back(vertex(p[0]));
            out.push_back(vertex(p[i]));
            out.push_back(vertex(p[i + 1]));
        }
    }
    return out;
}

}  // namespace sudsy
