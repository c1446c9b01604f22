#pragma once
// The forward renderer: the key light's shadow map, the sky gradient, lit meshes with their paint
// layers over them, see-through surfaces back to front, billboard particles, then the canvas. Needs
// a current GL ES 3 context for its whole life.
#include <string>
#include <vector>

#include "platform/backend/gl_resources.h"
#include "platform/backend/shadow_map.h"
#include "platform/backend/ui_batch.h"

namespace sudsy::backend {

class GlRenderer {
public:
    GlRenderer() = default;
    ~GlRenderer();
    GlRenderer(const GlRenderer&) = delete;
    GlRenderer& operator=(const GlRenderer&) = delete;

    // Builds the programs and the renderer's own textures; false with `error` on failure.
    bool Init(int msaaSamples, std::string& error);
    // Draws a frame of `width` x `height` pixels into the renderer's frame buffer.
    void Render(const DrawList& list, int width, int height);
    // Copies the last frame to the window's buffer, scaled to its size.
    void BlitToWindow(int windowWidth, int windowHeight);
    bool Capture(Image& out);
    const RenderStats& stats() const { return stats_; }

private:
    struct MeshItem {
        const MeshDraw* draw;
        uint64_t key;
        float depth;
    };
    void DrawSky(const DrawList& list);
    void SetFrameUniforms(const DrawList& list, const Mat4& viewProjection);
    void DrawMesh(const MeshItem& item, bool transparent);
    // Fits the light to the casters in view and draws their depth; false when none cast.
    bool DrawShadowMap(const DrawList& list, float aspect);
    void SetShadowUniforms(bool on);
    void DrawParticles(const DrawList& list, const Mat4& viewProjection);
    void DrawUi(const DrawList& list, Vec2 screen);

    GlProgram sky_, mesh_, shadowDepth_, particle_, ui_;
    ShadowMap shadowMap_;
    ShadowView shadowView_;
    MeshCache meshes_;
    LayerTextures layers_;
    FrameTarget target_;
    UiBatch uiBatch_;
    IconAtlas icons_;
    GLuint detailTexture_ = 0, fontTexture_ = 0, iconTexture_ = 0;
    GLuint emptyVao_ = 0, particleVao_ = 0, particleBuffer_ = 0, uiVao_ = 0, uiBuffer_ = 0;
    std::vector<float> particleScratch_;
    std::vector<MeshItem> opaque_, transparent_;
    std::vector<const MeshDraw*> casters_, receivers_;
    Vec3 cameraPosition_{0}, cameraForward_{0, 0, 1};
    RenderStats stats_;
    int samples_ = 0;
    bool drawn_ = false;
};

}  // namespace sudsy::backend
