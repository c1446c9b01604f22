/*
 * Wraps small pieces of engine and vector work that the tools share, keeping no state between
 * calls.
 */
#include "tools/tool_util.h"

#include <algorithm>
#include <cmath>

#include "platform/core/engine.h"
#include "platform/render/camera.h"

namespace sudsy::tool_util {

Camera& MainCamera() {
    Camera* cam = Camera::main();
    if (cam == nullptr) throw MissingReference("Camera.main");
    return *cam;
}

Tween TweenFieldOfView(Camera& camera, float degrees, float seconds) {
    // The callbacks run after this function has returned, so they copy a pointer to the camera.
    Camera* cam = &camera;
    return tween::To<float>(
               TweenLink(camera), [cam] { return cam->fieldOfView; },
               [cam](const float& v) { cam->fieldOfView = v; }, degrees, seconds)
        .SetEase(Ease::Linear);
}

std::string VecText(Vec3 v) {
    return "(" + FloatText(v.x) + ", " + FloatText(v.y) + ", " + FloatText(v.z) + ")";
}

Quat LookRotation(Vec3 direction) {
    const float len = glm::length(direction);
    // The negated test also catches a length that is not a number.
    if (!(len > 1e-6f)) return Quat(1, 0, 0, 0);
    const Vec3 f = direction / len;
    // Yaw turns +z toward +x; a positive pitch tilts forward down.
    const float yaw = glm::degrees(std::atan2(f.x, f.z));
    // Direction (1, 0, 0) gives yaw 90 and pitch 0, and (0, 1, 0) gives pitch -90. The clamp keeps
    // a value rounded just past 1 from making asin return NaN.
    const float pitch = glm::degrees(-std::asin(std::clamp(f.y, -1.0f, 1.0f)));
    return EulerToQuat({pitch, yaw, 0});
}

Object& Spawn(const Object& original, Vec3 position, Quat rotation) {
    Object& copy = Engine::Current().Instantiate(original);
    // NOTE: templates are hidden scene objects here, so the copy is shown.
    copy.SetActive(true);
    copy.transform().SetPosition(position);
    copy.transform().SetRotation(rotation);
    return copy;
}

}  // namespace sudsy::tool_util
