#include "platform/path/curve.h"

#include <cmath>

namespace sudsy::path_detail {
namespace {

constexpr float kSamePoint = 1e-6f;

// Knot spacing of the centripetal form: the square root of the chord.
float KnotStep(Vec3 a, Vec3 b) {
    return std::sqrt(glm::length(b - a)) + 1e-6f;
}

Vec3 Blend(Vec3 a, Vec3 b, float ta, float tb, float t) {
    return a * ((tb - t) / (tb - ta)) + b * ((t - ta) / (tb - ta));
}

// The point at u in [0, 1] of the span from p1 to p2, with p0 and p3 as its neighbours
// (Barry and Goldman's pyramid).
Vec3 SpanPoint(Vec3 p0, Vec3 p1, Vec3 p2, Vec3 p3, float u) {
    const float t0 = 0.0f;
    const float t1 = t0 + KnotStep(p0, p1);
    const float t2 = t1 + KnotStep(p1, p2);
    const float t3 = t2 + KnotStep(p2, p3);
    const float t = t1 + (t2 - t1) * u;
    const Vec3 a1 = Blend(p0, p1, t0, t1, t);
    const Vec3 a2 = Blend(p1, p2, t1, t2, t);
    const Vec3 a3 = Blend(p2, p3, t2, t3, t);
    const Vec3 b1 = Blend(a1, a2, t0, t2, t);
    const Vec3 b2 = Blend(a2, a3, t1, t3, t);
    return Blend(b1, b2, t1, t2, t);
}

}  // namespace

std::vector<Vec3> WithoutRepeats(const std::vector<Vec3>& points, bool closed) {
    std::vector<Vec3> out;
    out.reserve(points.size());
    for (const Vec3 p : points) {
        if (out.empty() || glm::length(p - out.back()) > kSamePoint) out.push_back(p);
    }
    if (closed && out.size() > 1 && glm::length(out.back() - out.front()) <= kSamePoint) {
        out.pop_back();
    }
    return out;
}

std::vector<Vec3> SampleCatmullRom(const std::vector<Vec3>& points, bool closed,
                                   int samplesPerSegment) {
    const int n = static_cast<int>(points.size());
    if (n < 2) return points;
    const auto at = [&](int i) -> Vec3 {
        if (closed) return points[((i % n) + n) % n];
        // Open ends: a mirrored neighbour keeps the curve heading straight out of the end point.
        if (i < 0) return 2.0f * points[0] - points[1];
        if (i >= n) return 2.0f * points[n - 1] - points[n - 2];
        return points[i];
    };
    const int spans = closed ? n : n - 1;
    std::vector<Vec3> out;
    out.reserve(static_cast<size_t>(spans) * samplesPerSegment + 1);
    for (int s = 0; s < spans; ++s) {
        for (int j = 0; j < samplesPerSegment; ++j) {
            const float u = static_cast<float>(j) / samplesPerSegment;
            out.push_back(SpanPoint(at(s - 1), at(s), at(s + 1), at(s + 2), u));
        }
    }
    out.push_back(closed ? points[0] : points[n - 1]);
    return out;
}

}  // namespace sudsy::path_detail
