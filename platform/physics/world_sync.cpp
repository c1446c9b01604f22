// Bringing the Bullet world up to date with the scene: which colliders take part, which body
// each belongs to, their shapes, and every pose.
#include <algorithm>
#include <cmath>

#include "platform/physics/world.h"

namespace sudsy::physics_detail {

namespace {
// Collision filter groups: static colliders never pair with each other.
constexpr int kStaticGroup = 1, kKinematicGroup = 2, kDynamicGroup = 4;
// Kept as each Bullet object's user index, so that Resolve knows which slot type the untyped user
// pointer holds.
constexpr int kColliderTag = 1, kBodyTag = 2;

int GroupOf(Motion m) {
    return m == Motion::Static      ? kStaticGroup
           : m == Motion::Kinematic ? kKinematicGroup
                                    : kDynamicGroup;
}
// Bullet pairs two objects only if each one's group is in the other's mask. Static gets 2 | 4 = 6,
// which leaves out its own bit; moving ones get 1 | 2 | 4 = 7.
int MaskOf(Motion m) {
    return m == Motion::Static ? (kKinematicGroup | kDynamicGroup)
                               : (kStaticGroup | kKinematicGroup | kDynamicGroup);
}

// The limit is on the squared distance, so 1e-12 means a millionth of a unit. The absolute value
// is there because q and -q are the same rotation.
bool Near(const Pose& a, const Pose& b) {
    const Vec3 d = a.position - b.position;
    return glm::dot(d, d) < 1e-12f && std::abs(glm::dot(a.rotation, b.rotation)) > 1 - 1e-7f;
}

Pose PoseOf(const Transform& t) {
    return {t.position(), t.rotation()};
}

// Turns the world offset into the parent's axes: a parent at (1, 0, 0) turned 90 degrees about y
// has a child at (1, 0, -2) sitting at (2, 0, 0). Scale plays no part, since shapes are built with
// their world scale.
Pose Relative(const Pose& parent, const Pose& child) {
    const Quat inv = glm::inverse(parent.rotation);
    return {inv * (child.position - parent.position), glm::normalize(inv * child.rotation)};
}

// Reads builtFrom and builtScale, so SyncCollider must have refreshed them first.
Pose ColliderPose(const ColliderSlot& c) {
    const Transform& t = c.collider->transform();
    const Quat r = t.rotation();
    return {t.position() + r * ScaledCenter(c.builtFrom, c.builtScale), r};
}

// Unity-style drag (v /= 1 + drag dt each step) as Bullet's damping (v *= (1 - d)^dt).
float Damping(float drag, float dt) {
    if (drag <= 0 || dt <= 0) return 0;
    // With drag 1 and dt 0.02 this is 1 - (1 / 1.02)^50, about 0.63; Bullet's (1 - d)^0.02 then
    // gives back 1 / 1.02 per step.
    return std::clamp(1.0f - std::pow(1.0f / (1.0f + dt * drag), 1.0f / dt), 0.0f, 1.0f);
}
}  // namespace

// The passes depend on their order: body states first, because FindOwner and SyncOwnObject read
// them; then colliders, which fill the wanted lists; then bodies, which turn those lists into
// compounds; last the colliders' own objects.
void World::Sync(bool forStep) {
    for (auto& b : bodies_) {
        b->active = b->body->isActiveAndEnabled();
        b->motion = b->body->isKinematic ? Motion::Kinematic : Motion::Dynamic;
    }
    // Old shapes stay alive until every compound and object has let go of them.
    std::vector<BuiltShape>& retired = retiredShapes_;
    retired.clear();
    for (auto& b : bodies_) b->wanted.clear();
    for (auto& c : colliders_) {
        SyncCollider(*c, retired);
        // A trigger stays out of the compound even when a body owns it; SyncOwnObject gives it an
        // object instead.
        if (c->active && c->owner != nullptr && !c->collider->isTrigger)
            c->owner->wanted.push_back(c.get());
    }
    for (auto& b : bodies_) SyncBody(*b, forStep);
    for (auto& c : colliders_) SyncOwnObject(*c);
    retired.clear();  // nothing holds the old shapes any more
}

// Climbs from the collider's own object through its parents, so the nearest active body wins. An
// inactive or unregistered body is passed over and one further up may take the collider; null
// makes it static.
BodySlot* World::FindOwner(const Collider& collider) const {
    for (const Transform* t = &collider.transform(); t != nullptr; t = t->parent()) {
        const Rigidbody* r = t->object().GetComponent<Rigidbody>();
        if (r != nullptr && r->slot_ != nullptr && r->slot_->active) return r->slot_;
    }
    return nullptr;
}

ColliderSlot* World::Resolve(const btCollisionObject* object, int childIndex) const {
    if (object->getUserIndex() == kColliderTag)
        return static_cast<ColliderSlot*>(object->getUserPointer());
    if (object->getUserIndex() != kBodyTag) return nullptr;
    const auto* b = static_cast<const BodySlot*>(object->getUserPointer());
    // Compound children are added in the order of members, so the child index is also the member
    // index.
    if (childIndex >= 0 && childIndex < static_cast<int>(b->members.size()))
        return b->members[childIndex];
    // Without a usable index the collider is certain only if the body has exactly one; otherwise
    // the result is null, not a guess.
    return b->members.size() == 1 ? b->members[0] : nullptr;
}

void World::SyncCollider(ColliderSlot& c, std::vector<BuiltShape>& retired) {
    Collider& col = *c.collider;
    c.shapeChanged = false;
    c.active = col.isActiveAndEnabled();
    c.owner = c.active ? FindOwner(col) : nullptr;
    if (!c.active) return;
    const ColliderShape desc = col.shape();
    const Vec3 scale = col.transform().lossyScale();
    // Being owned decides how the shape is built, so gaining or losing a body forces a rebuild
    // even if nothing else changed.
    const bool convex = c.owner != nullptr;
    if (!c.everBuilt || !(desc == c.builtFrom) || scale != c.builtScale ||
        convex != c.builtConvex) {
        // A compound or collision object may still point at the old shape, so it is parked here
        // and freed at the end of Sync, after both have switched over.
        retired.push_back(std::move(c.built));
        c.builtFrom = desc;
        c.builtScale = scale;
        c.builtConvex = convex;
        c.built = BuildShape(desc, scale, convex);
        // Set even if no shape came out, so that an unchanged collider without one is not built
        // again on each sync.
        c.everBuilt = true;
        c.shapeChanged = true;
    }
    if (!c.built.shape) {  // a mesh collider without a mesh takes part in nothing
        c.active = false;
        c.owner = nullptr;
    }
}

void World::SyncBody(BodySlot& b, bool forStep) {
    if (!b.active) {
        RemoveBodyFromWorld(b);
        // Its members may change shape meanwhile: let go of them and rebuild on return.
        if (b.compound)
            while (b.compound->getNumChildShapes() > 0)
                b.compound->removeChildShapeByIndex(b.compound->getNumChildShapes() - 1);
        b.members.clear();
        b.memberPoses.clear();
        b.rebuild = true;
        return;
    }
    Rigidbody& r = *b.body;
    if (!b.rb) {
        b.compound = std::make_unique<btCompoundShape>(true);
        b.motionState = std::make_unique<btDefaultMotionState>(ToBt(PoseOf(r.transform())));
        // The mass of 1 does not last: builtMass starts at -1, so the mass step below sets the
        // real value in this same call.
        btRigidBody::btRigidBodyConstructionInfo info(1, b.motionState.get(), b.compound.get());
        b.rb = std::make_unique<btRigidBody>(info);
        b.rb->setUserPointer(&b);
        b.rb->setUserIndex(kBodyTag);
        // Keeps Bullet from giving the body the world's gravity when it is added; the setGravity
        // call below decides it by useGravity.
        b.rb->setFlags(b.rb->getFlags() | BT_DISABLE_WORLD_GRAVITY);
    }

    // The pose the body takes before this step.
    Pose pose = PoseOf(r.transform());
    // Move requests count only in a sync for a step. A query's sync leaves them pending and uses
    // the transform as it stands.
    if (forStep && (r.movePosition_ || r.moveRotation_)) {
        if (r.movePosition_) pose.position = *r.movePosition_;
        if (r.moveRotation_) pose.rotation = *r.moveRotation_;
    }

    const std::vector<ColliderSlot*>& want = b.wanted;
    bool rebuild = b.rebuild || want != b.members;
    for (ColliderSlot* c : want) rebuild = rebuild || c->shapeChanged;
    // Members sit relative to the body's transform (a move request shifts the whole body).
    const Pose frame = PoseOf(r.transform());
    std::vector<Pose>& poses = poses_;
    poses.clear();
    for (ColliderSlot* c : want) poses.push_back(Relative(frame, ColliderPose(*c)));

    if (rebuild) {
        // Taking the body out first drops its broadphase proxy and cached pairs, which would
        // otherwise refer to the old children.
        RemoveBodyFromWorld(b);
        while (b.compound->getNumChildShapes() > 0)
            b.compound->removeChildShapeByIndex(b.compound->getNumChildShapes() - 1);
        for (size_t i = 0; i < want.size(); ++i)
            b.compound->addChildShape(ToBt(poses[i]), want[i]->built.shape.get());
        b.members = want;
        b.memberPoses = poses;
        b.rebuild = false;
        // Real masses here are 0 or at least 1e-4, so -1 matches none and makes the step below
        // work out the inertia for the new children.
        b.builtMass = -1;
    } else {
        bool moved = false;
        for (size_t i = 0; i < poses.size(); ++i) {
            // The comparison is with the pose last applied, not last seen, so a slow drift adds up
            // until it passes the tolerance.
            if (Near(poses[i], b.memberPoses[i])) continue;
            // The false puts off the bounds, which are then recalculated once after the loop
            // instead of per child.
            b.compound->updateChildTransform(static_cast<int>(i), ToBt(poses[i]), false);
            b.memberPoses[i] = poses[i];
            moved = true;
        }
        if (moved) b.compound->recalculateLocalAabb();
    }

    const bool kinematic = b.motion == Motion::Kinematic;
    const bool wasKinematic =
        (b.rb->getCollisionFlags() & btCollisionObject::CF_KINEMATIC_OBJECT) != 0;
    // Bullet reads mass 0 as immovable, so a dynamic body is held at 0.0001 or more.
    const float mass = kinematic ? 0.0f : std::max(r.mass, 1e-4f);
    if (mass != b.builtMass || kinematic != wasKinematic) {
        RemoveBodyFromWorld(b);
        btVector3 inertia(0, 0, 0);
        if (!kinematic) {
            // An empty compound has no extent to take inertia from, so a tenth of the mass is used
            // on each axis: mass 2 gives 0.2.
            if (b.members.empty())
                inertia = btVector3(1, 1, 1) * (0.1f * mass);
            else
                b.compound->calculateLocalInertia(mass, inertia);
        }
        b.rb->setMassProps(mass, inertia);
        // Read after setMassProps, which itself sets the static flag for mass 0 and clears it
        // otherwise.
        int flags = b.rb->getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT);
        if (kinematic)
            flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
        else
            flags &= ~btCollisionObject::CF_STATIC_OBJECT;
        b.rb->setCollisionFlags(flags);
        b.rb->updateInertiaTensor();
        if (kinematic != wasKinematic) {
            // A body let go by its animation starts at rest, as a dropped object does.
            b.rb->setLinearVelocity(btVector3(0, 0, 0));
            b.rb->setAngularVelocity(btVector3(0, 0, 0));
        }
        b.builtMass = mass;
    }

    const float dt = engine_.time.fixedDeltaTime;
    b.rb->setDamping(Damping(r.drag, dt), Damping(r.angularDrag, dt));
    const int f = r.constraints;
    // A factor of 0 stops motion along that axis. ApplyRequests scales the requested velocity
    // changes by these same factors, so they must be set before it runs.
    b.rb->setLinearFactor(btVector3((f & kFreezePositionX) ? 0 : 1, (f & kFreezePositionY) ? 0 : 1,
                                    (f & kFreezePositionZ) ? 0 : 1));
    b.rb->setAngularFactor(btVector3((f & kFreezeRotationX) ? 0 : 1, (f & kFreezeRotationY) ? 0 : 1,
                                     (f & kFreezeRotationZ) ? 0 : 1));

    const btTransform target = ToBt(pose);
    if (kinematic) {
        // Bullet fetches a kinematic body's pose from its motion state at each step, so setting
        // the body alone would not hold.
        b.motionState->setWorldTransform(target);
        b.rb->setWorldTransform(target);
        // Bullet derives a kinematic body's velocity from the gap between this pose and the new
        // one. Setting it on each sync would close the gap and the body would push others as if at
        // rest.
        if (!b.inWorld) b.rb->setInterpolationWorldTransform(target);
        // Forgetting the pose makes the body take its transform's place when it next becomes
        // dynamic.
        b.written.reset();
    } else if (!b.written || !Near(pose, *b.written) || (forStep && r.movePosition_) ||
               (forStep && r.moveRotation_)) {
        // The simulation owns a dynamic body's pose. Only a transform that differs from what
        // WriteBack stored, or a move request, was moved from outside and is pushed into Bullet.
        b.rb->setWorldTransform(target);
        b.rb->setInterpolationWorldTransform(target);
        b.motionState->setWorldTransform(target);
        b.written = pose;
    }

    if (!b.inWorld) AddBodyToWorld(b);
    b.rb->setGravity(r.useGravity && !kinematic ? ToBt(gravity) : btVector3(0, 0, 0));
    if (forStep) ApplyRequests(b);
    // Refreshes the bounds at once, so that a ray cast before the next step finds the body where
    // it now is.
    world_->updateSingleAabb(b.rb.get());
}

void World::AddBodyToWorld(BodySlot& b) {
    if (b.inWorld) return;
    // Group and mask are fixed on adding, which is why a change of motion takes the body out
    // first.
    world_->addRigidBody(b.rb.get(), GroupOf(b.motion), MaskOf(b.motion));
    b.rb->setActivationState(DISABLE_DEACTIVATION);
    b.inWorld = true;
}

// Does nothing if the body is already out. The Bullet body itself is kept, and the next sync that
// finds it active adds it again.
void World::RemoveBodyFromWorld(BodySlot& b) {
    if (!b.inWorld) return;
    world_->removeRigidBody(b.rb.get());
    b.inWorld = false;
}

void World::SyncOwnObject(ColliderSlot& c) {
    const bool trigger = c.collider->isTrigger;
    const bool need = c.active && c.built.shape && (c.owner == nullptr || trigger);
    if (!need) {
        RemoveOwnObject(c);
        return;
    }
    // An owned trigger takes its body's motion and so its filter group; as a static one it would
    // never pair with static colliders.
    const Motion motion = c.owner != nullptr ? c.owner->motion : Motion::Static;
    const Pose pose = ColliderPose(c);
    if (!c.object) {
        c.object = std::make_unique<btCollisionObject>();
        c.object->setUserPointer(&c);
        c.object->setUserIndex(kColliderTag);
    }
    if (c.inWorld && (c.shapeChanged || motion != c.objectMotion || trigger != c.objectTrigger))
        RemoveOwnObject(c);
    if (!c.inWorld) {
        // A trigger on a dynamic body is flagged kinematic too, since its pose is copied from the
        // transform and not simulated.
        int flags = motion == Motion::Static ? btCollisionObject::CF_STATIC_OBJECT
                                             : btCollisionObject::CF_KINEMATIC_OBJECT;
        if (trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
        c.object->setCollisionFlags(flags);
        c.object->setCollisionShape(c.built.shape.get());
        c.object->setWorldTransform(ToBt(pose));
        c.object->setInterpolationWorldTransform(ToBt(pose));
        world_->addCollisionObject(c.object.get(), GroupOf(motion), MaskOf(motion));
        c.object->setActivationState(DISABLE_DEACTIVATION);
        c.inWorld = true;
        c.objectMotion = motion;
        c.objectTrigger = trigger;
        c.objectPose = pose;
    } else if (!Near(pose, c.objectPose)) {
        c.object->setWorldTransform(ToBt(pose));
        c.object->setInterpolationWorldTransform(ToBt(pose));
        world_->updateSingleAabb(c.object.get());
        c.objectPose = pose;
    }
}

// The object is kept for reuse. While out it may still hold a retired shape, so SyncOwnObject sets
// the shape again before adding it.
void World::RemoveOwnObject(ColliderSlot& c) {
    if (!c.inWorld) return;
    world_->removeCollisionObject(c.object.get());
    c.inWorld = false;
}

}  // namespace sudsy::physics_detail
