#pragma once
// What draws a scene object: mesh filters (the mesh, swappable), mesh renderers and skinned-mesh
// renderers (blend-shape weights), each with an enabled flag and material slots.
//
// Material slots follow the levels' habit: read a copy with materials(), change slots in it and
// give it back with SetMaterials(). sharedMaterial() is slot 0 as the scene named it (shared with
// every renderer that names the same asset); material() is this renderer's own copy of it, made
// on first use, so fading it changes no other object.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/object.h"
#include "platform/core/type.h"
#include "platform/render/material.h"
#include "platform/render/mesh.h"

namespace sudsy {

class Renderer : public Component {
public:
    // --- materials
    std::vector<std::shared_ptr<Material>> materials() const {
        return {materials_.begin(), materials_.end()};
    }
    void SetMaterials(const std::vector<std::shared_ptr<Material>>& materials);
    // Puts `material` in one slot the renderer has, as SetMaterials with that slot changed
    // would, without copying the list.
    void SetMaterial(int slot, std::shared_ptr<Material> material);
    const block_pool::KeptVector<std::shared_ptr<Material>>& sharedMaterials() const {
        return materials_;
    }
    int materialCount() const { return static_cast<int>(materials_.size()); }
    // Slot 0, or null when there are no slots.
    std::shared_ptr<Material> sharedMaterial() const;
    // Puts `material` in slot 0 (making the slot if there is none).
    void SetSharedMaterial(std::shared_ptr<Material> material);
    void SetMaterial(std::shared_ptr<Material> material) { SetSharedMaterial(std::move(material)); }
    // This renderer's own copy of slot 0, made on first use (a plain white one if there is none).
    std::shared_ptr<Material> material();
    // Shortcuts for material()->color.
    Color color() { return material()->color; }
    void SetColor(Color c) { material()->color = c; }

    // --- geometry
    // The mesh drawn, or nullptr.
    virtual const Mesh* mesh() const = 0;
    // The vertices at rest: the mesh's own, or blended by blend-shape weights.
    virtual const std::vector<Vec3>& restPositions() const;
    virtual const std::vector<Vec3>& restNormals() const;
    // What is drawn: a deformer's vertices while it has set some, otherwise the rest pose.
    const std::vector<Vec3>& drawPositions() const;
    const std::vector<Vec3>& drawNormals() const;
    // Grows whenever the drawn vertices change (a mesh swap, new weights, a deformer), so a
    // back end re-uploads only then.
    virtual uint64_t vertexVersion() const { return overrideVersion_; }

    // The box around the rest pose in the object's space, and that box carried into the world.
    // Taps and sweeps of scripted input aim with the world one.
    virtual Bounds localBounds() const;
    Bounds bounds() const;

    // Deformers: fill the returned buffer (sized to the rest pose) with the vertices to draw,
    // then call EndVertexOverride. Rest normals are drawn with them.
    std::vector<Vec3>& BeginVertexOverride();
    void EndVertexOverride() { ++overrideVersion_; }
    void ClearVertexOverride();
    // Room for that buffer, made at load so that a deformer's first frame allocates nothing.
    void KeepVertexOverrideRoom() { override_.reserve(restPositions().size()); }
    bool hasVertexOverride() const { return hasOverride_; }

    void Awake() override;

protected:
    Renderer() = default;
    Renderer(const Renderer& other);
    // Adds the "materials" and "material" scene fields to a renderer type's table.
    static void AddMaterialFields(TypeInfo& type);

    // Kept storage: levels copy and drop templates with renderers while they play.
    block_pool::KeptVector<std::shared_ptr<Material>> materials_;

private:
    std::shared_ptr<Material> instance_;  // what material() made for slot 0
    std::vector<Vec3> override_;
    bool hasOverride_ = false;
    uint64_t overrideVersion_ = 1;
};

// Holds the mesh of a mesh renderer on the same object; the levels swap it for another look.
class MeshFilter : public ComponentOf<MeshFilter> {
    SUDSY_COMPONENT(MeshFilter)
public:
    const std::shared_ptr<MeshAsset>& mesh() const { return mesh_; }
    void SetMesh(std::shared_ptr<MeshAsset> mesh);
    // The mesh data, or nullptr.
    const Mesh* meshData() const { return mesh_ ? mesh_->mesh().get() : nullptr; }
    // Grows at every swap.
    uint64_t version() const { return version_; }

private:
    std::shared_ptr<MeshAsset> mesh_;
    uint64_t version_ = 1;
};

// Draws the mesh of the MeshFilter on its object.
class MeshRenderer : public ComponentOf<MeshRenderer, Renderer> {
    SUDSY_COMPONENT(MeshRenderer)
public:
    MeshFilter* filter() const;
    const Mesh* mesh() const override;
    uint64_t vertexVersion() const override;
    Bounds localBounds() const override;
};

// A renderer with its own mesh and blend-shape weights from 0 to 100: weight w moves each vertex
// w % of the way to the shape's target. The blended vertices are worked out again only when a
// weight changes (in the animation phase, or on first read).
class SkinnedMeshRenderer : public ComponentOf<SkinnedMeshRenderer, Renderer> {
    SUDSY_COMPONENT(SkinnedMeshRenderer)
public:
    SkinnedMeshRenderer() = default;
    // A copy made from a template blends on its own.
    SkinnedMeshRenderer(const SkinnedMeshRenderer& other);

    const std::shared_ptr<MeshAsset>& meshAsset() const { return mesh_; }
    void SetMesh(std::shared_ptr<MeshAsset> mesh);
    const Mesh* mesh() const override { return mesh_ ? mesh_->mesh().get() : nullptr; }

    int blendShapeCount() const;
    // Clamped to 0..100. An index the mesh does not have logs once and changes nothing.
    void SetBlendShapeWeight(int index, float weight);
    // 0 for an index the mesh does not have.
    float GetBlendShapeWeight(int index) const;
    int GetBlendShapeIndex(const std::string& shapeName) const;

    const std::vector<Vec3>& restPositions() const override;
    const std::vector<Vec3>& restNormals() const override;
    uint64_t vertexVersion() const override;
    Bounds localBounds() const override;

    // Blends now if a weight changed since the last blend; the frame's animation phase calls it.
    void UpdateBlend() const;

private:
    friend class RenderWorld;
    void MarkDirty();
    // Room for every weight and the blended vertices, taken at load (and by a copy), so that the
    // first weight set while playing grows nothing.
    void TakeRoom();

    std::shared_ptr<MeshAsset> mesh_;
    std::vector<float> weights_;  // as the scene gave them; sized to the mesh at first use
    mutable std::vector<Vec3> blendedPositions_;
    mutable std::vector<Vec3> blendedNormals_;
    mutable Bounds blendedBounds_;
    mutable bool dirty_ = true;
    mutable bool blended_ = false;  // false: every weight is 0 and the mesh's arrays are used
    mutable uint64_t blendVersion_ = 1;
    bool queued_ = false;
    std::vector<int> reportedIndices_;
};

// The mesh an object shows: its MeshFilter's, else its SkinnedMeshRenderer's (at rest); null if
// neither. Mesh colliders without a mesh of their own take this one.
std::shared_ptr<const Mesh> RenderMeshOf(const Object& object);

}  // namespace sudsy
