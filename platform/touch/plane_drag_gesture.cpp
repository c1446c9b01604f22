/*
 * Slides a target over a world plane by pointer drags and tilts it toward its motion. Each Update
 * casts rays through the previous and current pointer positions, moves the target by the
 * difference of their hits and passes that motion to Lean. Lean builds the rotation from upright_,
 * captured in OnEnable, and the running lean_, so OnEnable has to come before the first Update;
 * OnDisable undoes a tilt in progress.
 */
#include <algorithm>
#include <cmath>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/touch/touch.h"

namespace sudsy {

bool touch_detail::OnPlane(const Ray& ray, Vec3 point, Vec3 normal, Vec3& hit) {
    const float d = glm::dot(ray.direction, normal);
    // The ray is nearly parallel to the plane, and dividing by d would throw the hit far away or
    // to infinity. On every false return, hit stays unwritten.
    if (std::abs(d) < 1e-6f) return false;
    // For a ray from height 10 pointing straight down at a floor at height 0 with normal up, d is
    // -1 and t is -10 / -1 = 10.
    const float t = glm::dot(point - ray.origin, normal) / d;
    if (t < 0) return false;
    hit = ray.GetPoint(t);
    return true;
}

const TypeInfo& PlaneDragGesture::Type() {
    static const TypeInfo t = TypeBuilder<PlaneDragGesture>("PlaneDragGesture")
                                  .Field("camera", &PlaneDragGesture::camera)
                                  .Field("target", &PlaneDragGesture::target)
                                  .Field("sensitivity", &PlaneDragGesture::sensitivity)
                                  .Field("planeNormal", &PlaneDragGesture::planeNormal)
                                  .Field("leanFactor", &PlaneDragGesture::leanFactor)
                                  .Field("maxLean", &PlaneDragGesture::maxLean)
                                  .Field("leanSpeed", &PlaneDragGesture::leanSpeed)
                                  .Build();
    return t;
}

void RegisterTouchTypes(TypeRegistry& registry) {
    registry.Add(DragTranslate::Type());
    registry.Add(RigidbodyDragTranslate::Type());
    registry.Add(PlaneDragGesture::Type());
}

void PlaneDragGesture::OnEnable() {
    Object* o = target.get();
    // Every later tilt is applied to this rotation, so a turn given to the target from elsewhere
    // while leaning is on gets overwritten.
    upright_ = (o != nullptr ? o->transform() : transform()).rotation();
    lean_ = Vec3(0);
}

void PlaneDragGesture::OnDisable() {
    // Forgets the held pointer, so that enabling again mid-press does not jump by the distance
    // covered meanwhile.
    tracker_.Reset();
    // Switched off mid-lean: stand the target back up.
    if (leanFactor != 0 && glm::dot(lean_, lean_) > 0) {
        Object* o = target.get();
        (o != nullptr ? o->transform() : transform()).SetRotation(upright_);
    }
    lean_ = Vec3(0);
}

void PlaneDragGesture::Update() {
    Object* o = target.get();
    Transform& t = o != nullptr ? o->transform() : transform();
    Vec2 previous, current;
    Vec3 motion(0);
    if (tracker_.Update(previous, current) && previous != current) {
        Camera* cam = camera.get() != nullptr ? camera.get() : Camera::main();
        if (cam == nullptr) {
            if (!reported_) Log("PlaneDragGesture on '" + name() + "': no camera to drag with");
            reported_ = true;
        } else {
            const float n2 = glm::dot(planeNormal, planeNormal);
            // Normalized by hand so that a zero normal falls back to world up instead of producing
            // NaN.
            const Vec3 normal = n2 > 0 ? planeNormal / std::sqrt(n2) : Vec3(0, 1, 0);
            Vec3 a, b;
            // Both rays must hit, or the target stays put this frame. Using the difference of the
            // hits keeps the offset between target and pointer.
            if (touch_detail::OnPlane(cam->ScreenPointToRay(previous), t.position(), normal, a) &&
                touch_detail::OnPlane(cam->ScreenPointToRay(current), t.position(), normal, b)) {
                motion = (b - a) * sensitivity;
                motion -= normal * glm::dot(motion, normal);  // stays on the plane
                t.SetPosition(t.position() + motion);
            }
        }
    }
    // Called without motion too, since that is how the lean eases back to upright.
    if (leanFactor != 0) Lean(t, motion);
}

void PlaneDragGesture::Lean(Transform& t, Vec3 motion) {
    const float dt = engine().time.deltaTime;
    const float n2 = glm::dot(planeNormal, planeNormal);
    const Vec3 normal = n2 > 0 ? planeNormal / std::sqrt(n2) : Vec3(0, 1, 0);
    // The top tips toward the motion: about the axis across it, by speed times the factor.
    Vec3 want(0);
    const float distance = glm::length(motion);
    if (distance > 0 && dt > 0) {
        // Moving 0.1 units in 0.02 s is 5 units a second; with a leanFactor of 2 that asks for 10
        // degrees, below a maxLean of 20.
        const float angle = std::min(distance / dt * std::abs(leanFactor), maxLean);
        // With normal +Y and motion +X the axis is -Z, about which a positive turn tips the top
        // toward +X. A negative leanFactor tips it the other way.
        want = glm::normalize(glm::cross(normal, motion)) * angle * (leanFactor < 0 ? -1.0f : 1.0f);
    }
    // At leanSpeed 10 and 0.02 s, a fifth of the gap closes each frame. The clamp stops a long
    // frame from overshooting.
    lean_ += (want - lean_) * std::clamp(leanSpeed * dt, 0.0f, 1.0f);
    const float angle = glm::length(lean_);
    // A lean near zero has no usable axis, so the identity rotation avoids dividing by zero.
    const Quat tilt =
        angle > 1e-6f ? glm::angleAxis(glm::radians(angle), lean_ / angle) : Quat(1, 0, 0, 0);
    // Multiplying on the left keeps the lean axis from being turned by upright_. Starting from
    // upright_ rather than the current rotation keeps tilts from piling up frame after frame.
    t.SetRotation(tilt * upright_);
}

}  // namespace sudsy
