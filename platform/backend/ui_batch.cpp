/*
 * Turns a list of UI draws into one array of triangle vertices, with a span for each draw in list
 * order. Build works out the canvas scale first, because the image and text paths both read it for
 * draws not given in pixels. Each path resolves state, colour and size into Quads, which Emit or
 * EmitCover rotates and flattens into vertices. A shadow goes in ahead of its shape, so drawing in
 * array order puts it underneath.
 */
#include "platform/backend/ui_batch.h"

#include <algorithm>
#include <cmath>

namespace sudsy::backend {
namespace {

constexpr float kPi = 3.14159265f;
constexpr float kEdge = 1.0f;  // anti-aliasing ramp, pixels

// Rounds to the nearest byte, so 0.5 becomes 128; the clamp comes first because a float outside
// the byte's range has no defined conversion.
void Pack(const Color& c, uint8_t out[4]) {
    const float v[4] = {c.r, c.g, c.b, c.a};
    for (int i = 0; i < 4; ++i)
        out[i] = static_cast<uint8_t>(std::clamp(v[i], 0.0f, 1.0f) * 255.0f + 0.5f);
}

Color Scaled(Color c, float rgb, float a = 1) {
    return {c.r * rgb, c.g * rgb, c.b * rgb, c.a * a};
}

// Pressed buttons darken and shrink a little; disabled ones go grey and faint.
Color StateColor(Color c, UiState state) {
    switch (state) {
        case UiState::Normal:
            return c;
        case UiState::Pressed:
            return Scaled(c, 0.82f);
        case UiState::Disabled: {
            // Toward a cool light grey, keeping a hint of the colour.
            const Color grey{0.72f, 0.75f, 0.8f, 1};
            // Pure red ends as (0.776, 0.6, 0.64), with its alpha cut to 0.85 of what it was.
            const float keep = 0.2f;
            return {grey.r + (c.r - grey.r) * keep, grey.g + (c.g - grey.g) * keep,
                    grey.b + (c.b - grey.b) * keep, c.a * 0.85f};
        }
    }
    return c;
}

float StateScale(UiState state) {
    return state == UiState::Pressed ? 0.95f : 1.0f;
}

UiKind KindOf(SpriteShape s) {
    switch (s) {
        case SpriteShape::Rect:
            return UiKind::Rect;
        case SpriteShape::RoundedRect:
            return UiKind::RoundedRect;
        case SpriteShape::Circle:
            return UiKind::Circle;
        case SpriteShape::Ring:
            return UiKind::Ring;
        case SpriteShape::Star:
            return UiKind::Star;
        case SpriteShape::Coin:
            return UiKind::Coin;
        case SpriteShape::Diamond:
            return UiKind::Diamond;
        case SpriteShape::Icon:
            return UiKind::Icon;
    }
    return UiKind::Rect;
}

// Start angle in radians with y pointing up: 1 is the right, 2 the top, 3 the left, and any other
// value the bottom.
float RadialStart(int origin) {
    switch (origin) {
        case 1:
            return 0;
        case 2:
            return kPi / 2;
        case 3:
            return kPi;
        default:
            return -kPi / 2;
    }
}

}  // namespace

// One rectangle before rotation. The local box is in pixels from the centre and may reach past
// halfSize, which stays the size of the shape itself; uv runs linearly across the local box, so
// changing one means changing the other.
struct UiBatch::Quad {
    Vec2 center{0};      // pixels
    float rotation = 0;  // radians
    Vec2 localMin{0}, localMax{0};
    Vec2 uvMin{0}, uvMax{0};
    Vec2 halfSize{0};
    Color color, color2, outlineColor{0, 0, 0, 0};
    Vec4 shape{0}, extra{0};
};

void UiBatch::Build(const std::vector<UiDraw>& draws, const CanvasScaler& canvas, Vec2 screen,
                    const FontAtlas& font, const IconAtlas& icons) {
    vertices_.clear();
    spans_.clear();
    scale_ = canvas.ScaleFor(screen);
    for (const UiDraw& d : draws) {
        const int first = static_cast<int>(vertices_.size());
        if (d.kind == UiDraw::Kind::Text)
            AddText(d, font);
        else
            AddImage(d, icons);
        // A draw that emitted nothing still gets a span, with count 0, so span i belongs to draw
        // i.
        spans_.push_back({first, static_cast<int>(vertices_.size()) - first});
    }
}

void UiBatch::AddImage(const UiDraw& d, const IconAtlas& icons) {
    const SpriteStyle& s = d.sprite;
    const Color color = StateColor(d.color, d.state);
    if (color.a <= 0 || d.size.x <= 0 || d.size.y <= 0) return;
    const float unit = d.inPixels ? 1 : scale_;
    // Only the size takes the state's scale. The centre uses the plain unit, so a pressed button
    // shrinks about its own middle.
    const float k = unit * StateScale(d.state);
    Quad q;
    q.center = d.center * unit;
    q.rotation = d.rotation * kPi / 180;
    q.halfSize = d.size * k * 0.5f;
    q.color = color;
    q.color2 = s.gradient ? StateColor(s.gradientBottom, d.state) : color;
    q.outlineColor = StateColor(s.outlineColor, d.state);
    const UiKind kind = KindOf(s.shape);
    float a = 0, b = 0;
    switch (kind) {
        case UiKind::RoundedRect:
            // A radius beyond half the shorter side is cut back: 30 on a shape 100 by 40 becomes
            // 20.
            a = std::min(s.cornerRadius * k, std::min(q.halfSize.x, q.halfSize.y));
            break;
        case UiKind::Ring:
            a = std::clamp(s.thickness, 0.01f, 1.0f);
            break;
        case UiKind::Star:
            a = static_cast<float>(std::clamp(s.points, 3, 12));
            b = std::clamp(s.innerRatio, 0.1f, 0.95f);
            break;
        default:
            break;
    }
    const float outline = s.outline * k;
    // Room outside the shape for the outline and the ramp; an outline of 3 pixels widens the quad
    // by 5 on each side.
    const float margin = kEdge + outline + 1;
    q.localMin = -q.halfSize - margin;
    q.localMax = q.halfSize + margin;
    if (kind == UiKind::Icon) {
        // The icon is square, centred in the rect; its cell's margin holds the distance ramp.
        const float half = std::min(q.halfSize.x, q.halfSize.y);
        const float cellHalfUnits = static_cast<float>(kIconCell) * 0.5f;
        // Half the drawn part of a cell, in texels. The quad covers the whole cell, so it is
        // enlarged until this part spans the icon's half size. With a cell of 64 and a range of 6,
        // say, it is 25, and a half size of 40 pixels gives a quad of 51.2 at 1.6 pixels per
        // texel.
        const float unitHalf = cellHalfUnits - kIconRange - 1;
        const float cellHalfPx = half * cellHalfUnits / unitHalf;
        q.localMin = Vec2(-cellHalfPx);
        q.localMax = Vec2(cellHalfPx);
        const Vec4 uv = icons.Uv(s.icon);
        q.uvMin = {uv.x, uv.y};
        q.uvMax = {uv.z, uv.w};
        a = half / unitHalf;  // screen pixels per atlas texel
    }
    // The meaning of a and b depends on the kind in x; w is the width of the soft edge.
    q.shape = {static_cast<float>(kind), a, b, kEdge};
    q.extra = {outline, 0, 0, 0};

    // A cover replaces the quad outright, so neither the fill nor the shadow below applies to it.
    if (!d.cover.empty()) {
        EmitCover(q, d.cover);
        return;
    }
    const FillStyle& f = d.fill;
    const float amount = std::clamp(f.amount, 0.0f, 1.0f);
    if (f.method == FillMethod::Horizontal || f.method == FillMethod::Vertical) {
        if (amount <= 0) return;
        const int axis = f.method == FillMethod::Horizontal ? 0 : 1;
        const float h = q.halfSize[axis];
        const float fullMin = q.localMin[axis], fullMax = q.localMax[axis];
        // The shape keeps its anti-aliased margin on its own edges; the fill's edge is cut
        // straight.
        float newMin = fullMin, newMax = fullMax;
        // The cut is measured on the shape, not on the widened quad. With h at 50 and an amount of
        // 0.25, the right edge moves to -25, or for origin 1 the left edge moves to 25. A full
        // amount skips this and keeps both margins.
        if (amount < 1) {
            if (f.origin == 1)
                newMin = h - 2 * h * amount;
            else
                newMax = -h + 2 * h * amount;
        }
        const float uvLo = q.uvMin[axis], uvHi = q.uvMax[axis];
        // The uv range is cut in the same proportion, so the picture is cropped rather than
        // squeezed.
        q.uvMin[axis] = uvLo + (uvHi - uvLo) * (newMin - fullMin) / (fullMax - fullMin);
        q.uvMax[axis] = uvLo + (uvHi - uvLo) * (newMax - fullMin) / (fullMax - fullMin);
        q.localMin[axis] = newMin;
        q.localMax[axis] = newMax;
    } else if (f.method == FillMethod::Radial) {
        if (amount <= 0) return;
        // The quad stays whole and the sweep travels in extra. The amount is above 0 here, while
        // shapes without a radial fill carry 0 in that place.
        q.extra = {outline, amount, RadialStart(f.origin), f.clockwise ? -1.0f : 1.0f};
    }

    if (s.shadow > 0) {
        Quad shadow = q;
        shadow.center += Vec2(0, -s.shadow * k);
        // A shadow of 4 at k = 2 falls 8 pixels and blurs over 7.2; the quad grows by the same
        // width to hold the blur.
        const float soft = std::max(kEdge, s.shadow * k * 0.9f);
        shadow.localMin -= soft;
        shadow.localMax += soft;
        shadow.color = shadow.color2 = Color{0.05f, 0.1f, 0.2f, 0.28f * color.a};
        // The outline keeps its width but takes the shadow's colour, so it casts along with the
        // body.
        shadow.outlineColor = shadow.color;
        shadow.shape.w = soft;
        // A coin or gem casts a round or gem-shaped shadow, drawn by the plain shape.
        if (kind == UiKind::Coin) shadow.shape.x = static_cast<float>(UiKind::Circle);
        Emit(shadow);
    }
    Emit(q);
}

void UiBatch::AddText(const UiDraw& d, const FontAtlas& font) {
    const Color color = StateColor(d.color, d.state);
    if (color.a <= 0) return;
    const float unit = d.inPixels ? 1 : scale_;
    const float k = unit * StateScale(d.state);
    const Vec2 half = d.size * k * 0.5f;
    TextStyle style = d.text;
    // The layout receives unit separately, so only the state's scale goes into the font size;
    // using k here would apply the unit twice.
    style.fontSize *= StateScale(d.state);
    const TextLayout layout = LayoutText(font, style, unit, half * 2.0f);
    // The cap turns a limit in atlas pixels into screen pixels, so small text gets a thinner
    // outline than asked for.
    const float outline =
        std::min(d.text.outline * k, (kFontRange - 1.5f) * layout.pixelsPerAtlasPixel);
    for (const GlyphQuad& g : layout.quads) {
        Quad q;
        q.center = d.center * unit;
        q.rotation = d.rotation * kPi / 180;
        q.halfSize = half;
        // Layout positions count from the box's corner; subtracting half makes them relative to
        // its centre. All the glyphs share that centre, so rotated text turns as one block.
        q.localMin = g.min - half;
        q.localMax = g.max - half;
        // Glyph bitmaps run top row first: the quad's top takes v0.
        q.uvMin = {g.uv.x, g.uv.w};
        q.uvMax = {g.uv.z, g.uv.y};
        q.color = q.color2 = color;
        q.outlineColor = StateColor(d.text.outlineColor, d.state);
        q.shape = {static_cast<float>(UiKind::Text), layout.pixelsPerAtlasPixel, 0, kEdge};
        q.extra = {outline, 0, 0, 0};
        Emit(q);
    }
}

// Fills what all corners of a quad share; position, local and uv are left to the caller.
UiVertex UiBatch::Base(const Quad& q) {
    UiVertex v;
    v.halfSize = q.halfSize;
    Pack(q.color, v.color);
    Pack(q.color2, v.color2);
    Pack(q.outlineColor, v.outlineColor);
    v.shape = q.shape;
    v.extra = q.extra;
    return v;
}

void UiBatch::Emit(const Quad& q) {
    const float c = std::cos(q.rotation), s = std::sin(q.rotation);
    const UiVertex v = Base(q);
    const auto corner = [&](float tx, float ty) {
        UiVertex out = v;
        // Local stays unrotated, so the shape can be evaluated in its own axes; only position is
        // turned.
        out.local = {q.localMin.x + (q.localMax.x - q.localMin.x) * tx,
                     q.localMin.y + (q.localMax.y - q.localMin.y) * ty};
        out.uv = {q.uvMin.x + (q.uvMax.x - q.uvMin.x) * tx,
                  q.uvMin.y + (q.uvMax.y - q.uvMin.y) * ty};
        out.position =
            q.center + Vec2(out.local.x * c - out.local.y * s, out.local.x * s + out.local.y * c);
        return out;
    };
    const UiVertex a = corner(0, 0), b = corner(1, 0), cc = corner(1, 1), d = corner(0, 1);
    // Two triangles sharing the diagonal from a to cc, six vertices with no index buffer.
    vertices_.insert(vertices_.end(), {a, b, cc, a, cc, d});
}

void UiBatch::EmitCover(const Quad& q, const std::vector<Vec2>& cover) {
    const float c = std::cos(q.rotation), s = std::sin(q.rotation);
    const UiVertex v = Base(q);
    // Points are in the shape's own rect: (0, 0) its bottom left corner, (1, 1) its top right.
    for (size_t i = 0; i + 2 < cover.size(); i += 3) {
        for (size_t k = i; k < i + 3; ++k) {
            UiVertex out = v;
            // With a half size of (40, 20), the point (0.75, 0.5) lands at (20, 0).
            out.local = (cover[k] - 0.5f) * 2.0f * q.halfSize;
            // Measured against the local box, margin included, so uv matches what Emit would give
            // at the same spot.
            const Vec2 t = (out.local - q.localMin) / (q.localMax - q.localMin);
            out.uv = q.uvMin + (q.uvMax - q.uvMin) * t;
            out.position = q.center + Vec2(out.local.x * c - out.local.y * s,
                                           out.local.x * s + out.local.y * c);
            vertices_.push_back(out);
        }
    }
}

}  // namespace sudsy::backend
