#pragma once
// The key light's shadow: a depth map seen from the light, fitted each frame to what casts a
// shadow and what the camera sees of it, then sampled (filtered) by the lit meshes.
#include <optional>
#include <vector>

#include "platform/backend/gl_util.h"

namespace sudsy::backend {

// A depth map of modest size: the scenes are single objects close to the camera.
inline constexpr int kShadowMapSize = 1024;

// Where the light's view sits this frame. `worldToMap` takes a world point to the map's
// [0, 1] cube (x, y on the map, z its depth); `texelSize` is one map texel in world units.
struct ShadowView {
    Mat4 viewProjection{1};
    Mat4 worldToMap{1};
    float texelSize = 0;
    // The soft edge's reach, in the map's [0, 1]: a share of the object, however large.
    float filterRadius = 0;
    float depthBias = 0;  // in the map's depth units, against the depth's own grain
};

// A mesh's part in the shadow: casters write the map, receivers only take it. Large flat
// meshes (the ground, a floor, a wall) receive without casting, so the map's texels go to
// the objects.
bool CastsShadow(const MeshDraw& draw);

// The light's view for this frame's casters, seen by `camera` at `aspect`: nothing when no
// caster is in view.
std::optional<ShadowView> FitShadowView(const std::vector<const MeshDraw*>& casters,
                                        const std::vector<const MeshDraw*>& receivers,
                                        Vec3 lightDirection, const CameraView& camera, float aspect,
                                        int mapSize = kShadowMapSize);

// The depth texture and the frame buffer that writes it.
class ShadowMap {
public:
    ShadowMap() = default;
    ~ShadowMap();
    ShadowMap(const ShadowMap&) = delete;
    ShadowMap& operator=(const ShadowMap&) = delete;

    bool Init(std::string& error);
    // Binds the map's frame buffer, cleared, with its viewport.
    void BeginDrawing() const;
    GLuint texture() const { return texture_; }

private:
    GLuint texture_ = 0, fbo_ = 0;
};

}  // namespace sudsy::backend
