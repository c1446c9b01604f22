// Fitting the key light's view: the map covers the casters the camera can see, so its texels
// are spent where the shadows fall in view.
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "platform/backend/shadow_map.h"

namespace sudsy::backend {
namespace {

struct LightBasis {
    Vec3 x, y, z;  // z along the light's travel
    Vec3 To(Vec3 p) const { return {glm::dot(p, x), glm::dot(p, y), glm::dot(p, z)}; }
};

LightBasis BasisFor(Vec3 direction) {
    LightBasis b;
    b.z = glm::normalize(direction);
    const Vec3 up = std::abs(b.z.y) > 0.99f ? Vec3(0, 0, 1) : Vec3(0, 1, 0);
    b.x = glm::normalize(glm::cross(up, b.z));
    b.y = glm::cross(b.z, b.x);
    return b;
}

struct Box {
    Vec3 min{std::numeric_limits<float>::max()};
    Vec3 max{-std::numeric_limits<float>::max()};
    void Add(Vec3 p) {
        min = glm::min(min, p);
        max = glm::max(max, p);
    }
    bool empty() const { return min.x > max.x || min.y > max.y || min.z > max.z; }
};

std::array<Vec3, 8> WorldCorners(const MeshDraw& d) {
    const Bounds b = d.mesh->bounds();
    std::array<Vec3, 8> out;
    for (int i = 0; i < 8; ++i) {
        const Vec3 local((i & 1) ? b.max.x : b.min.x, (i & 2) ? b.max.y : b.min.y,
                         (i & 4) ? b.max.z : b.min.z);
        out[static_cast<size_t>(i)] = Vec3(d.world * Vec4(local, 1));
    }
    return out;
}

// The world box of a draw.
Box WorldBox(const MeshDraw& d) {
    Box box;
    for (const Vec3& p : WorldCorners(d)) box.Add(p);
    return box;
}

// The corners of the camera's view from its near plane to `depth` ahead.
std::array<Vec3, 8> ViewCorners(const CameraView& camera, float aspect, float depth) {
    const Vec3 forward = camera.rotation * Vec3(0, 0, 1);
    const Vec3 right = camera.rotation * Vec3(1, 0, 0);
    const Vec3 up = camera.rotation * Vec3(0, 1, 0);
    std::array<Vec3, 8> out;
    const float distances[2] = {camera.nearClip, depth};
    for (int k = 0; k < 2; ++k) {
        const float d = distances[k];
        const float h = camera.orthographic ? camera.orthographicSize
                                            : d * std::tan(glm::radians(camera.fieldOfView) * 0.5f);
        const float w = h * aspect;
        for (int i = 0; i < 4; ++i) {
            const float sx = (i & 1) ? 1.0f : -1.0f, sy = (i & 2) ? 1.0f : -1.0f;
            out[static_cast<size_t>(k * 4 + i)] =
                camera.position + forward * d + right * (w * sx) + up * (h * sy);
        }
    }
    return out;
}

}  // namespace

bool CastsShadow(const MeshDraw& draw) {
    if (!draw.mesh || draw.mesh->positions.empty()) return false;
    if (draw.material.look == SurfaceLook::Glass || draw.material.color.a < 0.999f ||
        draw.material.look == SurfaceLook::Unlit)
        return false;
    const Box box = WorldBox(draw);
    const Vec3 size = box.max - box.min;
    const float thin = std::min({size.x, size.y, size.z});
    const float wide = std::max({size.x, size.y, size.z});
    return !(thin < wide * 0.02f && wide > 4.0f);
}

std::optional<ShadowView> FitShadowView(const std::vector<const MeshDraw*>& casters,
                                        const std::vector<const MeshDraw*>& receivers,
                                        Vec3 lightDirection, const CameraView& camera, float aspect,
                                        int mapSize) {
    if (casters.empty() || glm::length(lightDirection) < 1e-6f) return std::nullopt;
    const LightBasis light = BasisFor(lightDirection);
    const Vec3 forward = camera.rotation * Vec3(0, 0, 1);

    Box casterBox;  // in the light's space
    float farthest = camera.nearClip;
    for (const MeshDraw* d : casters)
        for (const Vec3& p : WorldCorners(*d)) {
            casterBox.Add(light.To(p));
            farthest = std::max(farthest, glm::dot(p - camera.position, forward));
        }
    // Only the part the camera can see needs texels: anything beyond the farthest caster
    // casts nothing onto what lies in front of it.
    Box viewBox;
    const float depth = std::clamp(farthest, camera.nearClip * 1.01f, camera.farClip);
    for (const Vec3& p : ViewCorners(camera, aspect, depth)) viewBox.Add(light.To(p));

    Box fit;
    fit.min = Vec3(glm::max(Vec2(casterBox.min), Vec2(viewBox.min)), casterBox.min.z);
    fit.max = Vec3(glm::min(Vec2(casterBox.max), Vec2(viewBox.max)), casterBox.max.z);
    if (fit.empty()) return std::nullopt;
    // The depth runs on past the casters to the receivers beneath them.
    for (const MeshDraw* d : receivers)
        for (const Vec3& p : WorldCorners(*d))
            fit.max.z = std::max(fit.max.z, std::min(light.To(p).z, casterBox.max.z + 50));

    // Square texels, a margin for the filter, and a grid the box snaps to so the edges of
    // the shadows hold still while the camera glides.
    const Vec2 extent = Vec2(fit.max - fit.min);
    const float side = std::max(extent.x, extent.y) * 1.04f + 1e-3f;
    const float texel = side / static_cast<float>(mapSize);
    Vec2 center = (Vec2(fit.min) + Vec2(fit.max)) * 0.5f;
    center = glm::floor(center / texel) * texel;
    const Vec2 lo = center - side * 0.5f;
    const float zNear = fit.min.z - 0.05f * side - 0.1f, zFar = fit.max.z + 0.1f;

    Mat4 toLight(1);
    for (int c = 0; c < 3; ++c) {
        toLight[c][0] = light.x[c];
        toLight[c][1] = light.y[c];
        toLight[c][2] = light.z[c];
    }
    // Light space to the map's [0, 1] cube, then to clip space's [-1, 1].
    Mat4 toUnit(1);
    toUnit[0][0] = 1 / side;
    toUnit[1][1] = 1 / side;
    toUnit[2][2] = 1 / (zFar - zNear);
    toUnit[3] = Vec4(-lo.x / side, -lo.y / side, -zNear / (zFar - zNear), 1);
    Mat4 unitToClip(1);
    unitToClip[0][0] = unitToClip[1][1] = unitToClip[2][2] = 2;
    unitToClip[3] = Vec4(-1, -1, -1, 1);

    ShadowView view;
    view.worldToMap = toUnit * toLight;
    view.viewProjection = unitToClip * view.worldToMap;
    view.texelSize = texel;
    // A share of the fitted view, but never more than a hand's width: a wall in the fit
    // must not blur a small tool's shadow into a smudge.
    view.filterRadius = std::max(std::min(0.03f, 0.1f / side), 2.5f / static_cast<float>(mapSize));
    // Enough for the filter's reach on surfaces the light grazes.
    view.depthBias = texel * 3 / (zFar - zNear);
    return view;
}

}  // namespace sudsy::backend
