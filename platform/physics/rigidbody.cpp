/*
 * Holds a body's side of the exchange with the physics world. Setters, moves and forces only
 * record requests in fields, so nothing here touches the simulated body directly. Getters read the
 * simulated body when there is one, and otherwise the stored velocities or the transform.
 */
#include "platform/physics/world.h"

namespace sudsy {

// world_ and slot_ stay null in the copy, so its own Awake registers it separately from the
// original.
Rigidbody::Rigidbody(const Rigidbody& other)
    : ComponentOf<Rigidbody>(other),
      mass(other.mass),
      drag(other.drag),
      angularDrag(other.angularDrag),
      useGravity(other.useGravity),
      isKinematic(other.isKinematic),
      constraints(other.constraints) {}

Rigidbody::~Rigidbody() {
    Unregister();
}

void Rigidbody::Awake() {
    if (world_ == nullptr) engine().Service<physics_detail::World>().Register(*this);
}

void Rigidbody::PrepareWhileHidden() {
    if (auto* world = engine().FindService<physics_detail::World>())
        world->KeepListenerRoom(object());
}

void Rigidbody::OnDestroy() {
    Unregister();
}

void Rigidbody::Unregister() {
    if (world_ != nullptr) world_->Unregister(*this);
}

namespace {
// Null before registration too, which is why the getters need a fallback.
btRigidBody* Simulated(const Rigidbody& r, physics_detail::World* w) {
    return w != nullptr ? w->SimulatedBody(r) : nullptr;
}
}  // namespace

Vec3 Rigidbody::velocity() const {
    // A velocity set but not yet applied wins over the body's, so a caller reads back what it just
    // set. Pending forces are not included.
    if (btRigidBody* b = Simulated(*this, world_); b != nullptr && !velocitySet_)
        return physics_detail::FromBt(b->getLinearVelocity());
    return velocity_;
}

void Rigidbody::SetVelocity(Vec3 v) {
    velocity_ = v;
    velocitySet_ = true;
}

Vec3 Rigidbody::angularVelocity() const {
    if (btRigidBody* b = Simulated(*this, world_); b != nullptr && !angularVelocitySet_)
        return physics_detail::FromBt(b->getAngularVelocity());
    return angularVelocity_;
}

void Rigidbody::SetAngularVelocity(Vec3 w) {
    angularVelocity_ = w;
    angularVelocitySet_ = true;
}

// A pending MovePosition does not show here.
Vec3 Rigidbody::position() const {
    if (btRigidBody* b = Simulated(*this, world_))
        return physics_detail::FromBt(b->getWorldTransform().getOrigin());
    return transform().position();
}

Quat Rigidbody::rotation() const {
    if (btRigidBody* b = Simulated(*this, world_))
        return physics_detail::FromBt(b->getWorldTransform().getRotation());
    return transform().rotation();
}

void Rigidbody::MovePosition(Vec3 p) {
    movePosition_ = p;
}
void Rigidbody::MoveRotation(Quat q) {
    moveRotation_ = glm::normalize(q);
}

void Rigidbody::AddForce(Vec3 f, ForceMode mode) {
    // A mass of zero or less counts as 1, which keeps the impulse division finite. With mass 2, an
    // Impulse of 10 adds 5 to the velocity and an Acceleration of 10 adds a force of 20.
    const float m = mass > 0 ? mass : 1.0f;
    switch (mode) {
        case ForceMode::Force:
            force_ += f;
            break;
        case ForceMode::Acceleration:
            force_ += f * m;
            break;
        case ForceMode::Impulse:
            deltaVelocity_ += f / m;
            break;
        case ForceMode::VelocityChange:
            deltaVelocity_ += f;
            break;
    }
}

void Rigidbody::AddRelativeForce(Vec3 f, ForceMode mode) {
    // Turned to world space now, so rotating the object before the step does not redirect it.
    AddForce(transform().TransformDirection(f), mode);
}

void Rigidbody::AddTorque(Vec3 t, ForceMode mode) {
    switch (mode) {
        case ForceMode::Force:
            torque_ += t;
            break;
        case ForceMode::Acceleration:
            // Becomes a velocity change at once: 10 over a fixed step of 0.02 adds 0.2.
            deltaAngularVelocity_ += t * engine().time.fixedDeltaTime;
            break;
        case ForceMode::Impulse:
            // Kept apart from the velocity changes because its effect depends on the body's
            // inertia, which is not known here.
            torqueImpulse_ += t;
            break;
        case ForceMode::VelocityChange:
            deltaAngularVelocity_ += t;
            break;
    }
}

void Rigidbody::AddRelativeTorque(Vec3 t, ForceMode mode) {
    AddTorque(transform().TransformDirection(t), mode);
}

}  // namespace sudsy
