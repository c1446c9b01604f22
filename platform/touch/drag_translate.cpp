/*
 * Moves objects by pointer drags, one step per frame. DragTranslate writes the transform directly,
 * while RigidbodyDragTranslate asks its body to move and remembers the requested target until
 * physics time advances. Both read the pointer through a PointerTracker, choose a camera with
 * CameraOf and turn screen motion into world motion with Carry, unless a plane normal makes the
 * body head for the point under the pointer.
 */
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/physics/physics.h"
#include "platform/touch/touch.h"

namespace sudsy {

namespace {
// The camera field wins over the main camera. The caller's flag is passed by reference so that a
// missing camera is logged once per component, not every frame.
Camera* CameraOf(const Ref<Camera>& field, const Component& who, bool& reported) {
    if (Camera* c = field.get()) return c;
    if (Camera* c = Camera::main()) return c;
    if (!reported) {
        Log(who.type().name + " on '" + who.name() + "': no camera to drag with");
        reported = true;
    }
    return nullptr;
}

// Where the screen motion carries a world point across the camera-facing plane at its depth.
bool Carry(const Camera& cam, Vec3 from, Vec2 delta, Vec3& to) {
    // The depth s.z is kept for the way back: a point at screen (100, 200), depth 5, dragged by
    // (10, 0) becomes the world point at (110, 200), depth 5.
    const Vec3 s = cam.WorldToScreenPoint(from);
    if (s.z <= 0) return false;  // behind the camera: no plane to slide on
    to = cam.ScreenToWorldPoint(Vec3(s.x + delta.x, s.y + delta.y, s.z));
    return true;
}
}  // namespace

const TypeInfo& DragTranslate::Type() {
    static const TypeInfo t = TypeBuilder<DragTranslate>("DragTranslate")
                                  .Field("camera", &DragTranslate::camera)
                                  .Field("sensitivity", &DragTranslate::sensitivity)
                                  .Build();
    return t;
}

const TypeInfo& RigidbodyDragTranslate::Type() {
    static const TypeInfo t = TypeBuilder<RigidbodyDragTranslate>("RigidbodyDragTranslate")
                                  .Field("camera", &RigidbodyDragTranslate::camera)
                                  .Field("sensitivity", &RigidbodyDragTranslate::sensitivity)
                                  .Field("planeNormal", &RigidbodyDragTranslate::planeNormal)
                                  .Field("maxSpeed", &RigidbodyDragTranslate::maxSpeed)
                                  .Build();
    return t;
}

void DragTranslate::Update() {
    Vec2 previous, current;
    // The tracker runs before any early return because it must store the pointer position each
    // frame; skipping it would make the next motion too large.
    if (!tracker_.Update(previous, current) || previous == current) return;
    Camera* cam = CameraOf(camera, *this, reported_);
    if (cam == nullptr) return;
    Vec3 to;
    if (Carry(*cam, transform().position(), (current - previous) * sensitivity, to))
        transform().SetPosition(to);
}

void RigidbodyDragTranslate::Update() {
    Vec2 previous, current;
    const bool dragging = tracker_.Update(previous, current);
    // A zero normal selects plain screen motion; any other length will do, since it is normalized
    // before use.
    const bool underPointer = glm::dot(planeNormal, planeNormal) > 0;
    // A still pointer does not end plane mode, as the speed limit may have left the body short of
    // the pointer.
    if (!dragging || (!underPointer && previous == current)) return;
    Camera* cam = CameraOf(camera, *this, reported_);
    if (cam == nullptr) return;
    Rigidbody* body = object().GetComponent<Rigidbody>();
    if (body == nullptr) {
        if (!reported_) Log("RigidbodyDragTranslate on '" + name() + "': no Rigidbody to move");
        reported_ = true;
        return;
    }
    // Until the next step the body has not moved yet: keep adding to the target asked for.
    const double stepTime = engine().time.fixedTime;
    // With the body at 0 and two frames of 0.2 within one physics step, the second asks for 0.4;
    // starting from the transform it would ask for 0.2 again and lose motion.
    const Vec3 from = targetStepTime_ == stepTime ? target_ : transform().position();
    Vec3 to;
    if (underPointer) {
        const Vec3 normal = glm::normalize(planeNormal);
        if (!touch_detail::OnPlane(cam->ScreenPointToRay(current), from, normal, to)) return;
        const Vec3 way = to - from;
        // At maxSpeed 20 and a frame of 0.02 s the target advances at most 0.4 units. A maxSpeed
        // of 0 or less lifts the limit.
        const float most = maxSpeed * engine().time.deltaTime;
        if (maxSpeed > 0 && glm::length(way) > most) to = from + glm::normalize(way) * most;
        if (to == from) return;
    } else if (!Carry(*cam, from, (current - previous) * sensitivity, to)) {
        return;
    }
    body->MovePosition(to);
    target_ = to;
    targetStepTime_ = stepTime;
}

}  // namespace sudsy
