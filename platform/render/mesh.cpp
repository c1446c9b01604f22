#include "platform/render/mesh.h"

#include <cmath>

namespace sudsy {

Bounds Mesh::bounds() const {
    if (positions.empty()) return {};
    Bounds box{positions[0], positions[0]};
    for (const Vec3& p : positions) {
        box.min = glm::min(box.min, p);
        box.max = glm::max(box.max, p);
    }
    return box;
}

Bounds TransformBounds(const Bounds& local, const Mat4& m) {
    // Each world axis gathers the absolute reach of every local half extent along it.
    const Vec3 centre = Vec3(m * Vec4(local.center(), 1.0f));
    const Vec3 half = local.size() * 0.5f;
    Vec3 reach(0);
    for (int column = 0; column < 3; ++column) {
        reach += glm::abs(Vec3(m[column])) * half[column];
    }
    return {centre - reach, centre + reach};
}

namespace {

// Any unit vector perpendicular to n, for vertices whose UVs give no direction.
Vec3 AnyPerpendicular(Vec3 n) {
    const Vec3 other = std::abs(n.x) < 0.9f ? Vec3(1, 0, 0) : Vec3(0, 1, 0);
    return glm::normalize(glm::cross(other, n));
}

}  // namespace

void ComputeTangents(Mesh& mesh) {
    const size_t count = mesh.positions.size();
    std::vector<Vec3> alongU(count, Vec3(0)), alongV(count, Vec3(0));
    for (size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
        const uint32_t i0 = mesh.indices[t], i1 = mesh.indices[t + 1], i2 = mesh.indices[t + 2];
        const Vec3 e1 = mesh.positions[i1] - mesh.positions[i0];
        const Vec3 e2 = mesh.positions[i2] - mesh.positions[i0];
        const Vec2 d1 = mesh.uvs[i1] - mesh.uvs[i0];
        const Vec2 d2 = mesh.uvs[i2] - mesh.uvs[i0];
        const float det = d1.x * d2.y - d2.x * d1.y;
        if (std::abs(det) < 1e-20f) continue;
        // Surface change per unit of u and of v; their length is the chart's stretch, the same
        // for big and small triangles, so each neighbour of a vertex gets an equal say.
        const Vec3 du = (e1 * d2.y - e2 * d1.y) / det;
        const Vec3 dv = (e2 * d1.x - e1 * d2.x) / det;
        for (const uint32_t i : {i0, i1, i2}) {
            alongU[i] += du;
            alongV[i] += dv;
        }
    }
    mesh.tangents.resize(count);
    for (size_t i = 0; i < count; ++i) {
        const Vec3 n = mesh.normals[i];
        Vec3 t = alongU[i] - n * glm::dot(n, alongU[i]);
        const float length = glm::length(t);
        t = length > 1e-12f ? t / length : AnyPerpendicular(n);
        const float w = glm::dot(glm::cross(n, t), alongV[i]) < 0 ? -1.0f : 1.0f;
        mesh.tangents[i] = Vec4(t, w);
    }
}

}  // namespace sudsy
