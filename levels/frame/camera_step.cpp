/*
 * Moves the camera at a level's end and plays the effect that goes with it. A step starts up to
 * three tweens side by side on one camera object, with the same delay, duration and ease, and
 * returns the position tween so the caller can chain on it. A position constraint has to be
 * removed separately, because the step does not touch it.
 */
#include "levels/frame/frame.h"
#include "platform/audio/audio_source.h"
#include "platform/constraint/constraint.h"
#include "platform/render/camera.h"
#include "platform/render/particles.h"

namespace sudsy::frame {

namespace {

Camera& CameraOn(Object& object) {
    Camera* camera = object.GetComponent<Camera>();
    if (camera == nullptr) throw MissingReference("Camera on '" + object.name + "'");
    return *camera;
}

}  // namespace

Object& MainCameraObject() {
    Camera* camera = Camera::main();
    if (camera == nullptr) throw MissingReference("main camera");
    return camera->object();
}

Tween CameraStep(Component& owner, const CameraMove& move, std::function<void()> onArrive) {
    Object& cam = move.camera != nullptr ? *move.camera : MainCameraObject();
    Transform& t = cam.transform();
    if (move.localEulerAngles) {
        tween::LocalRotate(t, *move.localEulerAngles, move.duration)
            .SetDelay(move.delay)
            .SetEase(move.ease);
    }
    if (move.fieldOfView) {
        Camera& camera = CameraOn(cam);
        // The getter and setter hold the camera by reference, so the tween is linked to that
        // component.
        tween::To<float>(
            TweenLink(camera), [&camera] { return camera.fieldOfView; },
            [&camera](const float& v) { camera.fieldOfView = v; }, *move.fieldOfView, move.duration)
            .SetDelay(move.delay)
            .SetEase(move.ease);
    }
    Tween position = tween::LocalMove(t, move.localPosition, move.duration);
    position.SetDelay(move.delay).SetEase(move.ease);
    // Only the position tween carries the callback, so it is attached even when no rotation or
    // field of view is set.
    if (onArrive) position.OnComplete(owner, std::move(onArrive));
    return position;
}

void RemoveCameraConstraint(float delay, Object* camera) {
    Object& cam = camera != nullptr ? *camera : MainCameraObject();
    // With a delay, the constraint stays on the camera until that time is up.
    if (PositionConstraint* constraint = cam.GetComponent<PositionConstraint>())
        cam.engine().Destroy(constraint, delay);
}

void PlayEndEffect(const Ref<ParticleSystem>& effect, const Ref<AudioSource>& sound) {
    if (ParticleSystem* ps = effect.get()) ps->Play();
    if (AudioSource* source = sound.get()) source->Play();
}

}  // namespace sudsy::frame
