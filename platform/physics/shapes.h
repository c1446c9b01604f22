#pragma once
// Internal: Bullet shapes built from a collider's description and its world scale.
#include <btBulletDynamicsCommon.h>

#include <memory>

#include "platform/physics/physics.h"

namespace sudsy::physics_detail {

struct BuiltShape {
    std::unique_ptr<btCollisionShape> shape;    // null: the collider has no usable shape
    std::unique_ptr<btTriangleMesh> triangles;  // a static mesh's triangles, owned beside it
};

// Builds the shape centred on its own origin (the centre offset goes into the pose). Meshes
// become convex hulls when `convexOnly` is set.
BuiltShape BuildShape(const ColliderShape& desc, Vec3 scale, bool convexOnly);

// A mesh point with the object's scale applied.
btVector3 ToScaled(Vec3 p, Vec3 scale);

// Where the built shape sits in its object's space, scale applied.
Vec3 ScaledCenter(const ColliderShape& desc, Vec3 scale);

}  // namespace sudsy::physics_detail
