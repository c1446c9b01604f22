#pragma once
// Internal to the generators: appends charts of triangles to a mesh under construction. Every
// function winds its triangles counter-clockwise seen from outside (see mesh_generators.h).
#include <vector>

#include "platform/render/mesh.h"
#include "platform/render/mesh_atlas.h"

namespace sudsy::mesh_internal {

// A flat grid: corner + uAxis * s + vAxis * t for s, t in [0, 1], facing `normal`.
void AppendGrid(Mesh& mesh, Vec3 corner, Vec3 uAxis, Vec3 vAxis, Vec3 normal, int cellsU,
                int cellsV, const UvRect& rect);

// A flat disc around the y axis at height y, facing +y or -y, mapped straight onto `rect`.
void AppendDisc(Mesh& mesh, float y, float radius, bool facingUp, int segments, int rings,
                const UvRect& rect);

// One row of a profile turned about the y axis; normal is in (radius, height) terms and v is
// the row's place along the chart.
struct ProfileRow {
    float radius = 0;
    float y = 0;
    Vec2 normal{1, 0};
    float v = 0;
};

// Turns a smooth run of profile rows about the y axis (u = angle / 360 degrees). The profile must
// keep the outside on its right (radius right, height up). Rows on the axis become a fan of
// triangles with one vertex per segment.
void AppendRevolve(Mesh& mesh, const std::vector<ProfileRow>& rows, int segments,
                   const UvRect& rect);

}  // namespace sudsy::mesh_internal
