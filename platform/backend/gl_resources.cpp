/*
 * Keeps GPU copies of meshes and paint layers alive between frames and owns the buffers a frame is
 * drawn into. A mesh is uploaded once and shared by its draws; a deformed draw gets its own
 * positions and normals but borrows the shared UVs and indices. Layer textures are sent whole when
 * new and afterwards only where they changed. Both caches count time in EndFrame calls, so each
 * needs one per frame, after the draws. The frame target is used in order: ensure, bind, draw,
 * resolve, then read or blit.
 */
#include "platform/backend/gl_resources.h"

#include <algorithm>
#include <chrono>

namespace sudsy::backend {
namespace {

// Leaves the buffer bound to `target`. Null data reserves the bytes without filling them.
GLuint Buffer(GLenum target, size_t bytes, const void* data, GLenum usage) {
    GLuint b = 0;
    glGenBuffers(1, &b);
    glBindBuffer(target, b);
    glBufferData(target, static_cast<GLsizeiptr>(bytes), data, usage);
    return b;
}

// The bound vertex array remembers both the buffer and the layout; a stride of 0 means tightly
// packed floats.
void Attribute(GLuint location, GLuint buffer, int components) {
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glEnableVertexAttribArray(location);
    glVertexAttribPointer(location, components, GL_FLOAT, GL_FALSE, 0, nullptr);
}

// `shared` is for deformed copies, whose UV and index buffers belong to the static mesh and are
// still needed by it.
void DeleteBuffers(GpuMesh& m, bool shared) {
    glDeleteVertexArrays(1, &m.vao);
    glDeleteBuffers(1, &m.positions);
    glDeleteBuffers(1, &m.normals);
    if (!shared) {
        glDeleteBuffers(1, &m.uvs);
        glDeleteBuffers(1, &m.indices);
    }
    // Zeroed names mark the entry as not uploaded, which is what the callers test through `vao`.
    m = {};
}

// Normals and UVs a generator left out read as "up" and the UV origin.
std::vector<Vec3> NormalsOf(const Mesh& m) {
    // A list of the wrong length counts as left out, since the upload needs one normal per
    // position.
    return m.normals.size() == m.positions.size()
               ? m.normals
               : std::vector<Vec3>(m.positions.size(), Vec3(0, 1, 0));
}
std::vector<Vec2> UvsOf(const Mesh& m) {
    return m.uvs.size() == m.positions.size() ? m.uvs
                                              : std::vector<Vec2>(m.positions.size(), Vec2(0));
}

// The caller owns the buffers. Uploading costs a pass over all indices, which is why the result is
// cached.
GpuMesh Upload(const Mesh& m) {
    GpuMesh g;
    glGenVertexArrays(1, &g.vao);
    glBindVertexArray(g.vao);
    g.positions = Buffer(GL_ARRAY_BUFFER, m.positions.size() * sizeof(Vec3), m.positions.data(),
                         GL_STATIC_DRAW);
    Attribute(0, g.positions, 3);
    const auto normals = NormalsOf(m);
    g.normals =
        Buffer(GL_ARRAY_BUFFER, normals.size() * sizeof(Vec3), normals.data(), GL_STATIC_DRAW);
    Attribute(1, g.normals, 3);
    const auto uvs = UvsOf(m);
    g.uvs = Buffer(GL_ARRAY_BUFFER, uvs.size() * sizeof(Vec2), uvs.data(), GL_STATIC_DRAW);
    Attribute(2, g.uvs, 2);
    // Indices past the vertex list would read outside the buffers: such a mesh draws nothing.
    const bool valid = std::all_of(m.indices.begin(), m.indices.end(),
                                   [&](uint32_t i) { return i < m.positions.size(); });
    // Cut down to whole triangles: 8 indices give 6. A count of 0 also tells Prepare to skip the
    // mesh.
    g.indexCount = valid ? static_cast<GLsizei>(m.indices.size() / 3 * 3) : 0;
    // The vertex array must still be bound here, because it records the element buffer along with
    // the attributes.
    g.indices = Buffer(GL_ELEMENT_ARRAY_BUFFER, m.indices.size() * sizeof(uint32_t),
                       m.indices.data(), GL_STATIC_DRAW);
    // Unbinding keeps a later element buffer binding from changing this mesh's array.
    glBindVertexArray(0);
    return g;
}

// Negative weights count too; only exact zeros leave the mesh in its rest shape.
bool AnyWeight(const std::vector<float>& weights) {
    return std::any_of(weights.begin(), weights.end(), [](float w) { return w != 0; });
}

}  // namespace

// Deformed copies give up only what they own; the shared buffers go once, with the static entries.
MeshCache::~MeshCache() {
    for (auto& [key, d] : deformed_) DeleteBuffers(d.gpu, true);
    for (auto& [key, e] : meshes_) DeleteBuffers(e.gpu, false);
}

// Looks the mesh up by address and uploads it on first use. The entry holds a weak pointer, so the
// cache does not keep a mesh alive.
MeshCache::Entry& MeshCache::StaticEntry(const std::shared_ptr<const Mesh>& mesh) {
    Entry& e = meshes_[mesh.get()];
    // An address can come back for a new mesh once the old one is gone.
    if (e.gpu.vao != 0 && e.mesh.lock() != mesh) {
        // The deformed copies that borrow the old buffers go first: they are found by the index
        // buffer's name, which GL may hand out again once it is deleted.
        for (auto it = deformed_.begin(); it != deformed_.end();) {
            if (it->second.gpu.indices == e.gpu.indices) {
                DeleteBuffers(it->second.gpu, true);
                it = deformed_.erase(it);
            } else {
                ++it;
            }
        }
        DeleteBuffers(e.gpu, false);
    }
    if (e.gpu.vao == 0) {
        e.gpu = Upload(*mesh);
        e.mesh = mesh;
    }
    // A deformed draw passes through here as well, so its static entry is never older than the
    // copy that borrows from it.
    e.lastUsed = frame_;
    return e;
}

// Returns null when there is nothing to draw, the shared static mesh when the draw is undeformed,
// and otherwise a copy kept under `key`. The cache owns the result, and EndFrame may delete it.
const GpuMesh* MeshCache::Prepare(const MeshDraw& draw, uint64_t key) {
    if (!draw.mesh || draw.mesh->positions.empty() || draw.mesh->indices.empty()) return nullptr;
    Entry& base = StaticEntry(draw.mesh);
    if (base.gpu.indexCount == 0) return nullptr;
    const size_t n = draw.mesh->positions.size();
    // Supplied positions count only if there is one per vertex; otherwise the blend weights
    // decide.
    const bool supplied = draw.positions != nullptr && draw.positions->size() == n;
    if (!supplied && (draw.mesh->blendShapes.empty() || !AnyWeight(draw.blendWeights)))
        return &base.gpu;

    // Keyed by draw rather than by mesh, so two draws of one mesh can hold different shapes.
    Deformed& d = deformed_[key];
    // The key may have passed to another mesh, or the static buffers may have been uploaded anew.
    // Either way the borrowed UVs and indices no longer fit, so the copy is rebuilt.
    if (d.gpu.vao != 0 && (d.mesh.lock() != draw.mesh || d.gpu.indices != base.gpu.indices)) {
        DeleteBuffers(d.gpu, true);
        // Forgetting the last weights and positions makes the code below fill the new buffers.
        d.weights.clear();
        d.supplied = nullptr;
    }
    if (d.gpu.vao == 0) {
        d.mesh = draw.mesh;
        glGenVertexArrays(1, &d.gpu.vao);
        glBindVertexArray(d.gpu.vao);
        // Only storage is reserved here; `send` fills it before the first draw.
        d.gpu.positions = Buffer(GL_ARRAY_BUFFER, n * sizeof(Vec3), nullptr, GL_DYNAMIC_DRAW);
        Attribute(0, d.gpu.positions, 3);
        d.gpu.normals = Buffer(GL_ARRAY_BUFFER, n * sizeof(Vec3), nullptr, GL_DYNAMIC_DRAW);
        Attribute(1, d.gpu.normals, 3);
        d.gpu.uvs = base.gpu.uvs;
        Attribute(2, d.gpu.uvs, 2);
        d.gpu.indices = base.gpu.indices;
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, d.gpu.indices);
        d.gpu.indexCount = base.gpu.indexCount;
        glBindVertexArray(0);
    }
    // Copies exactly n vectors from each list, so both must hold at least n.
    const auto send = [&](const std::vector<Vec3>& positions, const std::vector<Vec3>& normals) {
        glBindBuffer(GL_ARRAY_BUFFER, d.gpu.positions);
        glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(n * sizeof(Vec3)),
                        positions.data());
        glBindBuffer(GL_ARRAY_BUFFER, d.gpu.normals);
        glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(n * sizeof(Vec3)),
                        normals.data());
    };
    // Supplied positions win over blend weights. When a draw goes back to blending, the buffers
    // still hold the supplied shape, so they are refilled even if the weights match the last ones
    // used.
    if (supplied) {
        // Changes are noticed by pointer and version, not by content: whoever edits the same list
        // in place must also change vertexVersion, or the old shape stays on screen.
        if (d.supplied != draw.positions || d.version != draw.vertexVersion) {
            d.supplied = draw.positions;
            d.version = draw.vertexVersion;
            d.weights.clear();
            // Without matching normals the mesh's own are used, and these do not follow the
            // deformation.
            const bool ownNormals = draw.normals != nullptr && draw.normals->size() == n;
            if (!ownNormals) d.normals = NormalsOf(*draw.mesh);
            send(*draw.positions, ownNormals ? *draw.normals : d.normals);
        }
    } else if (d.supplied != nullptr || d.weights != draw.blendWeights) {
        // Blending runs on the CPU, and only when the weights moved.
        d.supplied = nullptr;
        d.weights = draw.blendWeights;
        ApplyBlendShapes(*draw.mesh, d.weights, d.positions, d.normals);
        // `send` needs one normal per vertex, so any other count falls back to the mesh's own
        // normals.
        if (d.normals.size() != n) d.normals = NormalsOf(*draw.mesh);
        send(d.positions, d.normals);
    }
    d.lastUsed = frame_;
    return &d.gpu;
}

// Drops what has gone unused for more than kCacheFrames frames, and at once anything whose mesh is
// gone. Deformed copies are cleared before the static meshes they borrow from.
void MeshCache::EndFrame() {
    ++frame_;
    for (auto it = deformed_.begin(); it != deformed_.end();) {
        if (frame_ - it->second.lastUsed > kCacheFrames || it->second.mesh.expired()) {
            DeleteBuffers(it->second.gpu, true);
            it = deformed_.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = meshes_.begin(); it != meshes_.end();) {
        if (frame_ - it->second.lastUsed > kCacheFrames || it->second.mesh.expired()) {
            DeleteBuffers(it->second.gpu, false);
            it = meshes_.erase(it);
        } else {
            ++it;
        }
    }
}

LayerTextures::~LayerTextures() {
    for (auto& [id, e] : entries_) glDeleteTextures(1, &e.texture);
}

// Returns the texture bound on the active unit, or 0 for a layer without texels or area. One id
// stands for one texture, so different layers need different ids.
GLuint LayerTextures::Prepare(const LayerTexture& layer, RenderStats& stats) {
    if (layer.texels == nullptr || layer.width <= 0 || layer.height <= 0) return 0;
    Entry& e = entries_[layer.id];
    const auto start = std::chrono::steady_clock::now();
    long sent = 0;
    // A changed rectangle only describes edits to the array sent before, so a new size or another
    // array needs a full upload.
    if (e.texture == 0 || e.width != layer.width || e.height != layer.height ||
        e.texels != layer.texels) {
        // A resized layer keeps its texture name; glTexImage2D below replaces the storage.
        if (e.texture == 0) glGenTextures(1, &e.texture);
        glBindTexture(GL_TEXTURE_2D, e.texture);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, layer.width, layer.height, 0, GL_RGBA,
                     GL_UNSIGNED_BYTE, layer.texels);
        e.width = layer.width;
        e.height = layer.height;
        e.texels = layer.texels;
        sent = static_cast<long>(layer.width) * layer.height;
    } else if (e.uploaded != frame_) {
        // Both edges are clamped, not the width: x = -4 with width 10 in a 64-wide layer gives 0
        // to 6. A rectangle wholly outside comes out empty and nothing is sent.
        const int x0 = std::clamp(layer.dirty.x, 0, layer.width);
        const int y0 = std::clamp(layer.dirty.y, 0, layer.height);
        const int x1 = std::clamp(layer.dirty.x + layer.dirty.width, 0, layer.width);
        const int y1 = std::clamp(layer.dirty.y + layer.dirty.height, 0, layer.height);
        glBindTexture(GL_TEXTURE_2D, e.texture);
        if (x1 > x0 && y1 > y0) {
            // The pointer stays at the start of the whole image; the row length and skips let GL
            // pick the rectangle out of it without a packed copy.
            glPixelStorei(GL_UNPACK_ROW_LENGTH, layer.width);
            glPixelStorei(GL_UNPACK_SKIP_PIXELS, x0);
            glPixelStorei(GL_UNPACK_SKIP_ROWS, y0);
            glTexSubImage2D(GL_TEXTURE_2D, 0, x0, y0, x1 - x0, y1 - y0, GL_RGBA, GL_UNSIGNED_BYTE,
                            layer.texels);
            // These settings are global, and later texture uploads would read from the wrong
            // places if they stayed.
            glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
            glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
            glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
            sent = static_cast<long>(x1 - x0) * (y1 - y0);
        }
    } else {
        // Already brought up to date in this frame, as when several meshes share a layer, so
        // binding is enough.
        glBindTexture(GL_TEXTURE_2D, e.texture);
    }
    // Marked even when nothing was sent, so the changed rectangle is looked at once per frame.
    e.lastUsed = e.uploaded = frame_;
    if (sent > 0) {
        // Time is counted only when texels were sent, and covers the CPU side of the upload.
        stats.texelsUploaded += sent;
        stats.uploadSeconds +=
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    return e.texture;
}

// Moving the frame number on also lets each layer's changed rectangle be sent again in the next
// frame.
void LayerTextures::EndFrame() {
    ++frame_;
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (frame_ - it->second.lastUsed > kCacheFrames) {
            glDeleteTextures(1, &it->second.texture);
            it = entries_.erase(it);
        } else {
            ++it;
        }
    }
}

FrameTarget::~FrameTarget() {
    Release();
}

// GL skips names that are 0, so this works before the first Ensure and when multisampling is off.
void FrameTarget::Release() {
    const GLuint fbos[] = {msFbo_, fbo_};
    const GLuint rbs[] = {msColor_, msDepth_, color_, depth_};
    glDeleteFramebuffers(2, fbos);
    glDeleteRenderbuffers(4, rbs);
    msFbo_ = msColor_ = msDepth_ = fbo_ = color_ = depth_ = 0;
}

// Keeps the buffers while size and sample count stay the same. Any change throws them away, and
// the picture in them too.
bool FrameTarget::Ensure(int width, int height, int samples) {
    if (width == width_ && height == height_ && samples == samples_) return true;
    Release();
    width_ = width;
    height_ = height;
    samples_ = samples;
    // Leaves the new frame buffer bound. Both targets use the same colour format because GL ES
    // requires that when a multisampled buffer is resolved; 0 samples gives plain storage.
    const auto makeFbo = [&](GLuint& fbo, GLuint& color, GLuint& depth, int s) {
        glGenFramebuffers(1, &fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glGenRenderbuffers(1, &color);
        glBindRenderbuffer(GL_RENDERBUFFER, color);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, s, GL_RGBA8, width, height);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color);
        glGenRenderbuffers(1, &depth);
        glBindRenderbuffer(GL_RENDERBUFFER, depth);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, s, GL_DEPTH_COMPONENT24, width, height);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
        return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    };
    // The plain buffer is needed in either case, as it is the one resolved into, read and blitted;
    // the multisampled one is optional.
    if (!makeFbo(fbo_, color_, depth_, 0)) return false;
    if (samples > 0 && !makeFbo(msFbo_, msColor_, msDepth_, samples)) {
        // No multisampling here: draw straight into the plain buffer.
        const GLuint fbos[] = {msFbo_};
        const GLuint rbs[] = {msColor_, msDepth_};
        glDeleteFramebuffers(1, fbos);
        glDeleteRenderbuffers(2, rbs);
        // Zero names are how BindForDrawing and Resolve know to work with the plain buffer alone.
        msFbo_ = msColor_ = msDepth_ = 0;
    }
    return true;
}

void FrameTarget::BindForDrawing() const {
    glBindFramebuffer(GL_FRAMEBUFFER, msFbo_ != 0 ? msFbo_ : fbo_);
    glViewport(0, 0, width_, height_);
}

void FrameTarget::Resolve() const {
    // Without multisampling the frame was drawn straight into the plain buffer, so there is
    // nothing to copy.
    if (msFbo_ == 0) return;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, msFbo_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, fbo_);
    // Source and destination rectangles must match when samples are resolved. Depth is not copied,
    // since later steps only use colour.
    glBlitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT,
                      GL_NEAREST);
}

// Call after Resolve: glReadPixels cannot read a multisampled buffer, so the plain one is used.
void FrameTarget::ReadPixels(Image& out) const {
    out.width = width_;
    out.height = height_;
    out.rgba.resize(static_cast<size_t>(width_) * height_ * 4);
    std::vector<uint8_t> rows(out.rgba.size());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
    // GL reads bottom row first; pictures start at the top. The frame is opaque.
    const size_t stride = static_cast<size_t>(width_) * 4;
    // With a height of 3, picture row 0 comes from GL row 2 and row 2 from GL row 0.
    for (int y = 0; y < height_; ++y)
        std::copy_n(rows.begin() + static_cast<long>((height_ - 1 - y) * stride), stride,
                    out.rgba.begin() + static_cast<long>(y * stride));
    for (size_t i = 3; i < out.rgba.size(); i += 4) out.rgba[i] = 255;
}

// The whole frame is stretched over the window, so a differing aspect ratio distorts it: 800 x 600
// into 1600 x 600 doubles only the width. The window's frame buffer is left bound.
void FrameTarget::BlitToWindow(int windowWidth, int windowHeight) const {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, width_, height_, 0, 0, windowWidth, windowHeight, GL_COLOR_BUFFER_BIT,
                      GL_LINEAR);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

}  // namespace sudsy::backend
