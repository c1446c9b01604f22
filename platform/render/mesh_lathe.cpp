/*
 * Turns a profile of radius and height points into a mesh with one revolved side and up to two
 * flat caps. The profile is checked and thinned first, then measured, then split at its creases
 * into runs of rows that carry a normal and a v coordinate. The charts are packed before any
 * geometry is added, since each append writes into its own UV rectangle. The runs share the first
 * rectangle, and the caps take the next ones in the order their sizes were pushed.
 */
#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>

#include "platform/render/mesh_atlas.h"
#include "platform/render/mesh_build.h"
#include "platform/render/mesh_checks.h"
#include "platform/render/mesh_generators.h"

namespace sudsy {

using namespace mesh_internal;

namespace {

constexpr char kLathe[] = "lathe";

// Checks the profile and drops repeated neighbouring points, which would make empty bands.
std::vector<Vec2> CleanProfile(const LatheDef& def) {
    if (def.profile.size() < 2) {
        Fail(kLathe,
             "profile needs at least two points, got " + std::to_string(def.profile.size()));
    }
    // The largest coordinate sets the merge distance, so the test works at any model size: with a
    // largest value of 2, points closer than 0.000002 are merged.
    float scale = 0;
    for (size_t i = 0; i < def.profile.size(); ++i) {
        const Vec2 p = def.profile[i];
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) {
            Fail(kLathe, "profile point " + std::to_string(i) + " is not a finite number");
        }
        if (p.x < 0) {
            Fail(kLathe,
                 "profile point " + std::to_string(i) + " has a negative radius " + FloatText(p.x));
        }
        scale = std::max({scale, p.x, std::abs(p.y)});
    }
    std::vector<Vec2> points;
    for (const Vec2 p : def.profile) {
        // Compares with the last kept point, not the last one read, so a row of tiny steps still
        // adds a point once it has moved far enough.
        if (points.empty() || glm::distance(points.back(), p) > scale * 1e-6f) {
            points.push_back(p);
        }
    }
    if (points.size() < 2) Fail(kLathe, "profile needs at least two distinct points");
    const bool offAxis = std::any_of(points.begin(), points.end(), [](Vec2 p) { return p.x > 0; });
    if (!offAxis) Fail(kLathe, "profile lies entirely on the axis");
    return points;
}

// The outward normal of a profile segment: the walking direction turned to the right.
Vec2 SegmentNormal(Vec2 from, Vec2 to) {
    // Neighbouring points must differ, since a step of no length has no direction. Walking
    // straight up gives d = (0, 1) and the normal (1, 0), away from the axis.
    const Vec2 d = glm::normalize(to - from);
    return {d.y, -d.x};
}

// Splits the profile into smooth runs of rows at its creases.
std::vector<std::vector<ProfileRow>> SmoothRuns(const std::vector<Vec2>& points, bool closed,
                                                float creaseCos, float length) {
    const size_t last = points.size() - 1;
    std::vector<Vec2> segmentNormals;
    for (size_t s = 0; s < last; ++s) {
        segmentNormals.push_back(SegmentNormal(points[s], points[s + 1]));
    }
    // The normal where two segments meet, or nothing when they meet at a crease.
    const auto blend = [&](Vec2 a, Vec2 b) -> std::optional<Vec2> {
        // At 45 degrees creaseCos is about 0.707, so a right-angled corner, with dot 0, stays
        // hard. The length test catches opposite normals, which a crease angle of 180 lets past
        // the first test and whose sum cannot be normalized.
        const Vec2 sum = a + b;
        if (glm::dot(a, b) < creaseCos || glm::length(sum) < 1e-6f) return std::nullopt;
        return glm::normalize(sum);
    };
    // On a closed profile the first and last rows are the same point, so they share one blended
    // normal unless a crease falls there.
    const std::optional<Vec2> join =
        closed ? blend(segmentNormals.back(), segmentNormals.front()) : std::nullopt;

    std::vector<std::vector<ProfileRow>> runs(1);
    float distance = 0;
    for (size_t k = 0; k <= last; ++k) {
        if (k > 0) distance += glm::distance(points[k - 1], points[k]);
        // Segments of length 1 and 3 give v = 0, 0.25 and 1. The last row is set to exactly 1 so
        // that summed rounding cannot miss the chart's edge.
        const float v = k == last ? 1.0f : distance / length;
        const auto row = [&](Vec2 n) { return ProfileRow{points[k].x, points[k].y, n, v}; };
        if (k == 0) {
            runs.back().push_back(row(join.value_or(segmentNormals.front())));
        } else if (k == last) {
            runs.back().push_back(row(join.value_or(segmentNormals.back())));
        } else if (const auto smooth = blend(segmentNormals[k - 1], segmentNormals[k])) {
            runs.back().push_back(row(*smooth));
        } else {
            // A crease writes the point twice with the same v: once to end this run with the
            // incoming normal, once to start the next with the outgoing one.
            runs.back().push_back(row(segmentNormals[k - 1]));
            runs.emplace_back().push_back(row(segmentNormals[k]));
        }
    }
    // A row on the axis of a rounded end (a dome, a plate's centre) faces straight along the
    // axis, so that the fan around it shades smoothly; a cone's sharp tip keeps its slant.
    for (auto& run : runs) {
        for (ProfileRow& row : run) {
            if (row.radius > 0) continue;
            const Vec2 axis(0, row.normal.y >= 0 ? 1.0f : -1.0f);
            // At 45 degrees a slant of (0.6, 0.8) turns to (0, 1), while (0.8, 0.6) is kept.
            if (glm::dot(row.normal, axis) >= creaseCos) row.normal = axis;
        }
    }
    return runs;
}

}  // namespace

Mesh MakeLathe(const LatheDef& def) {
    RequireCount(kLathe, "segments", def.segments, 3);
    RequireCount(kLathe, "capRings", def.capRings, 1);
    RequireGutter(kLathe, def.uvGutter);
    // NaN fails both range comparisons, so it needs the finite test.
    if (!std::isfinite(def.creaseAngleDegrees) || def.creaseAngleDegrees < 0 ||
        def.creaseAngleDegrees > 180) {
        Fail(kLathe,
             "creaseAngleDegrees must be from 0 to 180, got " + FloatText(def.creaseAngleDegrees));
    }
    std::vector<Vec2> points = CleanProfile(def);
    float length = 0, widest = 0;
    for (size_t k = 0; k < points.size(); ++k) {
        if (k > 0) length += glm::distance(points[k - 1], points[k]);
        widest = std::max(widest, points[k].x);
    }
    const float tolerance = std::max(widest, length) * 1e-6f;
    const bool closed =
        points.size() > 2 && glm::distance(points.front(), points.back()) <= tolerance;
    // Makes the seam meet exactly; the ends may differ by up to the tolerance.
    if (closed) points.back() = points.front();

    const float creaseCos = std::cos(glm::radians(def.creaseAngleDegrees));
    const auto runs = SmoothRuns(points, closed, creaseCos, length);

    const float startRadius = points.front().x, endRadius = points.back().x;
    const bool startCap = !closed && def.capStart && startRadius > tolerance;
    const bool endCap = !closed && def.capEnd && endRadius > tolerance;
    // The side is sized by its widest circumference: radius 0.5 and length 1 ask for about 3.14 by
    // 1, and a cap of that radius for 1 by 1.
    std::vector<Vec2> chartSizes = {{2 * std::numbers::pi_v<float> * widest, length}};
    if (startCap) chartSizes.push_back(Vec2(2 * startRadius));
    if (endCap) chartSizes.push_back(Vec2(2 * endRadius));
    const std::vector<UvRect> rects = PackCharts(chartSizes, def.uvGutter);

    Mesh mesh;
    for (const auto& run : runs) AppendRevolve(mesh, run, def.segments, rects[0]);
    // Counts on from the side's rectangle, so a lone end cap gets rects[1].
    size_t chart = 1;
    if (startCap) {
        AppendDisc(mesh, points.front().y, startRadius, false, def.segments, def.capRings,
                   rects[chart++]);
    }
    if (endCap) {
        AppendDisc(mesh, points.back().y, endRadius, true, def.segments, def.capRings,
                   rects[chart++]);
    }
    return Finish(std::move(mesh), kLathe);
}

}  // namespace sudsy
