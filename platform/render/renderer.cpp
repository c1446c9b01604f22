/*
 * Manages a renderer's material slots, picks the vertices and bounds to draw, and ties mesh
 * renderers to the mesh filter on their object. Positions come from a deformer's buffer when one
 * is set and fits, otherwise from the rest pose, which follows mesh(). Version counters rise with
 * a mesh swap or a finished override, and Awake lists the renderer with RenderWorld.
 */
#include "platform/render/renderer.h"

#include "platform/core/engine.h"
#include "platform/render/render_world.h"

namespace sudsy {

namespace {
// The getters below return references, so the empty list has to be a static that outlives the
// call.
const std::vector<Vec3>& NoVertices() {
    static const std::vector<Vec3> none;
    return none;
}
}  // namespace

// ---------------------------------------------------------------------------------------------
// Renderer

Renderer::Renderer(const Renderer& other)
    : Component(other), materials_(other.materials_), instance_(nullptr) {
    // A copy made from a template shares the template's slots but not its material instance.
    if (other.instance_ && !materials_.empty() && materials_[0] == other.instance_)
        materials_[0] = other.instance_->Instance();
}

// Leaves instance_ alone: if slot 0 still holds it, material() goes on returning it, otherwise the
// next material() call makes a new copy.
void Renderer::SetMaterials(const std::vector<std::shared_ptr<Material>>& materials) {
    materials_.assign(materials.begin(), materials.end());
}

// A slot outside 0..materialCount()-1 is ignored; no slot is added, unlike SetSharedMaterial on an
// empty list.
void Renderer::SetMaterial(int slot, std::shared_ptr<Material> material) {
    if (slot >= 0 && slot < materialCount())
        materials_[static_cast<size_t>(slot)] = std::move(material);
}

std::shared_ptr<Material> Renderer::sharedMaterial() const {
    return materials_.empty() ? nullptr : materials_[0];
}

void Renderer::SetSharedMaterial(std::shared_ptr<Material> material) {
    if (materials_.empty())
        materials_.push_back(std::move(material));
    else
        materials_[0] = std::move(material);
}

std::shared_ptr<Material> Renderer::material() {
    if (materials_.empty()) materials_.push_back(nullptr);
    if (!materials_[0]) {
        auto plain = std::make_shared<Material>();
        plain->name = "Default";
        materials_[0] = plain;
    }
    // Slot 0 differs from instance_ on first use and after another material was put there. After
    // material() copied A and SetSharedMaterial(B), the next call copies B, and the old copy of A
    // is no longer in the slot.
    if (materials_[0] != instance_) {
        instance_ = materials_[0]->Instance();
        materials_[0] = instance_;
    }
    return instance_;
}

const std::vector<Vec3>& Renderer::restPositions() const {
    const Mesh* m = mesh();
    return m != nullptr ? m->positions : NoVertices();
}

const std::vector<Vec3>& Renderer::restNormals() const {
    const Mesh* m = mesh();
    return m != nullptr ? m->normals : NoVertices();
}

const std::vector<Vec3>& Renderer::drawPositions() const {
    // The sizes part ways when the mesh is swapped under a deformer: with 24 override vertices and
    // a new mesh of 30, the rest pose is drawn until the buffer is sized again.
    if (hasOverride_ && override_.size() == restPositions().size()) return override_;
    return restPositions();
}

const std::vector<Vec3>& Renderer::drawNormals() const {
    return restNormals();
}

Bounds Renderer::localBounds() const {
    const Mesh* m = mesh();
    return m != nullptr ? m->bounds() : Bounds{};
}

Bounds Renderer::bounds() const {
    return TransformBounds(localBounds(), transform().localToWorld());
}

std::vector<Vec3>& Renderer::BeginVertexOverride() {
    // The rest pose is not copied in and old values stay from the last use, so the caller has to
    // write every vertex.
    override_.resize(restPositions().size());
    hasOverride_ = true;
    return override_;
}

void Renderer::ClearVertexOverride() {
    if (!hasOverride_) return;
    hasOverride_ = false;
    // Raised only when an override was really dropped, so repeated calls cause no new upload.
    ++overrideVersion_;
}

// A subclass with its own Awake has to call this one, or the renderer is missing from
// RenderWorld's list.
void Renderer::Awake() {
    engine().Service<RenderWorld>().Add(*this);
}

// The readers cast the component to Renderer unchecked, so the table passed in must belong to a
// type derived from it.
void Renderer::AddMaterialFields(TypeInfo& type) {
    using Slots = decltype(Renderer::materials_);
    FieldInfo slots;
    slots.name = "materials";
    slots.read = [](Component& c, const nlohmann::json& j, SceneResolver& r) {
        FieldCodec<Slots>::Read(static_cast<Renderer&>(c).materials_, j, r);
    };
    slots.remap = [](Component&, const RefRemap&) {};
    slots.nameRefs = [](Component&) {};
    type.fields.push_back(slots);

    // Copied after the hooks are set, so "material" shares the empty remap and nameRefs and
    // replaces only name and read.
    FieldInfo main = slots;
    main.name = "material";
    main.read = [](Component& c, const nlohmann::json& j, SceneResolver& r) {
        std::shared_ptr<Material> m;
        FieldCodec<std::shared_ptr<Material>>::Read(m, j, r);
        static_cast<Renderer&>(c).SetSharedMaterial(std::move(m));
    };
    type.fields.push_back(main);
}

// ---------------------------------------------------------------------------------------------
// MeshFilter

const TypeInfo& MeshFilter::Type() {
    static const TypeInfo t =
        TypeBuilder<MeshFilter>("MeshFilter").Field("mesh", &MeshFilter::mesh_).Build();
    return t;
}

void MeshFilter::SetMesh(std::shared_ptr<MeshAsset> mesh) {
    // Compares pointers, so setting the same asset again does not raise the version, even if its
    // contents were changed.
    if (mesh == mesh_) return;
    mesh_ = std::move(mesh);
    ++version_;
}

// ---------------------------------------------------------------------------------------------
// MeshRenderer

const TypeInfo& MeshRenderer::Type() {
    // Built in a lambda because the material fields must be added before the table becomes const.
    static const TypeInfo t = [] {
        TypeInfo info = TypeBuilder<MeshRenderer>("MeshRenderer").Build();
        AddMaterialFields(info);
        return info;
    }();
    return t;
}

// Looked up on each call and not kept, so a filter added or replaced later is found.
MeshFilter* MeshRenderer::filter() const {
    return object().GetComponent<MeshFilter>();
}

const Mesh* MeshRenderer::mesh() const {
    const MeshFilter* f = filter();
    return f != nullptr ? f->meshData() : nullptr;
}

// Both counters start at 1, giving 2; a mesh swap makes it 3 and a finished override then 4.
uint64_t MeshRenderer::vertexVersion() const {
    const MeshFilter* f = filter();
    // Both counters only grow, so their sum does too.
    return Renderer::vertexVersion() + (f != nullptr ? f->version() : 0);
}

Bounds MeshRenderer::localBounds() const {
    const MeshFilter* f = filter();
    return f != nullptr && f->mesh() ? f->mesh()->localBounds() : Bounds{};
}

std::shared_ptr<const Mesh> RenderMeshOf(const Object& object) {
    // A filter without a mesh does not end the search; the skinned renderer is still tried.
    if (const auto* f = object.GetComponent<MeshFilter>(); f != nullptr && f->mesh())
        return f->mesh()->mesh();
    if (const auto* s = object.GetComponent<SkinnedMeshRenderer>(); s != nullptr && s->meshAsset())
        return s->meshAsset()->mesh();
    return nullptr;
}

}  // namespace sudsy
