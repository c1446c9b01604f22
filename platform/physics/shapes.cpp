/*
 * Turns a collider's description and world scale into a Bullet shape. BuildShape picks the kind,
 * and scale is baked into the dimensions or vertices, so the shape itself carries none. The centre
 * offset is not in the shape; ScaledCenter gives it separately, and the two must be used with the
 * same scale. A mesh that yields nothing usable gives a null shape.
 */
#include "platform/physics/shapes.h"

#include <BulletCollision/CollisionShapes/btConvexHullShape.h>

#include <algorithm>
#include <cmath>

#include "platform/render/mesh.h"

namespace sudsy::physics_detail {

namespace {
// Floor for box half extents and for radii, so a zero size or scale still gives a shape with some
// thickness.
constexpr float kMinExtent = 1e-4f;
// Hulls keep a thin margin so that rays meet them close to the mesh's surface.
constexpr float kHullMargin = 0.005f;
constexpr int kHullPointsBeforeSimplifying = 64;

float MaxAbs(Vec3 v) {
    return std::max({std::abs(v.x), std::abs(v.y), std::abs(v.z)});
}

// Bullet takes the height between the cap centres, not the full height. Radius 0.5, height 2, axis
// y and scale (1, 3, 2) give radius 1, full height 6 and cylinder 4. A height below the diameter
// leaves a cylinder of 0, a sphere.
std::unique_ptr<btCollisionShape> Capsule(const ColliderShape& d, Vec3 scale) {
    const int axis = std::clamp(d.direction, 0, 2);
    const Vec3 s = glm::abs(scale);
    const float across = axis == 0   ? std::max(s.y, s.z)
                         : axis == 1 ? std::max(s.x, s.z)
                                     : std::max(s.x, s.y);
    const float radius = std::max(std::abs(d.radius) * across, kMinExtent);
    const float full = std::abs(d.height) * s[axis];
    const float cylinder = std::max(full - 2 * radius, 0.0f);
    if (axis == 0) return std::make_unique<btCapsuleShapeX>(radius, cylinder);
    if (axis == 2) return std::make_unique<btCapsuleShapeZ>(radius, cylinder);
    return std::make_unique<btCapsuleShape>(radius, cylinder);
}

BuiltShape MeshShape(const Mesh& mesh, Vec3 scale, bool convex) {
    BuiltShape out;
    if (mesh.positions.empty() || mesh.indices.size() < 3) return out;
    if (convex) {
        auto hull = std::make_unique<btConvexHullShape>();
        // False puts off the bounds update for each point; recalcLocalAabb does it once at the
        // end, after the margin that the bounds include is set.
        for (const Vec3& p : mesh.positions) hull->addPoint(ToScaled(p, scale), false);
        if (hull->getNumPoints() > kHullPointsBeforeSimplifying) hull->optimizeConvexHull();
        hull->setMargin(kHullMargin);
        hull->recalcLocalAabb();
        out.shape = std::move(hull);
        return out;
    }
    auto tris = std::make_unique<btTriangleMesh>();
    // An odd number of negative axes mirrors: (-1, 1, 1) does, while (-1, -1, 1) is only a half
    // turn.
    const bool mirrored = scale.x * scale.y * scale.z < 0;
    for (size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
        const uint32_t a = mesh.indices[i], b = mesh.indices[i + 1], c = mesh.indices[i + 2];
        // A triangle with an index out of range is dropped alone; the rest of the mesh still
        // collides.
        if (a >= mesh.positions.size() || b >= mesh.positions.size() || c >= mesh.positions.size())
            continue;
        // Our meshes wind counter-clockwise seen from outside in a left-handed space, so the
        // plain cross product points inward; swapping two corners gives Bullet outward normals,
        // which lets rays skip the inner faces. A mirroring scale has already swapped them.
        const uint32_t second = mirrored ? b : c, third = mirrored ? c : b;
        tris->addTriangle(ToScaled(mesh.positions[a], scale),
                          ToScaled(mesh.positions[second], scale),
                          ToScaled(mesh.positions[third], scale));
    }
    if (tris->getNumTriangles() == 0) return out;
    // The shape refers to the triangle data without owning it, so both leave together in
    // BuiltShape and the triangles must live as long as the shape is used.
    out.shape = std::make_unique<btBvhTriangleMeshShape>(tris.get(), true);
    out.triangles = std::move(tris);
    return out;
}
}  // namespace

btVector3 ToScaled(Vec3 p, Vec3 scale) {
    return {p.x * scale.x, p.y * scale.y, p.z * scale.z};
}

Vec3 ScaledCenter(const ColliderShape& desc, Vec3 scale) {
    // Mesh vertices are already placed in object space, so a mesh has no offset. For the others
    // the scale keeps its sign, and a mirrored object's centre moves to the other side.
    return desc.kind == ColliderShape::Kind::Mesh ? Vec3(0) : desc.center * scale;
}

BuiltShape BuildShape(const ColliderShape& d, Vec3 scale, bool convexOnly) {
    BuiltShape out;
    switch (d.kind) {
        case ColliderShape::Kind::Box: {
            const Vec3 half = glm::max(glm::abs(d.size * scale) * 0.5f, Vec3(kMinExtent));
            out.shape = std::make_unique<btBoxShape>(btVector3(half.x, half.y, half.z));
            break;
        }
        case ColliderShape::Kind::Sphere:
            out.shape = std::make_unique<btSphereShape>(
                std::max(std::abs(d.radius) * MaxAbs(scale), kMinExtent));
            break;
        case ColliderShape::Kind::Capsule:
            out.shape = Capsule(d, scale);
            break;
        case ColliderShape::Kind::Mesh:
            if (d.mesh) out = MeshShape(*d.mesh, scale, d.convex || convexOnly);
            break;
    }
    return out;
}

}  // namespace sudsy::physics_detail
