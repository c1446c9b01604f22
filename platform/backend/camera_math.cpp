/*
 * Builds view and projection matrices from a camera and maps points between screen pixels and the
 * world. Both mappings use the same view-projection product, so a point put on the screen lies on
 * the ray cast back through its pixel. CanvasScaler's scale is worked out here too.
 */
#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/backend/backend.h"

namespace sudsy {

using namespace gfx;

Mat4 ViewMatrix(const CameraView& camera) {
    const Mat4 cameraToWorld =
        glm::translate(Mat4(1), camera.position) * glm::mat4_cast(camera.rotation);
    return glm::inverse(cameraToWorld);
}

Mat4 ProjectionMatrix(const CameraView& camera, float aspect) {
    const float a = aspect > 0 ? aspect : 1;
    // The planes are kept positive and apart, since equal ones would divide by zero: near 1 and
    // far 1 become 1 and 1.001.
    const float nearClip = std::max(camera.nearClip, 1e-4f);
    const float farClip = std::max(camera.farClip, nearClip * 1.001f);
    if (camera.orthographic) {
        const float h = camera.orthographicSize;
        return glm::orthoLH_NO(-h * a, h * a, -h, h, nearClip, farClip);
    }
    const float fov = glm::radians(std::clamp(camera.fieldOfView, 0.01f, 179.0f));
    return glm::perspectiveLH_NO(fov, a, nearClip, farClip);
}

namespace {
Mat4 ViewProjection(const CameraView& camera, Vec2 screenSize) {
    const float aspect = screenSize.y > 0 ? screenSize.x / screenSize.y : 1;
    return ProjectionMatrix(camera, aspect) * ViewMatrix(camera);
}
}  // namespace

Ray ScreenPointToRay(const CameraView& camera, Vec2 screenSize, Vec2 point) {
    const Mat4 inverse = glm::inverse(ViewProjection(camera, screenSize));
    const Vec2 ndc =
        Vec2(point.x / std::max(screenSize.x, 1.0f), point.y / std::max(screenSize.y, 1.0f)) *
            2.0f -
        1.0f;
    // Depths -1 and 1 are the near and far planes, so the ray starts on the near plane, not at the
    // camera.
    Vec4 nearPoint = inverse * Vec4(ndc, -1, 1);
    Vec4 farPoint = inverse * Vec4(ndc, 1, 1);
    nearPoint /= nearPoint.w;
    farPoint /= farPoint.w;
    Ray ray;
    ray.origin = Vec3(nearPoint);
    ray.direction = glm::normalize(Vec3(farPoint - nearPoint));
    return ray;
}

std::optional<Vec3> WorldToScreenPoint(const CameraView& camera, Vec2 screenSize, Vec3 world) {
    const Vec3 local = glm::inverse(camera.rotation) * (world - camera.position);
    // In perspective, clip.w equals local.z, so the division below needs it positive.
    if (!camera.orthographic && local.z <= 0) return std::nullopt;
    const Vec4 clip = ViewProjection(camera, screenSize) * Vec4(world, 1);
    const Vec2 ndc = Vec2(clip) / clip.w;
    return Vec3((ndc * 0.5f + 0.5f) * screenSize, local.z);
}

float CanvasScaler::ScaleFor(Vec2 screenPixels) const {
    if (reference.x <= 0 || reference.y <= 0 || screenPixels.x <= 0 || screenPixels.y <= 0)
        return 1;
    const float m = std::clamp(match, 0.0f, 1.0f);
    // Blending logarithms makes halving and doubling cancel out: 540 by 3840 against 1080 by 1920
    // gives -1 and 1, hence scale 1 at match 0.5.
    const float logW = std::log2(screenPixels.x / reference.x);
    const float logH = std::log2(screenPixels.y / reference.y);
    return std::exp2(logW + (logH - logW) * m);
}

}  // namespace sudsy
