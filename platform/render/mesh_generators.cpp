/*
 * Builds the basic shapes from their definitions. Each Make function first checks its fields, so a
 * bad value throws std::invalid_argument before any geometry exists. It then gives PackCharts the
 * size of each surface piece, appends the pieces into the returned rectangles, and ends with
 * Finish, which needs the complete mesh to compute tangents. Round shapes are described as profile
 * rows of radius and height, listed so that the outside lies on the right, and turned about the y
 * axis.
 */
#include "platform/render/mesh_generators.h"

#include <cmath>
#include <numbers>

#include "platform/render/mesh_atlas.h"
#include "platform/render/mesh_build.h"
#include "platform/render/mesh_checks.h"

namespace sudsy {

using namespace mesh_internal;

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// A point on a circle of the profile plane at `angle` radians, in double for exact poles.
Vec2 CirclePoint(double angle) {
    // x is the radius direction and y the height, so the same pair serves as the outward normal of
    // a profile row.
    return {static_cast<float>(std::cos(angle)), static_cast<float>(std::sin(angle))};
}

}  // namespace

Mesh MakeBox(const BoxDef& def) {
    RequirePositive("box", "size.x", def.size.x);
    RequirePositive("box", "size.y", def.size.y);
    RequirePositive("box", "size.z", def.size.z);
    RequireCount("box", "subdivisions", def.subdivisions, 1);
    RequireGutter("box", def.uvGutter);

    // Each face's u is cross(normal, v), so that seen from outside u runs right and v up.
    struct Face {
        Vec3 normal, v;
    };
    // The order matters only in that chartSizes and rects follow it: rects[f] belongs to faces[f].
    const Face faces[] = {{{1, 0, 0}, {0, 1, 0}}, {{-1, 0, 0}, {0, 1, 0}},
                          {{0, 0, 1}, {0, 1, 0}}, {{0, 0, -1}, {0, 1, 0}},
                          {{0, 1, 0}, {0, 0, 1}}, {{0, -1, 0}, {0, 0, 1}}};
    const Vec3 half = def.size * 0.5f;
    std::vector<Vec2> chartSizes;
    for (const Face& face : faces) {
        const Vec3 u = glm::cross(face.normal, face.v);
        // The axes are unit vectors, so multiplying by the size picks out one dimension. For size
        // (2, 3, 4), the +x face has u along z and v along y, giving a chart of 4 by 3.
        chartSizes.push_back({glm::length(u * def.size), glm::length(face.v * def.size)});
    }
    const std::vector<UvRect> rects = PackCharts(chartSizes, def.uvGutter);
    Mesh mesh;
    for (size_t f = 0; f < 6; ++f) {
        const Face& face = faces[f];
        const Vec3 uAxis = glm::cross(face.normal, face.v) * def.size;
        const Vec3 vAxis = face.v * def.size;
        // The face's centre less half of both edges: the +x face of a (2, 3, 4) box starts at (1,
        // -1.5, -2).
        const Vec3 corner = face.normal * half - 0.5f * (uAxis + vAxis);
        AppendGrid(mesh, corner, uAxis, vAxis, face.normal, def.subdivisions, def.subdivisions,
                   rects[f]);
    }
    return Finish(std::move(mesh), "box");
}

Mesh MakeSphere(const SphereDef& def) {
    RequirePositive("sphere", "radius", def.radius);
    RequireCount("sphere", "segments", def.segments, 3);
    RequireCount("sphere", "rings", def.rings, 2);
    RequireGutter("sphere", def.uvGutter);

    std::vector<ProfileRow> rows;
    for (int k = 0; k <= def.rings; ++k) {
        // Latitude climbs from -90 to +90 degrees; with 4 rings, k = 1 is at -45.
        const Vec2 n = CirclePoint(std::numbers::pi * (double(k) / def.rings - 0.5));
        const bool pole = k == 0 || k == def.rings;
        // The cosine at a pole is not exactly 0 after rounding, so the radius and the vertical
        // normal are set outright. AppendRevolve then turns the row into a fan.
        rows.push_back({pole ? 0.0f : def.radius * n.x, def.radius * n.y,
                        pole ? Vec2(0, n.y > 0 ? 1 : -1) : n, float(k) / float(def.rings)});
    }
    Mesh mesh;
    // The radius would scale both sides alike, so it is left out; a lone chart fills the square
    // whatever its proportions.
    AppendRevolve(mesh, rows, def.segments, PackCharts({{2 * kPi, kPi}}, def.uvGutter)[0]);
    return Finish(std::move(mesh), "sphere");
}

Mesh MakeCylinder(const CylinderDef& def) {
    RequirePositive("cylinder", "radius", def.radius);
    RequirePositive("cylinder", "height", def.height);
    RequireCount("cylinder", "segments", def.segments, 3);
    RequireCount("cylinder", "heightSegments", def.heightSegments, 1);
    RequireCount("cylinder", "capRings", def.capRings, 1);
    RequireGutter("cylinder", def.uvGutter);

    const float r = def.radius, h = def.height;
    // The side unrolls to circumference by height and each cap takes a square of its diameter, so
    // all of them share one texture scale before packing stretches the layout. The side is
    // rects[0], the bottom rects[1] and the top rects[2].
    std::vector<Vec2> chartSizes = {{2 * kPi * r, h}};
    if (def.caps) chartSizes.insert(chartSizes.end(), 2, Vec2(2 * r));
    const std::vector<UvRect> rects = PackCharts(chartSizes, def.uvGutter);

    std::vector<ProfileRow> rows;
    for (int k = 0; k <= def.heightSegments; ++k) {
        const float t = float(k) / float(def.heightSegments);
        // The side's normals are purely radial, and the caps bring their own rim vertices with
        // vertical normals, so the rim stays a hard edge.
        rows.push_back({r, h * (t - 0.5f), {1, 0}, t});
    }
    Mesh mesh;
    AppendRevolve(mesh, rows, def.segments, rects[0]);
    if (def.caps) {
        AppendDisc(mesh, -0.5f * h, r, false, def.segments, def.capRings, rects[1]);
        AppendDisc(mesh, 0.5f * h, r, true, def.segments, def.capRings, rects[2]);
    }
    return Finish(std::move(mesh), "cylinder");
}

Mesh MakeCapsule(const CapsuleDef& def) {
    RequirePositive("capsule", "radius", def.radius);
    RequirePositive("capsule", "height", def.height);
    RequireCount("capsule", "segments", def.segments, 3);
    RequireCount("capsule", "rings", def.rings, 1);
    RequireCount("capsule", "heightSegments", def.heightSegments, 1);
    RequireGutter("capsule", def.uvGutter);
    const float r = def.radius;
    if (def.height < 2 * r) {
        Fail("capsule", "height " + FloatText(def.height) + " must be at least twice the radius " +
                            FloatText(r));
    }
    const float straight = def.height - 2 * r;
    const float length = kPi * r + straight;  // along the profile, pole to pole

    // One smooth profile: bottom quarter circle, the straight side, top quarter circle; v runs
    // by distance along it so the chart keeps the surface's proportions.
    std::vector<ProfileRow> rows;
    // k counts through both quarter arcs, from -90 degrees at 0 through 0 at `rings` to +90 at 2 *
    // rings. `rings` is therefore the count for one end, not for the whole capsule.
    const auto addArc = [&](float centreY, int from, int to, float startDistance) {
        for (int k = from; k <= to; ++k) {
            const double angle = std::numbers::pi / 2 * (double(k) / def.rings - 1.0);
            const Vec2 n = CirclePoint(angle);
            const bool pole = k == 0 || k == 2 * def.rings;
            // The angle already accounts for the bottom quarter circle, so the top arc passes only
            // `straight` as its start: with radius 1 and straight 2, the top pole is at 2 + pi,
            // the full length.
            const float distance = startDistance + r * float(angle + std::numbers::pi / 2);
            rows.push_back({pole ? 0.0f : r * n.x, centreY + r * n.y,
                            pole ? Vec2(0, n.y > 0 ? 1 : -1) : n, distance / length});
        }
    };
    addArc(-0.5f * straight, 0, def.rings, 0);
    // The lower equator was the bottom arc's last row, so the side starts at k = 1 and the top arc
    // at rings + 1. Repeating a row would add a band of no height. When the height is exactly
    // twice the radius, the arcs share that one equator.
    if (straight > 0) {
        for (int k = 1; k <= def.heightSegments; ++k) {
            const float t = float(k) / float(def.heightSegments);
            rows.push_back(
                {r, straight * (t - 0.5f), {1, 0}, (0.5f * kPi * r + t * straight) / length});
        }
    }
    addArc(0.5f * straight, def.rings + 1, 2 * def.rings, straight);
    // Rounding in the distances could leave the top pole slightly off 1, and so off the edge of
    // its chart.
    rows.back().v = 1.0f;

    Mesh mesh;
    AppendRevolve(mesh, rows, def.segments, PackCharts({{2 * kPi * r, length}}, def.uvGutter)[0]);
    return Finish(std::move(mesh), "capsule");
}

Mesh MakePlane(const PlaneDef& def) {
    RequirePositive("plane", "size.x", def.size.x);
    RequirePositive("plane", "size.y", def.size.y);
    RequireCount("plane", "subdivisionsX", def.subdivisionsX, 1);
    RequireCount("plane", "subdivisionsZ", def.subdivisionsZ, 1);
    RequireGutter("plane", def.uvGutter);

    Mesh mesh;
    // size.y is the depth along z; the plane lies at y = 0, centred on the origin.
    AppendGrid(mesh, {-0.5f * def.size.x, 0, -0.5f * def.size.y}, {def.size.x, 0, 0},
               {0, 0, def.size.y}, {0, 1, 0}, def.subdivisionsX, def.subdivisionsZ,
               PackCharts({def.size}, def.uvGutter)[0]);
    return Finish(std::move(mesh), "plane");
}

Mesh MakeDisc(const DiscDef& def) {
    RequirePositive("disc", "radius", def.radius);
    RequireCount("disc", "segments", def.segments, 3);
    RequireCount("disc", "rings", def.rings, 1);
    RequireGutter("disc", def.uvGutter);

    Mesh mesh;
    // The chart is the square around the disc, so its corners stay unused.
    AppendDisc(mesh, 0, def.radius, true, def.segments, def.rings,
               PackCharts({Vec2(2 * def.radius)}, def.uvGutter)[0]);
    return Finish(std::move(mesh), "disc");
}

Mesh MakeTorus(const TorusDef& def) {
    RequirePositive("torus", "majorRadius", def.majorRadius);
    RequirePositive("torus", "minorRadius", def.minorRadius);
    RequireCount("torus", "segments", def.segments, 3);
    RequireCount("torus", "sides", def.sides, 3);
    RequireGutter("torus", def.uvGutter);
    // Equal radii are refused too: the inner equator would reach radius 0, and AppendRevolve would
    // treat that row as a pole.
    if (def.minorRadius >= def.majorRadius) {
        Fail("torus", "minorRadius " + FloatText(def.minorRadius) +
                          " must be less than majorRadius " + FloatText(def.majorRadius) +
                          ", or the tube passes through the axis");
    }

    // The tube's cross-section starts at its outer equator and climbs, outside on the right.
    std::vector<ProfileRow> rows;
    // The last row repeats the first one's position with v = 1 instead of 0, closing the tube with
    // a UV seam. Its angle is given as exactly 0 so that the two rows coincide.
    for (int k = 0; k <= def.sides; ++k) {
        const Vec2 n = CirclePoint(k == def.sides ? 0.0 : 2 * std::numbers::pi * k / def.sides);
        rows.push_back({def.majorRadius + def.minorRadius * n.x, def.minorRadius * n.y, n,
                        float(k) / float(def.sides)});
    }
    // The chart's width is measured at the outer equator, the longest way round.
    const float outer = def.majorRadius + def.minorRadius;
    Mesh mesh;
    AppendRevolve(mesh, rows, def.segments,
                  PackCharts({{2 * kPi * outer, 2 * kPi * def.minorRadius}}, def.uvGutter)[0]);
    return Finish(std::move(mesh), "torus");
}

}  // namespace sudsy
