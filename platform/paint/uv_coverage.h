#pragma once
// Internal to the paint module: which triangle owns each texel of a layer's texture.
#include <cstdint>
#include <vector>

#include "platform/core/math.h"
#include "platform/render/mesh.h"

namespace sudsy::paint_internal {

// How far (in texels, from a texel's centre) a triangle reaches beyond its own edges. sqrt(2)
// holds every texel that bilinear filtering reads for a point inside the triangle.
inline constexpr float kBorderReach = 1.41422f;

// One triangle in texel space (texel (x, y) has its centre at (x + 0.5, y + 0.5)), wound
// counter-clockwise, with the mesh vertices its corners came from.
struct TexelTriangle {
    Vec2 corner[3];
    uint32_t vertex[3];
};

// The triangle's corners in texel space; false when it has no area in UV space.
bool MakeTexelTriangle(const Mesh& mesh, size_t triangle, int width, int height,
                       TexelTriangle& out);

// Barycentric weights (of corner 0, 1, 2) of the triangle's point nearest to p.
Vec3 NearestBarycentric(const TexelTriangle& tri, Vec2 p);

// An owner key: the texel's distance to its triangle in 1/180ths of a texel (0 inside) in the
// top 8 bits, the triangle's index below; the smaller key wins, so a texel whose centre lies inside
// a triangle belongs to the first such triangle and any other texel within kBorderReach belongs
// to the nearest one (the first on a tie).
inline constexpr uint32_t kNoOwner = 0xFFFFFFFFu;
inline constexpr uint32_t kMaxTriangles = 1u << 24;
inline uint32_t OwnerTriangle(uint32_t key) {
    return key & (kMaxTriangles - 1);
}

// Per texel of a width x height texture: its owner key, or kNoOwner, into `owner`.
void ResolveOwners(const Mesh& mesh, int width, int height, std::vector<uint32_t>& owner);

}  // namespace sudsy::paint_internal
