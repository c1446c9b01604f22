/*
 * Turns a DrawList into a finished frame in an off-screen target, which can then be blitted to a
 * window or read back. Init has to succeed first, since it makes the programs, textures and vertex
 * arrays that the passes bind. Render prepares the target, runs the passes, resolves the samples
 * and lets the caches age. The passes lean on shared members: the shadow pass leaves the light's
 * view for the mesh uniforms, the camera position and direction serve both depth sorts, and the
 * statistics build up draw by draw. GL state also carries over from pass to pass, so their order
 * matters.
 */
#include "platform/backend/gl_renderer.h"

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/backend/shaders.h"
#include "platform/core/log.h"

namespace sudsy::backend {
namespace {

constexpr int kDetailSize = 256;

// Leaves the new texture bound on the active unit and hands its name to the caller, who has to
// delete it.
GLuint MakeTexture(GLenum internalFormat, GLenum format, int w, int h, const void* data,
                   bool repeat, bool mipmaps) {
    GLuint t = 0;
    glGenTextures(1, &t);
    glBindTexture(GL_TEXTURE_2D, t);
    // The rows are packed without padding. At GL's default alignment of 4, a one-byte format 5
    // texels wide would be read as 8 bytes a row and come out sheared.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(internalFormat), w, h, 0, format,
                 GL_UNSIGNED_BYTE, data);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    const GLint wrap = repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // GL's default minifying filter expects mipmaps, so a texture without them must be set to
    // plain linear or it counts as incomplete.
    if (mipmaps) {
        glGenerateMipmap(GL_TEXTURE_2D);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    } else {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    }
    return t;
}

// Glass counts as transparent even at alpha 1. The answer picks the draw list and blending, and
// also keeps the mesh out of the shadow pass, both as caster and as receiver.
bool Transparent(const MaterialParams& m) {
    return m.look == SurfaceLook::Glass || m.color.a < 0.999f;
}

// The mesh cache's key: the renderer's own, or the draw's place in the list.
uint64_t CacheKey(const MeshDraw& d, size_t index) {
    // The top bit keeps list places apart from instance ids below 2^63: the draw at place 3
    // without an id gets 2^63 + 3. The shadow and colour passes must pass the same index, or a
    // deformed mesh would get two GPU copies.
    return d.instanceId != 0 ? d.instanceId : (uint64_t{1} << 63) | index;
}

// The enum's number goes to the shader as it is, so reordering the enum changes what the shader
// receives.
int LookIndex(SurfaceLook look) {
    return static_cast<int>(look);
}
int LayerLookIndex(LayerLook look) {
    return static_cast<int>(look);
}

// Records into whichever vertex array and array buffer are bound at the call. With `normalized`,
// bytes 0 to 255 reach the shader as 0 to 1.
void UiAttribute(GLuint location, int components, GLenum type, bool normalized, size_t offset) {
    glEnableVertexAttribArray(location);
    glVertexAttribPointer(location, components, type, normalized ? GL_TRUE : GL_FALSE,
                          sizeof(UiVertex), reinterpret_cast<const void*>(offset));
}

}  // namespace

// GL ignores the name 0 in these calls, so this also works when Init never ran or stopped partway.
GlRenderer::~GlRenderer() {
    const GLuint textures[] = {detailTexture_, fontTexture_, iconTexture_};
    glDeleteTextures(3, textures);
    const GLuint vaos[] = {emptyVao_, particleVao_, uiVao_};
    glDeleteVertexArrays(3, vaos);
    const GLuint buffers[] = {particleBuffer_, uiBuffer_};
    glDeleteBuffers(2, buffers);
}

// The chain stops at the first program that fails to build, leaving the later ones unbuilt.
bool GlRenderer::Init(int msaaSamples, std::string& error) {
    if (!sky_.Build("sky", shaders::kSkyVertex, shaders::kSkyFragment, error) ||
        !mesh_.Build("mesh", shaders::kMeshVertex, shaders::kMeshFragment, error) ||
        !shadowDepth_.Build("shadow depth", shaders::kShadowDepthVertex,
                            shaders::kShadowDepthFragment, error) ||
        !particle_.Build("particle", shaders::kParticleVertex, shaders::kParticleFragment, error) ||
        !ui_.Build("ui", shaders::kUiVertex, shaders::kUiFragment, error))
        return false;
    if (!shadowMap_.Init(error)) return false;
    GLint maxSamples = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    // The request is held to what the driver offers: 8 samples on a driver with a maximum of 4
    // become 4, and 0 turns multisampling off.
    samples_ = std::clamp(msaaSamples, 0, static_cast<int>(maxSamples));

    const Image detail = MakeDetailTexture(kDetailSize, 12345);
    detailTexture_ =
        MakeTexture(GL_RGBA8, GL_RGBA, detail.width, detail.height, detail.rgba.data(), true, true);
    icons_ = MakeIconAtlas();
    iconTexture_ = MakeTexture(GL_R8, GL_RED, icons_.image.width, icons_.image.height,
                               icons_.image.pixels.data(), false, false);
    const FontAtlas& font = FontAtlas::Shared();
    // A missing font is logged but does not fail Init; the rest of the frame can still be drawn.
    if (!font.loaded()) Log("renderer: " + font.error());
    // One zero texel stands in for the atlas, so the UI shader's font sampler still has a complete
    // texture to read.
    const uint8_t blank = 0;
    fontTexture_ = font.loaded()
                       ? MakeTexture(GL_R8, GL_RED, font.image().width, font.image().height,
                                     font.image().pixels.data(), false, false)
                       : MakeTexture(GL_R8, GL_RED, 1, 1, &blank, false, false);

    // The sky pass has no vertex data; an array without enabled attributes keeps it from reading
    // another pass's buffers.
    glGenVertexArrays(1, &emptyVao_);

    glGenVertexArrays(1, &particleVao_);
    glBindVertexArray(particleVao_);
    glGenBuffers(1, &particleBuffer_);
    glBindBuffer(GL_ARRAY_BUFFER, particleBuffer_);
    // Nine floats a particle: position, size, colour, rotation. The offsets come to 0, 12, 16 and
    // 32 bytes in a stride of 36, and DrawParticles must write its floats in this same order.
    const GLsizei stride = 9 * sizeof(float);
    const int sizes[] = {3, 1, 4, 1};
    size_t offset = 0;
    for (GLuint i = 0; i < 4; ++i) {
        glEnableVertexAttribArray(i);
        glVertexAttribPointer(i, sizes[i], GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(offset));
        // A divisor of 1 steps once per instance, so the six corners of a billboard share one
        // particle's values.
        glVertexAttribDivisor(i, 1);
        offset += static_cast<size_t>(sizes[i]) * sizeof(float);
    }

    glGenVertexArrays(1, &uiVao_);
    glBindVertexArray(uiVao_);
    glGenBuffers(1, &uiBuffer_);
    glBindBuffer(GL_ARRAY_BUFFER, uiBuffer_);
    UiAttribute(0, 2, GL_FLOAT, false, offsetof(UiVertex, position));
    UiAttribute(1, 2, GL_FLOAT, false, offsetof(UiVertex, local));
    UiAttribute(2, 2, GL_FLOAT, false, offsetof(UiVertex, halfSize));
    UiAttribute(3, 2, GL_FLOAT, false, offsetof(UiVertex, uv));
    // The three colours are stored as four bytes each and widened to 0..1 by GL; the other
    // attributes are plain floats.
    UiAttribute(4, 4, GL_UNSIGNED_BYTE, true, offsetof(UiVertex, color));
    UiAttribute(5, 4, GL_UNSIGNED_BYTE, true, offsetof(UiVertex, color2));
    UiAttribute(6, 4, GL_UNSIGNED_BYTE, true, offsetof(UiVertex, outlineColor));
    UiAttribute(7, 4, GL_FLOAT, false, offsetof(UiVertex, shape));
    UiAttribute(8, 4, GL_FLOAT, false, offsetof(UiVertex, extra));
    glBindVertexArray(0);
    return true;
}

void GlRenderer::Render(const DrawList& list, int width, int height) {
    const auto start = std::chrono::steady_clock::now();
    stats_ = {};
    // A zero or negative size stops before the target is touched, so the frame drawn earlier stays
    // available while the statistics read zero.
    if (width <= 0 || height <= 0 || !target_.Ensure(width, height, samples_)) return;
    const Vec2 screen(static_cast<float>(width), static_cast<float>(height));
    // The shadow pass draws into its own map, so it comes before the frame target and its viewport
    // are bound.
    const bool shadowed = DrawShadowMap(list, screen.x / screen.y);
    target_.BindForDrawing();
    // glClear obeys the depth mask: with writes off, the old depth values would survive the clear.
    glDepthMask(GL_TRUE);
    glClearColor(list.background.bottom.r, list.background.bottom.g, list.background.bottom.b, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    DrawSky(list);

    const Mat4 viewProjection =
        ProjectionMatrix(list.camera, screen.x / screen.y) * ViewMatrix(list.camera);
    // Both must be set before the meshes and particles are sorted, since the depths are measured
    // from them.
    cameraPosition_ = list.camera.position;
    cameraForward_ = Forward(list.camera.rotation);
    SetFrameUniforms(list, viewProjection);
    SetShadowUniforms(shadowed);

    opaque_.clear();
    transparent_.clear();
    for (size_t i = 0; i < list.meshes.size(); ++i) {
        const MeshDraw& d = list.meshes[i];
        if (!d.mesh) continue;
        const uint64_t key = CacheKey(d, i);
        const Vec3 center = Vec3(d.world * Vec4(d.mesh->bounds().center(), 1));
        // Depth is the distance along the view direction, not the straight line to the camera.
        // With the camera at the origin looking along +z, a centre at (3, 0, 5) has depth 5.
        MeshItem item{&d, key, glm::dot(center - cameraPosition_, cameraForward_)};
        (Transparent(d.material) ? transparent_ : opaque_).push_back(item);
    }
    // Blending depends on order, so farther meshes go first; the stable sort keeps list order at
    // equal depth. Opaque meshes need no sorting because the depth test settles them. Whole meshes
    // are ordered, not their triangles.
    std::stable_sort(transparent_.begin(), transparent_.end(),
                     [](const MeshItem& a, const MeshItem& b) { return a.depth > b.depth; });

    glEnable(GL_DEPTH_TEST);
    // Paint layers redraw the same triangles at the same depth, which GL_LESS would reject.
    glDepthFunc(GL_LEQUAL);
    mesh_.Use();
    for (const MeshItem& item : opaque_) DrawMesh(item, false);
    for (const MeshItem& item : transparent_) DrawMesh(item, true);
    // The last mesh may have left clockwise winding and culling on, which would drop billboards or
    // UI quads.
    glFrontFace(GL_CCW);
    glDisable(GL_CULL_FACE);

    DrawParticles(list, viewProjection);
    DrawUi(list, screen);

    glBindVertexArray(0);
    // A transparent mesh or the sky turns depth writes off, so the frame ends by putting them back
    // whichever passes ran.
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    // Resolving waits for the last draw because the blit and the capture read the single-sample
    // buffer.
    target_.Resolve();
    // The caches may delete GL objects here, so this follows every draw of the frame. The sizes
    // below are counted after that clearing.
    meshes_.EndFrame();
    layers_.EndFrame();
    stats_.meshesCached = meshes_.size();
    stats_.texturesCached = layers_.size();
    // This is the CPU time spent preparing and issuing the frame; the GPU may still be working on
    // it.
    stats_.drawSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    drawn_ = true;
}

// Neither tests nor writes depth, so whatever is drawn later lands in front of it.
void GlRenderer::DrawSky(const DrawList& list) {
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    sky_.Use();
    sky_.Set("uTop", Rgb(list.background.top));
    sky_.Set("uBottom", Rgb(list.background.bottom));
    glBindVertexArray(emptyVao_);
    // No attributes are enabled, so the vertex shader has to make the three positions from the
    // vertex number.
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++stats_.drawCalls;
    glDepthMask(GL_TRUE);
}

// Sets what is the same for every mesh in the frame, once, leaving DrawMesh only the per-mesh
// values.
void GlRenderer::SetFrameUniforms(const DrawList& list, const Mat4& viewProjection) {
    const Lighting& l = list.lighting;
    mesh_.Use();
    mesh_.Set("uViewProjection", viewProjection);
    mesh_.Set("uCamera", list.camera.position);
    mesh_.Set("uKeyDir", glm::normalize(l.keyDirection));
    mesh_.Set("uKeyColor", Rgb(l.keyColor) * l.keyIntensity);
    mesh_.Set("uFillDir", glm::normalize(l.fillDirection));
    mesh_.Set("uFillColor", Rgb(l.fillColor) * l.fillIntensity);
    mesh_.Set("uSkyAmbient", Rgb(l.skyAmbient));
    mesh_.Set("uGroundAmbient", Rgb(l.groundAmbient));
    mesh_.Set("uBgTop", Rgb(list.background.top));
    mesh_.Set("uBgBottom", Rgb(list.background.bottom));
    mesh_.Set("uLayer", 0);
    mesh_.Set("uDetail", 1);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, detailTexture_);
    // Unit 0 must be active again, because the layer textures are bound to whichever unit is
    // active.
    glActiveTexture(GL_TEXTURE0);
}

// Draws the surface first and then redraws the whole mesh once per paint layer. The mesh program
// must already be in use.
void GlRenderer::DrawMesh(const MeshItem& item, bool transparent) {
    const MeshDraw& d = *item.draw;
    const GpuMesh* gpu = meshes_.Prepare(d, item.key);
    if (gpu == nullptr) return;
    const MaterialParams& m = d.material;
    const glm::mat3 linear(d.world);
    mesh_.Set("uWorld", d.world);
    // The inverse transpose keeps normals perpendicular under uneven scaling: a scale of (2, 1, 1)
    // multiplies a normal's x by 0.5. The world matrix must be invertible.
    mesh_.Set("uNormalMatrix", glm::transpose(glm::inverse(linear)));
    mesh_.Set("uColor", m.color);
    mesh_.Set("uEmission", Rgb(m.emission));
    mesh_.Set("uLook", LookIndex(m.look));
    mesh_.Set("uSmooth", std::clamp(m.smoothness, 0.0f, 1.0f));
    mesh_.Set("uPattern", static_cast<int>(m.pattern));
    mesh_.Set("uPatternColor", m.patternColor);
    mesh_.Set("uPatternScale", m.patternScale);
    // Marks the surface pass. The layer loop overwrites this uniform, so it has to be reset for
    // each mesh.
    mesh_.Set("uLayerLook", -1);
    // A mirroring transform turns the winding over.
    glFrontFace(glm::determinant(linear) < 0 ? GL_CW : GL_CCW);
    glBindVertexArray(gpu->vao);
    const auto draw = [&] {
        glDrawElements(GL_TRIANGLES, gpu->indexCount, GL_UNSIGNED_INT, nullptr);
        ++stats_.drawCalls;
        stats_.triangles += gpu->indexCount / 3;
    };
    if (m.doubleSided)
        glDisable(GL_CULL_FACE);
    else
        glEnable(GL_CULL_FACE);
    if (transparent) {
        glEnable(GL_BLEND);
        // Colour is weighted by alpha while alpha builds up as coverage: 0.5 over an opaque 1
        // gives 0.5 + 1 * 0.5 = 1, so the target stays opaque.
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        // Opaque surfaces still hide this one, but it leaves no depth that would reject
        // transparent things drawn after it.
        glDepthMask(GL_FALSE);
        if (!m.doubleSided) {
            // The far side first, so a glass shows its inside through its front.
            glCullFace(GL_FRONT);
            draw();
        }
        // Has no effect on a double-sided mesh, whose culling is off: that one is drawn once, with
        // both faces together.
        glCullFace(GL_BACK);
        draw();
    } else {
        glDisable(GL_BLEND);
        glDepthMask(GL_TRUE);
        glCullFace(GL_BACK);
        draw();
    }
    if (d.layers.empty()) return;
    // Layers lie on the surface in order: each blends over what is already there.
    glEnable(GL_BLEND);
    glDepthMask(GL_FALSE);
    for (const LayerTexture& layer : d.layers) {
        const GLuint texture = layers_.Prepare(layer, stats_);
        // The layer has no usable texels or size, so the layers above it go straight onto what is
        // there.
        if (texture == 0) continue;
        glBindTexture(GL_TEXTURE_2D, texture);
        mesh_.Set("uLayerLook", LayerLookIndex(layer.look));
        // Water comes premultiplied: it darkens what it wets as well as adding its shine.
        if (layer.look == LayerLook::Liquid || layer.look == LayerLook::Wet)
            glBlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        else
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE,
                                GL_ONE_MINUS_SRC_ALPHA);
        mesh_.Set("uLayerOpacity", std::clamp(layer.opacity, 0.0f, 1.0f));
        mesh_.Set("uLayerTint", layer.tint);
        mesh_.Set("uDetailScale", layer.detailScale);
        if (layer.look == LayerLook::Wet) {
            mesh_.Set("uWetNow", layer.wetNow);
            // At least 1, so the shader never receives a zero or negative drying time.
            mesh_.Set("uWetDry", std::max(layer.dryTicks, 1.0f));
        }
        // An opaque mesh with three painted layers takes four draw calls; single-sided glass takes
        // five.
        draw();
    }
    glDepthMask(GL_TRUE);
}

// Gathers the opaque meshes first, because the light's view is fitted to casters and receivers
// together. The stored pointers reach into `list` and hold only while it lives.
bool GlRenderer::DrawShadowMap(const DrawList& list, float aspect) {
    casters_.clear();
    receivers_.clear();
    for (const MeshDraw& d : list.meshes) {
        if (!d.mesh || d.mesh->positions.empty() || Transparent(d.material)) continue;
        receivers_.push_back(&d);
        if (CastsShadow(d)) casters_.push_back(&d);
    }
    if (!list.lighting.keyShadow) return false;
    const auto view =
        FitShadowView(casters_, receivers_, list.lighting.keyDirection, list.camera, aspect);
    if (!view) return false;
    shadowView_ = *view;
    shadowMap_.BeginDrawing();
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_BLEND);
    // Both faces, so open meshes (a plane, a shell) cast as well as closed ones.
    glDisable(GL_CULL_FACE);
    glEnable(GL_POLYGON_OFFSET_FILL);
    // Pushes the stored depth away from the light, more on steep slopes, so lit surfaces do not
    // shadow themselves through rounding.
    glPolygonOffset(1.5f, 3.0f);
    shadowDepth_.Use();
    shadowDepth_.Set("uLightViewProjection", shadowView_.viewProjection);
    for (const MeshDraw* caster : casters_) {
        const MeshDraw& d = *caster;
        // A caster points into list.meshes, so the distance from its start gives back the draw's
        // place, and with it the key Render will use.
        const size_t index = static_cast<size_t>(&d - list.meshes.data());
        const GpuMesh* gpu = meshes_.Prepare(d, CacheKey(d, index));
        if (gpu == nullptr) continue;
        shadowDepth_.Set("uWorld", d.world);
        glBindVertexArray(gpu->vao);
        glDrawElements(GL_TRIANGLES, gpu->indexCount, GL_UNSIGNED_INT, nullptr);
        ++stats_.drawCalls;
        stats_.triangles += gpu->indexCount / 3;
    }
    glDisable(GL_POLYGON_OFFSET_FILL);
    glBindVertexArray(0);
    return true;
}

// Runs even without shadows, so no values from an earlier frame's shadow stay switched on.
void GlRenderer::SetShadowUniforms(bool on) {
    mesh_.Use();
    mesh_.Set("uShadowOn", on ? 1 : 0);
    // Unit 2 belongs to the shadow map; unit 0 carries layers and unit 1 the detail texture.
    mesh_.Set("uShadowMap", 2);
    mesh_.Set("uWorldToShadow", shadowView_.worldToMap);
    mesh_.Set("uShadowRadius", on ? shadowView_.filterRadius : 0.0f);
    // One and a half shadow texels: a texel size of 0.02 gives an offset of 0.03.
    mesh_.Set("uShadowNormalOffset", on ? shadowView_.texelSize * 1.5f : 0.0f);
    mesh_.Set("uShadowBias", on ? shadowView_.depthBias : 0.0f);
    glActiveTexture(GL_TEXTURE2);
    glBindTexture(GL_TEXTURE_2D, shadowMap_.texture());
    glActiveTexture(GL_TEXTURE0);
}

// Sorts particles back to front within a batch, while the batches keep their list order and may
// overlap out of depth order.
void GlRenderer::DrawParticles(const DrawList& list, const Mat4& viewProjection) {
    if (list.particles.empty()) return;
    particle_.Use();
    particle_.Set("uViewProjection", viewProjection);
    particle_.Set("uRight", Right(list.camera.rotation));
    particle_.Set("uUp", Up(list.camera.rotation));
    glBindVertexArray(particleVao_);
    glBindBuffer(GL_ARRAY_BUFFER, particleBuffer_);
    glEnable(GL_DEPTH_TEST);
    // Particles are hidden by solid surfaces but do not cut holes in one another.
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    std::vector<const Billboard*> order;
    for (const BillboardBatch& batch : list.particles) {
        if (batch.particles.empty()) continue;
        order.clear();
        for (const Billboard& p : batch.particles)
            if (p.color.a > 0 && p.size > 0) order.push_back(&p);
        std::sort(order.begin(), order.end(), [&](const Billboard* a, const Billboard* b) {
            return glm::dot(a->position - cameraPosition_, cameraForward_) >
                   glm::dot(b->position - cameraPosition_, cameraForward_);
        });
        particleScratch_.clear();
        for (const Billboard* p : order)
            particleScratch_.insert(particleScratch_.end(),
                                    {p->position.x, p->position.y, p->position.z, p->size,
                                     p->color.r, p->color.g, p->color.b, p->color.a, p->rotation});
        if (order.empty()) continue;
        // Each batch replaces the buffer's whole storage, so the driver need not wait for the
        // previous batch's draw to finish reading.
        glBufferData(GL_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(particleScratch_.size() * sizeof(float)),
                     particleScratch_.data(), GL_STREAM_DRAW);
        // Additive particles add their colour times alpha and leave the target's alpha as it was.
        if (batch.additive)
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
        else
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE,
                                GL_ONE_MINUS_SRC_ALPHA);
        particle_.Set("uShape", static_cast<int>(batch.shape));
        // Six vertices make one billboard of two triangles, so 10 particles count as 20 triangles.
        glDrawArraysInstanced(GL_TRIANGLES, 0, 6, static_cast<GLsizei>(order.size()));
        ++stats_.drawCalls;
        stats_.triangles += static_cast<int>(order.size()) * 2;
    }
    glDepthMask(GL_TRUE);
}

// With the depth test off, vertices cover one another in buffer order, so later ones end up on
// top.
void GlRenderer::DrawUi(const DrawList& list, Vec2 screen) {
    if (list.ui.empty()) return;
    uiBatch_.Build(list.ui, list.canvas, screen, FontAtlas::Shared(), icons_);
    const auto& vertices = uiBatch_.vertices();
    if (vertices.empty()) return;
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    ui_.Use();
    ui_.Set("uScreen", screen);
    ui_.Set("uFont", 0);
    ui_.Set("uIcons", 1);
    // This displaces the detail texture from unit 1; SetFrameUniforms binds it again in the next
    // frame.
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, iconTexture_);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, fontTexture_);
    glBindVertexArray(uiVao_);
    glBindBuffer(GL_ARRAY_BUFFER, uiBuffer_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(UiVertex)),
                 vertices.data(), GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(vertices.size()));
    ++stats_.drawCalls;
    stats_.triangles += static_cast<int>(vertices.size() / 3);
}

// Does nothing until a frame has been completed.
void GlRenderer::BlitToWindow(int windowWidth, int windowHeight) {
    if (drawn_) target_.BlitToWindow(windowWidth, windowHeight);
}

// Returns false and leaves `out` untouched before the first completed frame.
bool GlRenderer::Capture(Image& out) {
    if (!drawn_) return false;
    target_.ReadPixels(out);
    return true;
}

}  // namespace sudsy::backend
