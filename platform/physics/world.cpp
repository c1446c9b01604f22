#include "platform/physics/world.h"

#include <algorithm>

namespace sudsy::physics_detail {

World& CurrentWorld() {
    return Engine::Current().Service<World>();
}

World::World(Engine& engine) : engine_(engine), pointer_(engine) {
    config_ = std::make_unique<btDefaultCollisionConfiguration>();
    dispatcher_ = std::make_unique<btCollisionDispatcher>(config_.get());
    broadphase_ = std::make_unique<btDbvtBroadphase>();
    solver_ = std::make_unique<btSequentialImpulseConstraintSolver>();
    world_ = std::make_unique<btDiscreteDynamicsWorld>(dispatcher_.get(), broadphase_.get(),
                                                       solver_.get(), config_.get());
    world_->setGravity(ToBt(gravity));
    // A ray meets a few colliders; the room is taken now rather than by a level's first rays.
    rayCandidates_.reserve(kRayHitsKept);
    rayFound_.reserve(kRayHitsKept);
    rayNearest.Lend()->reserve(kRayHitsKept);
    colliders_.reserve(kSlotsKept);
    bodies_.reserve(kSlotsKept);
    // The steps' touching pairs and the syncs' lists, for a scene's worth of colliders; a pair
    // has at most kContactsPerPair contacts (Bullet's manifold).
    for (PairList* list : {&pairs_, &previous_}) {
        list->pairs.reserve(kPairsKept);
        list->contacts.reserve(kPairsKept * kContactsPerPair);
    }
    touches_.reserve(kPairsKept * kContactsPerPair);
    collisionA_.Lend()->contacts.reserve(kContactsPerPair);
    collisionB_.Lend()->contacts.reserve(kContactsPerPair);
    retiredShapes_.reserve(kSlotsKept);
    poses_.reserve(kSlotsKept);
    stepHandler_ = engine_.AddPhaseHandler(Phase::PhysicsStep, phase_order::kPhysicsSimulation,
                                           [this] { Step(engine_.time.fixedDeltaTime); });
    pointerHandler_ = engine_.AddPhaseHandler(Phase::PointerEvents, phase_order::kColliderPointer,
                                              [this] { pointer_.Update(); });
}

World::~World() {
    engine_.RemovePhaseHandler(stepHandler_);
    engine_.RemovePhaseHandler(pointerHandler_);
    // Components that outlive the world (held elsewhere) must not call back into it.
    for (auto& c : colliders_) {
        RemoveOwnObject(*c);
        c->collider->world_ = nullptr;
        c->collider->slot_ = nullptr;
    }
    for (auto& b : bodies_) {
        RemoveBodyFromWorld(*b);
        b->body->world_ = nullptr;
        b->body->slot_ = nullptr;
    }
}

// ---------------------------------------------------------------------------------------------
// Registration: a component joins when it wakes and leaves when destroyed.

void World::Register(Collider& collider) {
    auto slot = std::make_unique<ColliderSlot>();
    slot->collider = &collider;
    slot->seq = nextSeq_++;
    collider.world_ = this;
    collider.slot_ = slot.get();
    bySeq_[slot->seq] = slot.get();
    colliders_.push_back(std::move(slot));
    KeepListenerRoom(collider.object());
}

void World::KeepListenerRoom(const Object& object) {
    listeners_.Reserve(object.components().size());
}

void World::Unregister(Collider& collider) {
    ColliderSlot* slot = collider.slot_;
    if (slot == nullptr) return;
    RemoveOwnObject(*slot);
    // The body's compound points at this collider's shape: take it apart now.
    for (auto& b : bodies_) {
        if (std::find(b->members.begin(), b->members.end(), slot) == b->members.end()) continue;
        RemoveBodyFromWorld(*b);
        while (b->compound && b->compound->getNumChildShapes() > 0)
            b->compound->removeChildShapeByIndex(b->compound->getNumChildShapes() - 1);
        b->members.clear();
        b->memberPoses.clear();
        b->rebuild = true;
    }
    bySeq_.erase(slot->seq);
    collider.world_ = nullptr;
    collider.slot_ = nullptr;
    colliders_.erase(std::remove_if(colliders_.begin(), colliders_.end(),
                                    [slot](const auto& s) { return s.get() == slot; }),
                     colliders_.end());
}

void World::Register(Rigidbody& body) {
    auto slot = std::make_unique<BodySlot>();
    slot->body = &body;
    // A body has a few colliders; its syncs find their lists ready when it registers at load.
    slot->members.reserve(kBodyCollidersKept);
    slot->wanted.reserve(kBodyCollidersKept);
    slot->memberPoses.reserve(kBodyCollidersKept);
    body.world_ = this;
    body.slot_ = slot.get();
    bodies_.push_back(std::move(slot));
    KeepListenerRoom(body.object());
}

void World::Unregister(Rigidbody& body) {
    BodySlot* slot = body.slot_;
    if (slot == nullptr) return;
    RemoveBodyFromWorld(*slot);
    for (auto& c : colliders_)
        if (c->owner == slot) c->owner = nullptr;
    body.world_ = nullptr;
    body.slot_ = nullptr;
    bodies_.erase(std::remove_if(bodies_.begin(), bodies_.end(),
                                 [slot](const auto& s) { return s.get() == slot; }),
                  bodies_.end());
}

Rigidbody* World::BodyOf(const ColliderSlot& slot) const {
    return slot.owner != nullptr ? slot.owner->body : nullptr;
}

btRigidBody* World::SimulatedBody(const Rigidbody& body) const {
    return body.slot_ != nullptr && body.slot_->inWorld ? body.slot_->rb.get() : nullptr;
}

// ---------------------------------------------------------------------------------------------
// The step: sync, simulate, write dynamic poses back, then report pairs.

void World::Step(float dt) {
    if (dt <= 0) return;
    Sync(true);
    // Persistent contact points serve the solver; a trigger has none to solve, and points kept
    // from the last step would outlive an object that has moved right through it.
    for (int i = 0; i < dispatcher_->getNumManifolds(); ++i) {
        btPersistentManifold* m = dispatcher_->getManifoldByIndexInternal(i);
        const int flags = m->getBody0()->getCollisionFlags() | m->getBody1()->getCollisionFlags();
        if (flags & btCollisionObject::CF_NO_CONTACT_RESPONSE) m->clearManifold();
    }
    stepping_ = true;
    world_->stepSimulation(dt, 0, dt);
    stepping_ = false;
    WriteBack();
    DeliverEvents();
}

void World::ApplyRequests(BodySlot& b) {
    Rigidbody& r = *b.body;
    btRigidBody& rb = *b.rb;
    if (b.motion == Motion::Dynamic) {
        if (r.velocitySet_) rb.setLinearVelocity(ToBt(r.velocity_));
        if (r.angularVelocitySet_) rb.setAngularVelocity(ToBt(r.angularVelocity_));
        const Vec3 lin = FromBt(rb.getLinearFactor()), ang = FromBt(rb.getAngularFactor());
        rb.setLinearVelocity(rb.getLinearVelocity() + ToBt(r.deltaVelocity_ * lin));
        rb.setAngularVelocity(rb.getAngularVelocity() + ToBt(r.deltaAngularVelocity_ * ang));
        rb.applyCentralForce(ToBt(r.force_));
        rb.applyTorque(ToBt(r.torque_));
        rb.applyTorqueImpulse(ToBt(r.torqueImpulse_));
    }
    r.velocitySet_ = r.angularVelocitySet_ = false;
    r.force_ = r.torque_ = r.deltaVelocity_ = r.deltaAngularVelocity_ = r.torqueImpulse_ = Vec3(0);
}

void World::WriteBack() {
    for (auto& bp : bodies_) {
        BodySlot& b = *bp;
        if (!b.inWorld) continue;
        Rigidbody& r = *b.body;
        Transform& t = r.transform();
        if (b.motion == Motion::Dynamic) {
            const Pose p = FromBt(b.rb->getWorldTransform());
            t.SetPosition(p.position);
            t.SetRotation(p.rotation);
            b.written = Pose{t.position(), t.rotation()};
        } else {
            if (r.movePosition_) t.SetPosition(*r.movePosition_);
            if (r.moveRotation_) t.SetRotation(*r.moveRotation_);
        }
        r.movePosition_.reset();
        r.moveRotation_.reset();
    }
}

}  // namespace sudsy::physics_detail
