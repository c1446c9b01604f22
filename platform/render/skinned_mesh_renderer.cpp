/*
 * Blends a mesh's blend shapes on the CPU and serves the result as this renderer's rest positions,
 * normals, bounds and vertex version. Setters only store their value and call MarkDirty, which
 * also queues the renderer with RenderWorld. The blend itself runs in UpdateBlend, which every
 * vertex getter calls first, so several changes between two reads cost one blend. While no shape
 * has weight, the getters fall back to the base class's unblended data.
 */
#include <algorithm>
#include <cmath>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/render/render_world.h"
#include "platform/render/renderer.h"

namespace sudsy {

const TypeInfo& SkinnedMeshRenderer::Type() {
    static const TypeInfo t = [] {
        TypeInfo info = TypeBuilder<SkinnedMeshRenderer>("SkinnedMeshRenderer")
                            .Field("mesh", &SkinnedMeshRenderer::mesh_)
                            .Field("blendShapeWeights", &SkinnedMeshRenderer::weights_)
                            .Loaded([](SkinnedMeshRenderer& r) { r.TakeRoom(); })
                            .Build();
        // Works on the finished TypeInfo, so the static is filled by a lambda rather than straight
        // from the builder chain.
        AddMaterialFields(info);
        return info;
    }();
    return t;
}

SkinnedMeshRenderer::SkinnedMeshRenderer(const SkinnedMeshRenderer& other)
    : ComponentOf<SkinnedMeshRenderer, Renderer>(other),
      mesh_(other.mesh_),
      weights_(other.weights_) {
    // A copied vector need not keep the source's spare capacity, so room is reserved again for the
    // copy.
    TakeRoom();
}

void SkinnedMeshRenderer::TakeRoom() {
    const Mesh* m = mesh();
    // Without blend shapes the blended arrays are never filled, so no memory is set aside for
    // them.
    if (m == nullptr || m->blendShapes.empty()) return;
    weights_.reserve(m->blendShapes.size());
    blendedPositions_.reserve(m->positions.size());
    blendedNormals_.reserve(m->normals.size());
}

void SkinnedMeshRenderer::SetMesh(std::shared_ptr<MeshAsset> mesh) {
    if (mesh == mesh_) return;
    mesh_ = std::move(mesh);
    MarkDirty();
}

int SkinnedMeshRenderer::blendShapeCount() const {
    const Mesh* m = mesh();
    return m != nullptr ? static_cast<int>(m->blendShapes.size()) : 0;
}

void SkinnedMeshRenderer::SetBlendShapeWeight(int index, float weight) {
    if (index < 0 || index >= blendShapeCount()) {
        // Each bad index is logged once per renderer, so a caller that repeats it every frame does
        // not flood the log.
        if (std::find(reportedIndices_.begin(), reportedIndices_.end(), index) ==
            reportedIndices_.end()) {
            reportedIndices_.push_back(index);
            Log("SkinnedMeshRenderer on '" + name() + "': no blend shape " + std::to_string(index) +
                " (the mesh has " + std::to_string(blendShapeCount()) + ")");
        }
        return;
    }
    // NaN reads as 0, like a weight never set.
    const float w = std::isnan(weight) ? 0.0f : std::clamp(weight, 0.0f, 100.0f);
    // weights_ grows only as far as the index set and may be shorter than the shape count: setting
    // index 3 on an empty list gives four entries, the first three 0.
    if (weights_.size() <= static_cast<size_t>(index)) weights_.resize(index + 1, 0.0f);
    if (weights_[index] == w) return;
    weights_[index] = w;
    MarkDirty();
}

float SkinnedMeshRenderer::GetBlendShapeWeight(int index) const {
    if (index < 0 || index >= blendShapeCount() || static_cast<size_t>(index) >= weights_.size())
        return 0.0f;
    // Cleaned again on reading, because weights_ is also a scene field and can be filled without
    // passing through SetBlendShapeWeight.
    const float w = weights_[index];
    return std::isnan(w) ? 0.0f : std::clamp(w, 0.0f, 100.0f);
}

int SkinnedMeshRenderer::GetBlendShapeIndex(const std::string& shapeName) const {
    const Mesh* m = mesh();
    if (m == nullptr) return -1;
    for (size_t i = 0; i < m->blendShapes.size(); ++i)
        if (m->blendShapes[i].name == shapeName) return static_cast<int>(i);
    return -1;
}

void SkinnedMeshRenderer::MarkDirty() {
    dirty_ = true;
    // queued_ keeps the renderer from being queued twice; dirty_ is set regardless, so the getters
    // still rebuild when no queueing takes place.
    if (!queued_ && object().alive()) {
        queued_ = true;
        engine().Service<RenderWorld>().QueueBlend(*this);
    }
}

void SkinnedMeshRenderer::UpdateBlend() const {
    if (!dirty_) return;
    dirty_ = false;
    // Counted even when the outcome is no blend, since going back to the rest shape changes the
    // vertices too.
    ++blendVersion_;
    const Mesh* m = mesh();
    // NaN and negative weights fail w > 0, so they alone do not start a blend.
    const bool anyWeight = m != nullptr && std::any_of(weights_.begin(), weights_.end(),
                                                       [](float w) { return w > 0; });
    blended_ = anyWeight && !m->blendShapes.empty();
    if (!blended_) {
        blendedPositions_.clear();
        blendedNormals_.clear();
        blendedBounds_ = mesh_ ? mesh_->localBounds() : Bounds{};
        return;
    }
    ApplyBlendShapes(*m, weights_, blendedPositions_, blendedNormals_);
    // The box starts at the first vertex, not at zero, so it does not take in the origin by
    // mistake: x values 2 and 5 give 2 to 5, not 0 to 5.
    Bounds b{blendedPositions_.empty() ? Vec3(0) : blendedPositions_[0],
             blendedPositions_.empty() ? Vec3(0) : blendedPositions_[0]};
    for (const Vec3& p : blendedPositions_) {
        b.min = glm::min(b.min, p);
        b.max = glm::max(b.max, p);
    }
    blendedBounds_ = b;
}

const std::vector<Vec3>& SkinnedMeshRenderer::restPositions() const {
    UpdateBlend();
    return blended_ ? blendedPositions_ : Renderer::restPositions();
}

const std::vector<Vec3>& SkinnedMeshRenderer::restNormals() const {
    UpdateBlend();
    return blended_ ? blendedNormals_ : Renderer::restNormals();
}

uint64_t SkinnedMeshRenderer::vertexVersion() const {
    UpdateBlend();
    // Adding blendVersion_ makes the number change after a new blend even when the base version
    // stands still.
    return Renderer::vertexVersion() + blendVersion_;
}

Bounds SkinnedMeshRenderer::localBounds() const {
    UpdateBlend();
    return blendedBounds_;
}

}  // namespace sudsy
