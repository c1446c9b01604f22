/*
 * Swells a mesh along its normals in a sine wave and gives the result to the object's renderer as
 * a vertex override. Waking adds a component to the engine's DeformWorld service, whose
 * animation-phase handler drops dead entries and then calls Deform on those active and enabled.
 * Every frame starts from the rest positions, so rounding errors do not build up. Disabling the
 * component clears the override.
 */
#include <algorithm>
#include <cmath>

#include "platform/deform/deform.h"
#include "platform/render/renderer.h"

namespace sudsy {

const TypeInfo& MeshDeformation::Type() {
    static const TypeInfo t = TypeBuilder<MeshDeformation>("MeshDeformation")
                                  .Field("amplitude", &MeshDeformation::amplitude)
                                  .Field("frequency", &MeshDeformation::frequency)
                                  .Field("ripples", &MeshDeformation::ripples)
                                  .Build();
    return t;
}

void MeshDeformation::Awake() {
    engine().Service<DeformWorld>().Add(*this);
    PrepareWhileHidden();
}

void MeshDeformation::PrepareWhileHidden() {
    if (auto* r = object().GetComponent<Renderer>()) r->KeepVertexOverrideRoom();
}

void MeshDeformation::OnDisable() {
    if (auto* r = object().GetComponent<Renderer>()) r->ClearVertexOverride();
}

void MeshDeformation::Deform(double time) {
    Renderer* r = object().GetComponent<Renderer>();
    if (r == nullptr || r->mesh() == nullptr) return;
    const std::vector<Vec3>& rest = r->restPositions();
    const std::vector<Vec3>& normals = r->restNormals();
    // The loop below indexes both arrays with one counter, so a mesh whose normals are missing or
    // differ in number is left as it is.
    if (rest.empty() || normals.size() != rest.size()) return;
    const Bounds b = r->localBounds();
    const Vec3 size = b.size();
    // The tiny lower limit keeps the division for `wave` finite when the mesh has no size.
    const float extent = std::max({size.x, size.y, size.z, 1e-6f});
    const float swell = amplitude * extent;
    // For an extent of 2 and the default settings, the swell peaks at 0.03 and the wave runs at
    // about 4.71 radians per unit: 1.5 waves over the 2 units.
    const float wave = 6.2831853f * ripples / extent;
    // The phase is wrapped in double precision so a long run does not lose the fraction.
    const double cycles = time * static_cast<double>(frequency);
    const float phase = static_cast<float>((cycles - std::floor(cycles)) * 6.283185307179586);
    std::vector<Vec3>& out = r->BeginVertexOverride();
    for (size_t i = 0; i < rest.size(); ++i) {
        const Vec3 p = rest[i] - b.min;
        // 0 to 1: a breath in and out, shifted across the surface.
        const float s = 0.5f + 0.5f * std::sin(phase + wave * (p.x + p.y * 0.5f + p.z * 0.25f));
        out[i] = rest[i] + normals[i] * (swell * s);
    }
    r->EndVertexOverride();
}

DeformWorld::DeformWorld(Engine& engine) : engine_(engine) {
    handlerId_ = engine.AddPhaseHandler(Phase::Animation, phase_order::kDeformation, [this] {
        std::erase_if(entries_, [](const Entry& e) {
            const auto life = e.life.lock();
            return !life || !life->alive();
        });
        const double now = engine_.time.time;
        // The count is fixed and entries are read by index, so a deformer added during a Deform
        // waits for the next frame and may grow the vector without harm.
        const size_t n = entries_.size();
        for (size_t i = 0; i < n; ++i) {
            MeshDeformation* d = entries_[i].deformer;
            if (d->isActiveAndEnabled())
                engine_.Guard(*d, "MeshDeformation", [&] { d->Deform(now); });
        }
    });
}

DeformWorld::~DeformWorld() {
    // The handler captures `this`, so it must not outlive the object.
    engine_.RemovePhaseHandler(handlerId_);
}

void DeformWorld::Add(MeshDeformation& deformer) {
    entries_.push_back({deformer.weak_from_this(), &deformer});
}

void RegisterDeformTypes(TypeRegistry& registry) {
    registry.Add(MeshDeformation::Type());
}

}  // namespace sudsy
