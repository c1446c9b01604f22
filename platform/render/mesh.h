#pragma once
// Triangle meshes as the generators make them: positions, normals, tangents, UVs laid out
// without overlap in [0,1]^2, and blend-shape targets.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/math.h"

namespace sudsy {

struct BlendShape {
    std::string name;
    std::vector<Vec3> positions;  // full target positions, one per vertex
    std::vector<Vec3> normals;    // target normals (may be empty: base normals are kept)
};

struct Bounds {
    Vec3 min{0};
    Vec3 max{0};
    Vec3 center() const { return (min + max) * 0.5f; }
    Vec3 size() const { return max - min; }
};

struct Mesh {
    std::string name;
    std::vector<Vec3> positions;
    std::vector<Vec3> normals;
    std::vector<Vec4> tangents;  // xyz tangent, w handedness
    std::vector<Vec2> uvs;
    std::vector<uint32_t> indices;  // triangles, three per face
    std::vector<BlendShape> blendShapes;

    size_t vertexCount() const { return positions.size(); }
    size_t triangleCount() const { return indices.size() / 3; }
    // The smallest axis-aligned box around the positions; all zero for an empty mesh.
    Bounds bounds() const;
};

// The axis-aligned box around `local` carried through the affine transform `m` (a local-to-world
// matrix): it holds all eight transformed corners.
Bounds TransformBounds(const Bounds& local, const Mat4& m);

// Fills mesh.tangents from positions, normals, UVs and triangles: xyz is the unit direction of
// increasing u, perpendicular to the normal; w is +1 or -1 so that w * cross(normal, xyz) points
// the way v increases.
void ComputeTangents(Mesh& mesh);

// Blends the mesh's shapes into the output arrays (resized to the vertex count). weights0to100[i]
// moves every vertex that percentage of the way to shape i's target; weights are clamped to
// 0..100, several shapes add their deltas, missing weights count as 0 and extra ones are ignored.
// Blended normals are renormalised.
void ApplyBlendShapes(const Mesh& mesh, const std::vector<float>& weights0to100,
                      std::vector<Vec3>& outPositions, std::vector<Vec3>& outNormals);

}  // namespace sudsy
