#pragma once
// Drag components: the player moves tools with the pointer through them, and levels switch them
// on, off or remove them. Each follows the pointer while it is held (wherever the press began),
// from the frame after the press or after being switched on, so nothing jumps. They run as frame
// handlers (Update), using `camera` or, when it is null, the main camera.
#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/core/ref.h"
#include "platform/core/type.h"
#include "platform/render/camera.h"

namespace sudsy {

namespace touch_detail {
// Follows the primary pointer between frames.
class PointerTracker {
public:
    // The pointer's movement in pixels this frame while held; false when not dragging.
    bool Update(Vec2& previous, Vec2& current);
    void Reset() { tracking_ = false; }

private:
    bool tracking_ = false;
    Vec2 last_{0};
};

// Where the ray meets the plane through `point` with `normal`, if it does in front of its origin.
bool OnPlane(const Ray& ray, Vec3 point, Vec3 normal, Vec3& hit);
}  // namespace touch_detail

// Moves its object with the pointer's screen motion across the plane that faces the camera at
// the object's depth: with sensitivity 1 the object stays under the finger.
class DragTranslate : public ComponentOf<DragTranslate> {
    SUDSY_COMPONENT(DragTranslate)
public:
    Ref<Camera> camera;
    float sensitivity = 1;

    void Update() override;
    void OnDisable() override { tracker_.Reset(); }

private:
    touch_detail::PointerTracker tracker_;
    bool reported_ = false;
};

// The same motion, made through the object's rigid body (MovePosition), so that a kinematic body
// sweeps and pushes what it meets; the transform follows after the next physics step.
// With `planeNormal` set, the body instead goes to the point under the pointer on the world plane
// through it (a vacuum on a floor seen at a slant stays under the finger, and one scrub over the
// screen reaches every part of the floor in view), at most `maxSpeed` units a second so it sweeps
// rather than jumps.
class RigidbodyDragTranslate : public ComponentOf<RigidbodyDragTranslate> {
    SUDSY_COMPONENT(RigidbodyDragTranslate)
public:
    Ref<Camera> camera;
    float sensitivity = 1;
    Vec3 planeNormal{0};
    float maxSpeed = 20;

    void Update() override;
    void OnDisable() override { tracker_.Reset(); }

private:
    touch_detail::PointerTracker tracker_;
    Vec3 target_{0};
    double targetStepTime_ = -1;  // the physics time at which target_ was asked for
    bool reported_ = false;
};

// A per-frame drag over a world plane (through the target, facing `planeNormal`): the target
// slides by the motion of the point under the pointer on that plane, times the sensitivity, and
// leans into its motion when `leanFactor` is set (degrees per unit of speed per second, at most
// `maxLean`), easing back upright at `leanSpeed` when it stops.
class PlaneDragGesture : public ComponentOf<PlaneDragGesture> {
    SUDSY_COMPONENT(PlaneDragGesture)
public:
    Ref<Camera> camera;
    Ref<Object> target;  // null: this object
    float sensitivity = 1;
    Vec3 planeNormal{0, 1, 0};
    float leanFactor = 0;
    float maxLean = 20;
    float leanSpeed = 10;

    void Update() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void Lean(Transform& t, Vec3 motion);
    touch_detail::PointerTracker tracker_;
    Quat upright_{1, 0, 0, 0};
    Vec3 lean_{0};  // axis times angle (degrees) now applied
    bool reported_ = false;
};

void RegisterTouchTypes(TypeRegistry& registry);

}  // namespace sudsy
