// The UI's icons, each a union and difference of a few distance shapes in a [-1, 1] square.
#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "platform/backend/procedural.h"

namespace sudsy::backend {
namespace {

constexpr float kPi = 3.14159265f;

// As in the other shapes here, the result is negative inside, 0 on the outline and positive
// outside.
float Circle(Vec2 p, Vec2 c, float r) {
    return glm::length(p - c) - r;
}

// The rounding is taken out of `half` and added back as a radius, so the outer size stays the
// same. With half 0.2 and round 0.05, a point 0.2 to the side gives q.x = 0.05, and 0.05 - 0.05 =
// 0 puts it on the edge.
float Box(Vec2 p, Vec2 c, Vec2 half, float round = 0) {
    const Vec2 q = glm::abs(p - c) - half + round;
    return glm::length(glm::max(q, Vec2(0))) + std::min(std::max(q.x, q.y), 0.0f) - round;
}

// A capsule from a to b.
float Segment(Vec2 p, Vec2 a, Vec2 b, float r) {
    const Vec2 pa = p - a, ba = b - a;
    // h is how far along the segment the nearest point lies, clamped to the ends. The points a and
    // b must differ, or this divides by zero.
    const float h = std::clamp(glm::dot(pa, ba) / glm::dot(ba, ba), 0.0f, 1.0f);
    return glm::length(pa - ba * h) - r;
}

// Keeps the smallest squared distance to the three edges and takes one square root at the end. The
// sign comes from counting edge crossings, so the corners may be given in either winding order.
float Triangle(Vec2 p, Vec2 a, Vec2 b, Vec2 c) {
    const Vec2 v[3] = {a, b, c};
    float d = glm::dot(p - v[0], p - v[0]);
    float s = 1;
    for (int i = 0, j = 2; i < 3; j = i, ++i) {
        const Vec2 e = v[j] - v[i], w = p - v[i];
        const Vec2 q = w - e * std::clamp(glm::dot(w, e) / glm::dot(e, e), 0.0f, 1.0f);
        d = std::min(d, glm::dot(q, q));
        const bool c1 = p.y >= v[i].y, c2 = p.y<v[j].y, c3 = e.x * w.y> e.y * w.x;
        // Each edge that a sideways ray from p crosses flips the sign; an odd number of crossings
        // leaves it negative, which means inside.
        if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
    }
    return s * std::sqrt(d);
}

// A ring of radius r and half-thickness t, kept where the angle from +x lies in [from, to].
float Arc(Vec2 p, Vec2 c, float r, float t, float fromDeg, float toDeg) {
    const Vec2 q = p - c;
    float a = std::atan2(q.y, q.x) * 180 / kPi;
    // atan2 gives -180 to 180, so smaller angles are lifted a full turn to let a sweep run past
    // 180. For 120 to 400, a point at 30 becomes 390 and is on the arc, while one at 60 becomes
    // 420 and falls in the gap.
    if (a < fromDeg) a += 360;
    if (a <= toDeg) return std::abs(glm::length(q) - r) - t;
    const auto end = [&](float deg) {
        const float rad = deg * kPi / 180;
        return Circle(p, c + Vec2(std::cos(rad), std::sin(rad)) * r, t);
    };
    // Beyond the sweep the nearest part is one of the ends, each closed with a round cap of radius
    // t.
    return std::min(end(fromDeg), end(toDeg));
}

float Union(std::initializer_list<float> ds) {
    return std::min(ds);
}
float Minus(float a, float b) {
    // Negating b turns it inside out, so the maximum is inside only where p is in a and not in b.
    return std::max(a, -b);
}

float Speaker(Vec2 p) {
    return Union({Box(p, {-0.62f, 0}, {0.2f, 0.24f}, 0.05f),
                  Triangle(p, {-0.6f, 0}, {-0.05f, 0.62f}, {-0.05f, -0.62f})});
}

float Gear(Vec2 p) {
    float d = Circle(p, {0, 0}, 0.62f);
    for (int i = 0; i < 8; ++i) {
        const float a = static_cast<float>(i) * kPi / 4;
        const Vec2 dir(std::cos(a), std::sin(a));
        // Turns p into the tooth's own axes, so one box serves all eight teeth, 45 degrees apart.
        // It spans 0.55 to 0.95 outward and so overlaps the 0.62 disc, leaving no gap.
        const Vec2 local(glm::dot(p, dir), glm::dot(p, Vec2(-dir.y, dir.x)));
        d = std::min(d, Box(local, {0.75f, 0}, {0.2f, 0.16f}, 0.04f));
    }
    return Minus(d, Circle(p, {0, 0}, 0.26f));
}

}  // namespace

float IconDistance(UiIcon icon, Vec2 p) {
    switch (icon) {
        case UiIcon::Play:
            // Subtracting a constant from a distance grows the shape by that much and rounds its
            // corners.
            return Triangle(p, {-0.5f, -0.8f}, {0.8f, 0}, {-0.5f, 0.8f}) - 0.04f;
        case UiIcon::Pause:
            return Union({Box(p, {-0.35f, 0}, {0.18f, 0.75f}, 0.08f),
                          Box(p, {0.35f, 0}, {0.18f, 0.75f}, 0.08f)});
        case UiIcon::Check:
            return Union({Segment(p, {-0.7f, 0.05f}, {-0.2f, -0.5f}, 0.16f),
                          Segment(p, {-0.2f, -0.5f}, {0.75f, 0.6f}, 0.16f)});
        case UiIcon::Cross:
            return Union({Segment(p, {-0.6f, -0.6f}, {0.6f, 0.6f}, 0.16f),
                          Segment(p, {-0.6f, 0.6f}, {0.6f, -0.6f}, 0.16f)});
        case UiIcon::ArrowRight:
        case UiIcon::ArrowLeft: {
            // The left arrow is the right one sampled at a mirrored x.
            const Vec2 q = icon == UiIcon::ArrowLeft ? Vec2(-p.x, p.y) : p;
            return Union({Segment(q, {-0.7f, 0}, {0.65f, 0}, 0.15f),
                          Segment(q, {0.7f, 0}, {0.15f, 0.55f}, 0.15f),
                          Segment(q, {0.7f, 0}, {0.15f, -0.55f}, 0.15f)});
        }
        case UiIcon::Home:
            // The door is cut after roof and walls are joined. It reaches down to -0.82, just past
            // the wall's bottom at -0.8, so the doorway is open below.
            return Minus(Union({Triangle(p, {-0.9f, 0.05f}, {0, 0.85f}, {0.9f, 0.05f}) - 0.03f,
                                Box(p, {0, -0.35f}, {0.6f, 0.45f}, 0.05f)}),
                         Box(p, {0, -0.5f}, {0.18f, 0.32f}, 0.05f));
        case UiIcon::Restart:
            return Union({Arc(p, {0, 0}, 0.6f, 0.14f, 120, 400),
                          Triangle(p, {-0.62f, 0.95f}, {-0.05f, 0.55f}, {-0.6f, 0.25f})});
        case UiIcon::Gear:
            return Gear(p);
        case UiIcon::Lock:
            // The keyhole is cut from the body alone, before the shackle joins. The shackle's ends
            // sit at y 0.25 and their caps reach down to 0.13, into the body, whose top is at 0.2.
            return Union(
                {Minus(Box(p, {0, -0.3f}, {0.65f, 0.5f}, 0.12f),
                       Union({Circle(p, {0, -0.2f}, 0.14f), Box(p, {0, -0.45f}, {0.06f, 0.2f})})),
                 Arc(p, {0, 0.25f}, 0.4f, 0.12f, 0, 180)});
        case UiIcon::Hand:
            return Union({Box(p, {0.05f, -0.4f}, {0.45f, 0.4f}, 0.2f),
                          Segment(p, {-0.15f, -0.1f}, {-0.15f, 0.8f}, 0.15f),
                          Segment(p, {0.1f, -0.1f}, {0.1f, 0.3f}, 0.14f),
                          Segment(p, {0.33f, -0.1f}, {0.33f, 0.22f}, 0.13f),
                          Segment(p, {-0.4f, -0.4f}, {-0.7f, -0.05f}, 0.13f)});
        case UiIcon::SoundOn:
            return Union({Speaker(p), Arc(p, {-0.1f, 0}, 0.42f, 0.08f, -45, 45),
                          Arc(p, {-0.1f, 0}, 0.75f, 0.08f, -45, 45)});
        case UiIcon::SoundOff:
            return Union({Speaker(p), Segment(p, {0.2f, -0.35f}, {0.8f, 0.35f}, 0.1f),
                          Segment(p, {0.2f, 0.35f}, {0.8f, -0.35f}, 0.1f)});
        case UiIcon::Video:
            return Union({Box(p, {-0.2f, 0}, {0.55f, 0.45f}, 0.14f),
                          Triangle(p, {0.3f, 0}, {0.9f, 0.45f}, {0.9f, -0.45f})});
        case UiIcon::Gift:
            // The ribbon is a gap cut through box and lid together, from -0.9 to 0.7, so it passes
            // both the bottom at -0.8 and the top at 0.38. The bow's loops are added afterwards
            // and stay whole.
            return Union({Minus(Union({Box(p, {0, -0.35f}, {0.65f, 0.45f}, 0.05f),
                                       Box(p, {0, 0.22f}, {0.78f, 0.16f}, 0.05f)}),
                                Box(p, {0, -0.1f}, {0.06f, 0.8f})),
                          Arc(p, {-0.25f, 0.55f}, 0.2f, 0.08f, -30, 230),
                          Arc(p, {0.25f, 0.55f}, 0.2f, 0.08f, -50, 210)});
        case UiIcon::Heart:
            return Union({Circle(p, {-0.38f, 0.25f}, 0.42f), Circle(p, {0.38f, 0.25f}, 0.42f),
                          Triangle(p, {-0.78f, 0.1f}, {0.78f, 0.1f}, {0, -0.8f}) - 0.02f});
        case UiIcon::Plus:
            return Union({Segment(p, {-0.7f, 0}, {0.7f, 0}, 0.17f),
                          Segment(p, {0, -0.7f}, {0, 0.7f}, 0.17f)});
        case UiIcon::Drop:
            return Union({Circle(p, {0, -0.28f}, 0.52f),
                          Triangle(p, {-0.47f, -0.08f}, {0.47f, -0.08f}, {0, 0.9f}) - 0.02f});
        case UiIcon::Count:
            break;
    }
    // A distance of 1 everywhere is outside at every point, so a value that is no icon draws as an
    // empty cell.
    return 1;
}

}  // namespace sudsy::backend
