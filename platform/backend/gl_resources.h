#pragma once
// What the renderer keeps on the GPU between frames: mesh buffers (with per-renderer copies
// for blended shapes), paint-layer textures updated by their dirty rectangles, and the frame
// buffers it draws into.
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/backend/backend.h"
#include "platform/backend/gl_util.h"

namespace sudsy::backend {

struct GpuMesh {
    GLuint vao = 0;
    GLuint positions = 0;
    GLuint normals = 0;
    GLuint uvs = 0;
    GLuint indices = 0;
    GLsizei indexCount = 0;
};

// Entries not used for this many frames are let go.
inline constexpr int kCacheFrames = 120;

class MeshCache {
public:
    MeshCache() = default;
    ~MeshCache();
    MeshCache(const MeshCache&) = delete;
    MeshCache& operator=(const MeshCache&) = delete;

    // The buffers to draw `draw` with; `key` names its deformed copy when it has blend weights.
    const GpuMesh* Prepare(const MeshDraw& draw, uint64_t key);
    void EndFrame();
    int size() const { return static_cast<int>(meshes_.size() + deformed_.size()); }

private:
    struct Entry {
        std::weak_ptr<const Mesh> mesh;
        GpuMesh gpu;
        int lastUsed = 0;
    };
    struct Deformed {
        std::weak_ptr<const Mesh> mesh;
        GpuMesh gpu;  // its own VAO, positions and normals; UVs and indices are the mesh's
        std::vector<float> weights;
        std::vector<Vec3> positions, normals;
        // What the buffers hold when the scene supplied the vertices.
        const std::vector<Vec3>* supplied = nullptr;
        uint64_t version = 0;
        int lastUsed = 0;
    };
    Entry& StaticEntry(const std::shared_ptr<const Mesh>& mesh);

    std::unordered_map<const Mesh*, Entry> meshes_;
    std::unordered_map<uint64_t, Deformed> deformed_;
    int frame_ = 0;
};

class LayerTextures {
public:
    LayerTextures() = default;
    ~LayerTextures();
    LayerTextures(const LayerTextures&) = delete;
    LayerTextures& operator=(const LayerTextures&) = delete;

    // The layer's texture, brought up to date (its dirty rectangle only, once it exists).
    GLuint Prepare(const LayerTexture& layer, RenderStats& stats);
    void EndFrame();
    int size() const { return static_cast<int>(entries_.size()); }

private:
    struct Entry {
        GLuint texture = 0;
        int width = 0, height = 0;
        const uint32_t* texels = nullptr;
        int lastUsed = 0;
        int uploaded = -1;  // the frame it was last brought up to date in
    };
    std::unordered_map<uint64_t, Entry> entries_;
    int frame_ = 0;
};

// Draws go into a multisampled buffer, resolved into a plain one that is read back for
// pictures and copied to the window.
class FrameTarget {
public:
    FrameTarget() = default;
    ~FrameTarget();
    FrameTarget(const FrameTarget&) = delete;
    FrameTarget& operator=(const FrameTarget&) = delete;

    // (Re)makes the buffers when the size or sample count changes; false if GL refuses.
    bool Ensure(int width, int height, int samples);
    void BindForDrawing() const;
    void Resolve() const;
    void ReadPixels(Image& out) const;
    void BlitToWindow(int windowWidth, int windowHeight) const;
    int width() const { return width_; }
    int height() const { return height_; }

private:
    void Release();
    int width_ = 0, height_ = 0, samples_ = -1;
    GLuint msFbo_ = 0, msColor_ = 0, msDepth_ = 0;
    GLuint fbo_ = 0, color_ = 0, depth_ = 0;
};

}  // namespace sudsy::backend
