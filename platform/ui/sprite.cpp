// Procedural sprites: the "sprite" asset kind and the pictures it makes.
#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <map>
#include <set>

#include "platform/ui/ui.h"

namespace sudsy {

namespace {

// Indexed by SpriteShape and searched to get one back, so the order must match the enumerators.
constexpr std::array<const char*, 8> kShapeNames = {"rect", "roundedRect", "circle", "star",
                                                    "coin", "diamond",     "icon",   "gradient"};
// The longest side in pixels; a full 2048 by 2048 picture takes 16 MiB at four bytes per pixel.
constexpr int kMaxSide = 2048;

// ---- distances in the sprite's own units; negative inside

float Box(Vec2 p, Vec2 half) {
    // q is how far p lies beyond each side. Outside, the positive parts form the distance: half
    // (10, 5) and p (13, 9) give q (3, 4) and 5. Inside, the nearer side counts: the centre gives
    // q (-10, -5) and -5.
    const Vec2 q = glm::abs(p) - half;
    return glm::length(glm::max(q, Vec2(0))) + std::min(std::max(q.x, q.y), 0.0f);
}

float RoundBox(Vec2 p, Vec2 half, float radius) {
    // Limited to the shorter half side, so the box shrunk by it below never gets a negative size;
    // growing the result back by the radius rounds the corners.
    radius = std::min({radius, half.x, half.y});
    return Box(p, half - Vec2(radius)) - radius;
}

float Segment(Vec2 p, Vec2 a, Vec2 b, float radius) {
    const Vec2 pa = p - a, ba = b - a;
    // h is the place of the nearest point along the line, held to 0..1 so that the ends come out
    // round. The ends a and b must differ, or this divides zero by zero.
    const float h = std::clamp(glm::dot(pa, ba) / glm::dot(ba, ba), 0.0f, 1.0f);
    return glm::length(pa - ba * h) - radius;
}

// The nearest edge gives the size of the distance, and the parity of edge crossings gives the
// sign. The list needs at least one vertex, is closed from last to first by starting j at the end,
// and must not repeat a vertex in a row, since an edge of zero length would divide by zero.
float Poly(const std::vector<Vec2>& v, Vec2 p) {
    float d = glm::dot(p - v[0], p - v[0]);
    float s = 1;
    for (size_t i = 0, j = v.size() - 1; i < v.size(); j = i, ++i) {
        const Vec2 e = v[j] - v[i], w = p - v[i];
        const Vec2 b = w - e * std::clamp(glm::dot(w, e) / glm::dot(e, e), 0.0f, 1.0f);
        d = std::min(d, glm::dot(b, b));
        // The first two tests ask whether the edge spans p's height, with one end inclusive and
        // the other not so that a shared vertex counts once; the third asks on which side of the
        // edge p lies.
        const bool c1 = p.y >= v[i].y, c2 = p.y<v[j].y, c3 = e.x * w.y> e.y * w.x;
        // Each crossing to one side of p flips the sign; an odd number means inside and leaves s
        // at -1.
        if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
    }
    return s * std::sqrt(d);
}

float Union(std::initializer_list<float> ds) {
    // The smallest distance wins, so a point inside one of the parts is inside the whole.
    return std::min(ds);
}

// Icons in the square [-1, 1]^2.
using Icon = std::function<float(Vec2)>;
// Being a std::map, it also sets the alphabetical order in which SpriteIconNames and the error
// messages list the icons.
const std::map<std::string, Icon>& Icons() {
    static const std::map<std::string, Icon> icons = {
        {"check",
         [](Vec2 p) {
             return Union({Segment(p, {-0.6f, 0}, {-0.15f, -0.45f}, 0.14f),
                           Segment(p, {-0.15f, -0.45f}, {0.65f, 0.5f}, 0.14f)});
         }},
        {"cross",
         [](Vec2 p) {
             return Union({Segment(p, {-0.6f, -0.6f}, {0.6f, 0.6f}, 0.14f),
                           Segment(p, {-0.6f, 0.6f}, {0.6f, -0.6f}, 0.14f)});
         }},
        {"plus",
         [](Vec2 p) {
             return Union({Segment(p, {0, -0.65f}, {0, 0.65f}, 0.16f),
                           Segment(p, {-0.65f, 0}, {0.65f, 0}, 0.16f)});
         }},
        {"arrow",
         [](Vec2 p) {
             return Union({Segment(p, {-0.7f, 0}, {0.2f, 0}, 0.14f),
                           Poly({{0.1f, 0.55f}, {0.1f, -0.55f}, {0.8f, 0}}, p)});
         }},
        {"play",
         [](Vec2 p) {
             return Poly({{-0.5f, 0.7f}, {-0.5f, -0.7f}, {0.75f, 0}}, p);
         }},
        {"hand",
         [](Vec2 p) {
             return Union({Segment(p, {0, 0.1f}, {0, 0.8f}, 0.16f),
                           RoundBox(p - Vec2(0.1f, -0.35f), {0.42f, 0.4f}, 0.15f),
                           Segment(p, {-0.35f, -0.15f}, {-0.6f, 0.2f}, 0.12f)});
         }},
        {"lock",
         [](Vec2 p) {
             const Vec2 c{0, 0.15f};
             // The distance to a circle of radius 0.38, less half the thickness, makes a band from
             // 0.29 to 0.47. The max with c.y - p.y below cuts away its lower half and leaves the
             // shackle.
             const float ring = std::abs(glm::length(p - c) - 0.38f) - 0.09f;
             return Union(
                 {RoundBox(p - Vec2(0, -0.3f), {0.6f, 0.45f}, 0.1f), std::max(ring, c.y - p.y)});
         }},
        {"drop",
         [](Vec2 p) {
             return Union({glm::length(p - Vec2(0, -0.25f)) - 0.5f,
                           Poly({{-0.43f, -0.1f}, {0.43f, -0.1f}, {0, 0.85f}}, p)});
         }},
    };
    return icons;
}

Color Mix(Color a, Color b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
            a.a + (b.a - a.a) * t};
}

// Smooths edges over one pixel: 1 from half a pixel inside, 0.5 on the edge, 0 from half a pixel
// outside.
float Coverage(float distancePixels) {
    return std::clamp(0.5f - distancePixels, 0.0f, 1.0f);
}

// The colour of one pixel at p (pixels from the centre, y up).
Color Shade(const Sprite& s, Vec2 p, Vec2 half) {
    // The shorter half side in pixels; multiplying by it turns the distances of shapes drawn in a
    // -1..1 square back into pixels, as Coverage expects.
    const float unit = std::min(half.x, half.y);
    // A filled shape of distance d (pixels), outlined in the second colour.
    const auto outlined = [&](float d) {
        // Shifting d by the outline's width moves the colour change inwards. With an outline of 3,
        // d = -1 gives Coverage(2) = 0, the second colour, and d = -5 gives Coverage(-2) = 1, the
        // main one.
        Color c = s.outline > 0 ? Mix(s.secondColor, s.color, Coverage(d + s.outline)) : s.color;
        c.a *= Coverage(d);
        return c;
    };
    switch (s.shape) {
        case SpriteShape::Rect:
            return outlined(Box(p, half));
        case SpriteShape::RoundedRect:
            // cornerRadius is a fraction of the shorter side, and unit is half that side, hence
            // the 2: 0.25 on a 100x40 sprite gives 10 pixels.
            return outlined(RoundBox(p, half, s.cornerRadius * 2 * unit));
        case SpriteShape::Circle:
            // An ellipse when the sides differ; the distance is then approximate away from the
            // shorter axis, though the edge itself is in the right place.
            return outlined((glm::length(p / half) - 1) * unit);
        case SpriteShape::Star: {
            const int n = std::clamp(s.points, 3, 32);
            std::vector<Vec2> v;
            for (int i = 0; i < 2 * n; ++i) {
                // Starts at 90 degrees so that the first tip points up, then steps 180 / n
                // degrees, 36 for five points. Even corners are tips, odd ones the notches between
                // them.
                const float a =
                    glm::radians(90.0f + 180.0f * static_cast<float>(i) / static_cast<float>(n));
                const float r = (i % 2 == 0 ? 1.0f : std::clamp(s.innerRadius, 0.05f, 1.0f)) * unit;
                v.push_back({std::cos(a) * r, std::sin(a) * r});
            }
            return outlined(Poly(v, p));
        }
        case SpriteShape::Coin: {
            const float r = glm::length(p / half);
            const float edge = (r - 1) * unit;
            const float rim = (r - 0.82f) * unit;
            const float groove = (std::abs(r - 0.62f) - 0.035f) * unit;
            // Painted in layers: the face up to 0.82 of the radius with a rim in the second colour
            // beyond it, then a groove around 0.62. The outer edge only cuts the alpha, last,
            // because Mix blends alpha as well.
            Color c = Mix(s.secondColor, s.color, Coverage(rim));
            c = Mix(c, s.secondColor, Coverage(groove));
            c.a *= Coverage(edge);
            return c;
        }
        case SpriteShape::Diamond: {
            const Vec2 q = p / half;
            const std::vector<Vec2> gem = {
                {-0.55f, 0.6f}, {-1.0f, 0.15f}, {0, -0.95f}, {1.0f, 0.15f}, {0.55f, 0.6f}};
            Color c = outlined(Poly(gem, q) * unit);
            // The crown above the girdle catches the light.
            const float crown = Coverage((0.15f - q.y) * unit);
            // Mixing towards opaque white would raise the alpha of the clear pixels beside the
            // gem, so the outlined alpha is kept and put back.
            const float a = c.a;
            c = Mix(c, Mix(c, Color{1, 1, 1, 1}, 0.35f), crown);
            c.a = a;
            return c;
        }
        case SpriteShape::Icon: {
            const auto it = Icons().find(s.icon);
            Color c = s.color;
            // Divided by unit rather than half, so an icon keeps its proportions on an oblong
            // sprite. An unknown name draws nothing.
            c.a *= it == Icons().end() ? 0.0f : Coverage(it->second(p / unit) * unit);
            return c;
        }
        case SpriteShape::Gradient: {
            // Runs from 0 at the left or bottom edge to 1 at the right or top, so a vertical
            // gradient has the main colour at the bottom.
            const Vec2 t = (p + half) / (2.0f * half);
            return Mix(s.color, s.secondColor, std::clamp(s.vertical ? t.y : t.x, 0.0f, 1.0f));
        }
    }
    return s.color;
}

std::uint8_t Byte(float v) {
    return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

// Field codecs ask for a resolver, but a sprite's description refers to no objects or assets, so
// each lookup finds nothing.
struct NoScene : SceneResolver {
    Object* FindObject(const std::string&) override { return nullptr; }
    std::shared_ptr<Asset> FindAsset(const std::string&) override { return nullptr; }
};

template <class T>
void ReadKey(const nlohmann::json& d, const char* key, T& out) {
    // A missing key leaves out as it was, which is how the defaults of Sprite survive.
    if (!d.contains(key)) return;
    NoScene r;
    try {
        FieldCodec<T>::Read(out, d[key], r);
    } catch (const FieldError& e) {
        // Puts the key in front of the codec's message, which does not know which field it was
        // reading.
        throw FieldError(std::string("\"") + key + "\": " + e.what());
    }
}

std::string ShapeList() {
    std::string s;
    for (const char* n : kShapeNames) s += (s.empty() ? "" : ", ") + std::string(n);
    return s;
}

}  // namespace

const char* SpriteShapeName(SpriteShape shape) {
    return kShapeNames[static_cast<size_t>(shape)];
}

const std::vector<std::string>& SpriteIconNames() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> n;
        for (const auto& [name, icon] : Icons()) n.push_back(name);
        return n;
    }();
    return names;
}

// Drawn on the first call and kept in pixels_; while that is set, later changes to the sprite's
// fields do not show. Rows run from the top down, four bytes per pixel, with alpha not multiplied
// into the colour.
const SpritePixels& Sprite::pixels() const {
    if (pixels_) return *pixels_;
    auto px = std::make_shared<SpritePixels>();
    // Clamped here as well as checked in MakeSprite, because a Sprite can also be filled in by
    // code.
    px->width = std::clamp(static_cast<int>(std::lround(size.x)), 1, kMaxSide);
    px->height = std::clamp(static_cast<int>(std::lround(size.y)), 1, kMaxSide);
    px->rgba.resize(static_cast<size_t>(px->width) * static_cast<size_t>(px->height) * 4);
    const Vec2 half(static_cast<float>(px->width) * 0.5f, static_cast<float>(px->height) * 0.5f);
    size_t at = 0;
    for (int y = 0; y < px->height; ++y) {
        for (int x = 0; x < px->width; ++x) {
            // Samples the middle of each pixel: in a sprite 4 wide, x = 0 gives 0.5 - 2 = -1.5.
            // The y is turned over because rows count down while Shade has y up.
            const Vec2 p(static_cast<float>(x) + 0.5f - half.x,
                         half.y - (static_cast<float>(y) + 0.5f));
            const Color c = Shade(*this, p, half);
            px->rgba[at++] = Byte(c.r);
            px->rgba[at++] = Byte(c.g);
            px->rgba[at++] = Byte(c.b);
            px->rgba[at++] = Byte(c.a);
        }
    }
    pixels_ = std::move(px);
    return *pixels_;
}

std::shared_ptr<Sprite> MakeSprite(const nlohmann::json& d) {
    // "name" and "kind" are let through but not read here. A new key must be added to this set, to
    // the message below and to a ReadKey call.
    static const std::set<std::string> kKeys = {
        "name",         "kind",    "shape",  "color",       "secondColor", "size",
        "cornerRadius", "outline", "points", "innerRadius", "icon",        "vertical"};
    for (auto& [k, v] : d.items())
        if (!kKeys.count(k))
            throw FieldError("unknown key \"" + k +
                             "\" of a sprite (it takes shape, color, "
                             "secondColor, size, cornerRadius, outline, points, innerRadius, icon "
                             "and vertical)");
    auto s = std::make_shared<Sprite>();
    if (d.contains("shape")) {
        if (!d["shape"].is_string()) throw FieldError("\"shape\": expected one of " + ShapeList());
        const std::string name = d["shape"].get<std::string>();
        bool found = false;
        for (size_t i = 0; i < kShapeNames.size(); ++i) {
            if (name == kShapeNames[i]) {
                s->shape = static_cast<SpriteShape>(i);
                found = true;
            }
        }
        if (!found)
            throw FieldError("\"shape\": unknown shape \"" + name + "\" (shapes: " + ShapeList() +
                             ")");
    }
    ReadKey(d, "color", s->color);
    // Must stand between the two reads: the default is a darker shade of the colour just read, at
    // 65% with the same alpha, and an explicit secondColor then replaces it.
    s->secondColor = {s->color.r * 0.65f, s->color.g * 0.65f, s->color.b * 0.65f, s->color.a};
    ReadKey(d, "secondColor", s->secondColor);
    ReadKey(d, "size", s->size);
    // This and the similar checks below are negated ranges, so a NaN fails them too.
    if (!(s->size.x >= 1 && s->size.y >= 1 && s->size.x <= kMaxSide && s->size.y <= kMaxSide))
        throw FieldError("\"size\": each side must be from 1 to " + std::to_string(kMaxSide) +
                         " pixels");
    ReadKey(d, "cornerRadius", s->cornerRadius);
    if (!(s->cornerRadius >= 0 && s->cornerRadius <= 0.5f))
        throw FieldError("\"cornerRadius\": expected a fraction from 0 to 0.5 of the shorter side");
    ReadKey(d, "outline", s->outline);
    if (!(s->outline >= 0)) throw FieldError("\"outline\": expected pixels, 0 or more");
    ReadKey(d, "points", s->points);
    if (s->points < 3 || s->points > 32) throw FieldError("\"points\": expected 3 to 32");
    ReadKey(d, "innerRadius", s->innerRadius);
    if (!(s->innerRadius > 0 && s->innerRadius <= 1))
        throw FieldError("\"innerRadius\": expected a fraction above 0, up to 1");
    ReadKey(d, "vertical", s->vertical);
    ReadKey(d, "icon", s->icon);
    // Checked only for the icon shape; other shapes accept an unknown icon name, since Shade does
    // not look at it for them.
    if (s->shape == SpriteShape::Icon && !Icons().count(s->icon)) {
        std::string list;
        for (const auto& n : SpriteIconNames()) list += (list.empty() ? "" : ", ") + n;
        throw FieldError("\"icon\": unknown icon \"" + s->icon + "\" (icons: " + list + ")");
    }
    return s;
}

}  // namespace sudsy
