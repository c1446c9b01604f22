/*
 * Finds the main camera and converts between world space, camera space and screen pixels. Points
 * go to the screen by undoing the camera's pose and dividing by depth; the way back starts from
 * DirectionAtDepthOne, which both the ray and the world point scale and rotate into place. The
 * conversions share the field of view and the screen size taken from the input, so they agree only
 * while neither changes.
 */
#include "platform/render/camera.h"

#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/engine.h"
#include "platform/input/input.h"

namespace sudsy {

const TypeInfo& Camera::Type() {
    static const TypeInfo t = TypeBuilder<Camera>("Camera")
                                  .Field("fieldOfView", &Camera::fieldOfView)
                                  .Field("nearClipPlane", &Camera::nearClipPlane)
                                  .Field("farClipPlane", &Camera::farClipPlane)
                                  .Field("backgroundColor", &Camera::backgroundColor)
                                  .Build();
    return t;
}

const TypeInfo& AudioListener::Type() {
    static const TypeInfo t = TypeBuilder<AudioListener>("AudioListener").Build();
    return t;
}

void RegisterCameraTypes(TypeRegistry& registry) {
    registry.Add(Camera::Type());
    registry.Add(AudioListener::Type());
}

Camera* Camera::main() {
    if (!Engine::HasCurrent()) return nullptr;
    for (const auto& o : Engine::Current().objects()) {
        if (!o->alive() || o->tag != "MainCamera" || !o->activeInHierarchy()) continue;
        if (Camera* c = o->FindComponent<Camera>([](const Camera& k) { return k.enabled(); }))
            return c;
    }
    return nullptr;
}

Vec2 Camera::ScreenSize() {
    return Input::Current().screenSize();
}

float Camera::aspect() const {
    const Vec2 s = ScreenSize();
    // A screen with no height yet counts as square, which avoids a division by zero.
    return s.y > 0 ? s.x / s.y : 1.0f;
}

Mat4 Camera::ViewMatrix() const {
    const Mat4 pose =
        glm::translate(Mat4(1), transform().position()) * glm::mat4_cast(transform().rotation());
    return glm::inverse(pose);
}

Mat4 Camera::ProjectionMatrix() const {
    return glm::perspectiveLH_NO(glm::radians(fieldOfView), aspect(), nearClipPlane, farClipPlane);
}

namespace {
// Camera-space direction (depth 1) through normalised device coordinates.
Vec3 DirectionAtDepthOne(const Camera& cam, Vec2 pixels) {
    const Vec2 size = Camera::ScreenSize();
    const float w = size.x > 0 ? size.x : 1.0f, h = size.y > 0 ? size.y : 1.0f;
    // Maps 0 to the screen size onto -1 to 1: on a screen 800 wide, pixel 400 gives 0 and pixel
    // 800 gives 1.
    const Vec2 ndc(2.0f * pixels.x / w - 1.0f, 2.0f * pixels.y / h - 1.0f);
    const float tanHalf = std::tan(glm::radians(cam.fieldOfView) * 0.5f);
    return {ndc.x * tanHalf * cam.aspect(), ndc.y * tanHalf, 1.0f};
}
}  // namespace

Ray Camera::ScreenPointToRay(Vec2 pixels) const {
    const Vec3 d = DirectionAtDepthOne(*this, pixels);
    const Quat r = transform().rotation();
    // d has depth 1, so scaling it by the near distance lands on the near plane; normalising it
    // first would put the origin on a sphere instead.
    return {transform().position() + r * (d * nearClipPlane), glm::normalize(r * d)};
}

Vec3 Camera::WorldToScreenPoint(Vec3 world) const {
    const Vec3 c = glm::inverse(transform().rotation()) * (world - transform().position());
    const Vec2 size = ScreenSize();
    const float tanHalf = std::tan(glm::radians(fieldOfView) * 0.5f);
    // NOTE: a point in the camera's own plane (depth 0) has no projection; it lands at infinity.
    const float depth = c.z != 0 ? c.z : 1e-20f;
    // Behind the camera the depth is negative, which mirrors x and y, so callers must check the
    // sign of the returned z before using the pixel.
    const Vec2 ndc(c.x / (depth * tanHalf * aspect()), c.y / (depth * tanHalf));
    return {(ndc.x + 1.0f) * 0.5f * size.x, (ndc.y + 1.0f) * 0.5f * size.y, c.z};
}

Vec3 Camera::ScreenToWorldPoint(Vec3 screen) const {
    // Takes the result of WorldToScreenPoint back to its world point, because z is depth along the
    // forward axis and not distance from the eye.
    const Vec3 d = DirectionAtDepthOne(*this, Vec2(screen));
    return transform().position() + transform().rotation() * (d * screen.z);
}

}  // namespace sudsy
