#pragma once
// Procedural meshes. Fill a definition struct (every field has a default), then call its Make
// function:
//
//     BoxDef def;
//     def.size = {2, 1, 1};
//     Mesh box = MakeBox(def);
//
// Conventions shared by every generator:
// - Space is left-handed, +y up, +z forward. Shapes are centred on the origin, except the lathe,
//   whose heights are taken as given.
// - Winding: each triangle (a, b, c) runs counter-clockwise when seen from outside the surface.
//   In our left-handed space that makes cross(b - a, c - a), computed component-wise, point INTO
//   the surface, opposite the vertex normals. A renderer whose projection keeps +z going into the
//   screen culls back faces with front faces counter-clockwise.
// - UVs: every surface point has its own place in [0,1]^2. Each chart (a box face, a cylinder's
//   side, a cap) is packed apart from the others with at least `uvGutter` between charts and
//   around the border, at one texel density for all charts of a mesh. Seams duplicate vertices so
//   UVs are continuous inside a chart. Seen from outside, u grows to the right and v upwards,
//   so no chart is mirrored and every generated tangent has w = -1.
// - Tangents follow ComputeTangents (mesh.h).
// Bad definitions (non-positive sizes, too few or too many segments, a broken lathe profile)
// throw std::invalid_argument naming the generator and the field.
#include <string>
#include <vector>

#include "platform/render/mesh.h"

namespace sudsy {

// The largest segment, ring or subdivision count a generator accepts.
inline constexpr int kMaxMeshSegments = 1024;

struct BoxDef {
    Vec3 size{1, 1, 1};
    int subdivisions = 1;  // grid cells along each edge of each face
    float uvGutter = 1.0f / 128.0f;
};

// A UV sphere: one chart, u around the y axis, v from the bottom pole to the top one.
struct SphereDef {
    float radius = 0.5f;
    int segments = 32;  // around the y axis
    int rings = 16;     // from pole to pole
    float uvGutter = 1.0f / 128.0f;
};

// Stands on the y axis, from -height/2 to height/2; the side and each cap are charts.
struct CylinderDef {
    float radius = 0.5f;
    float height = 1.0f;
    int segments = 32;
    int heightSegments = 1;
    int capRings = 1;
    bool caps = true;  // false leaves an open tube
    float uvGutter = 1.0f / 128.0f;
};

// A cylinder with hemispherical ends; height is the full height, at least 2 * radius.
struct CapsuleDef {
    float radius = 0.5f;
    float height = 2.0f;
    int segments = 32;
    int rings = 8;  // per hemisphere
    int heightSegments = 1;
    float uvGutter = 1.0f / 128.0f;
};

// A flat grid in the xz plane facing +y; u runs along +x, v along +z.
struct PlaneDef {
    Vec2 size{1, 1};  // along x and z
    int subdivisionsX = 10;
    int subdivisionsZ = 10;
    float uvGutter = 1.0f / 128.0f;
};

// A flat disc in the xz plane facing +y, mapped straight down onto the UV square.
struct DiscDef {
    float radius = 0.5f;
    int segments = 32;
    int rings = 1;
    float uvGutter = 1.0f / 128.0f;
};

// A ring around the y axis: one chart, u around the y axis, v around the tube.
struct TorusDef {
    float majorRadius = 0.5f;  // axis to tube centre
    float minorRadius = 0.2f;  // tube radius, less than majorRadius
    int segments = 32;         // around the y axis
    int sides = 16;            // around the tube
    float uvGutter = 1.0f / 128.0f;
};

// A profile of (radius, height) points turned about the y axis: plates, bowls, tyres, pots.
// Walk the profile with the outside on your right when radius points right and height up, e.g.
// from the bottom centre out and up the outer wall. A profile whose last point equals its first is
// closed (a tyre's cross-section) and gets no caps. Points on the axis (radius 0) close the surface
// there. Corners sharper than creaseAngleDegrees keep hard edges; gentler ones are smoothed.
// The side is one chart (u around, v along the profile); each cap is a chart of its own.
struct LatheDef {
    std::vector<Vec2> profile;  // x = radius (>= 0), y = height; at least two distinct points
    int segments = 32;
    float creaseAngleDegrees = 45.0f;
    bool capStart = true;  // a flat disc facing -y closes an open start off the axis
    bool capEnd = true;    // a flat disc facing +y closes an open end off the axis
    int capRings = 1;
    float uvGutter = 1.0f / 128.0f;
};

Mesh MakeBox(const BoxDef& def);
Mesh MakeSphere(const SphereDef& def);
Mesh MakeCylinder(const CylinderDef& def);
Mesh MakeCapsule(const CapsuleDef& def);
Mesh MakePlane(const PlaneDef& def);
Mesh MakeDisc(const DiscDef& def);
Mesh MakeTorus(const TorusDef& def);
Mesh MakeLathe(const LatheDef& def);

// Adds `target` as a blend shape of `base`: its positions (and normals) become the shape's
// target. The target must share the base's topology, which the same generator with other values
// gives; a different vertex count or triangle list throws std::invalid_argument.
Mesh WithBlendShape(Mesh base, const std::string& name, Mesh target);

}  // namespace sudsy
