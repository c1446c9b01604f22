#pragma once
// Checks of mesh invariants shared by the mesh tests. Each returns an AssertionResult naming the
// first offending vertex or triangle.
#include <gtest/gtest.h>

#include <functional>

#include "platform/render/mesh.h"

namespace sudsy::mesh_test {

// Attribute arrays agree in length and every index names a vertex.
::testing::AssertionResult IndicesValid(const Mesh& mesh);

// Normals have unit length and each triangle winds counter-clockwise seen from the side its
// normals face: in our left-handed space cross(b - a, c - a) points against them.
::testing::AssertionResult NormalsAgreeWithWinding(const Mesh& mesh);

// Every normal points away from the nearest point of the shape's core (its centre, its axis...).
::testing::AssertionResult NormalsPointAway(const Mesh& mesh,
                                            const std::function<Vec3(Vec3)>& coreNear);

// Tangents are unit, perpendicular to the normal, follow increasing u and have handedness -1.
::testing::AssertionResult TangentsFollowUnmirroredUVs(const Mesh& mesh);

// UVs lie inside the border gutter, no two triangles share a texel unless they are the same surface
// point there, distinct charts never touch, and no triangle has zero UV area. Rasterises at
// `resolution` texels a side.
::testing::AssertionResult UvLayoutIsOneToOne(const Mesh& mesh, float gutter, int resolution);

// Every edge, welded by position, is used once in each direction: closed and consistently wound.
::testing::AssertionResult IsClosedSurface(const Mesh& mesh);

double SurfaceArea(const Mesh& mesh);
// The volume enclosed by a closed mesh; positive when it winds as the generators promise.
double EnclosedVolume(const Mesh& mesh);
// The summed UV area of all triangles.
double UvArea(const Mesh& mesh);

}  // namespace sudsy::mesh_test
