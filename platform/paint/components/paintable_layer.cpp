/*
 * Gives an object's mesh a PaintLayer and exposes its settings to scenes. TryBuild creates the
 * layer from the render mesh; Awake, PrepareWhileHidden and the paint phase all call it, and
 * state_ remembers whether it succeeded or failed for good. Until it succeeds layer() is null, so
 * the methods that forward to the layer do nothing or return a default.
 */
#include <stdexcept>

#include "platform/core/log.h"
#include "platform/core/scene_budget.h"
#include "platform/paint/components/paint_components.h"
#include "platform/paint/components/paint_fields.h"
#include "platform/paint/components/paint_system.h"
#include "platform/render/renderer.h"

namespace sudsy {

const TypeInfo& PaintableLayer::Type() {
    static const TypeInfo t = [] {
        TypeInfo info = TypeBuilder<PaintableLayer>("PaintableLayer")
                            .Field("pattern", &PaintableLayer::pattern)
                            .Field("color", &PaintableLayer::color)
                            .Field("coverage", &PaintableLayer::coverage)
                            .Field("scale", &PaintableLayer::scale)
                            .Field("mask", &PaintableLayer::mask)
                            .Field("outside", &PaintableLayer::outside)
                            .Field("paintEnabled", &PaintableLayer::paintEnabled)
                            .Field("look", &PaintableLayer::look)
                            .Field("opacity", &PaintableLayer::opacity)
                            .Field("detailScale", &PaintableLayer::detailScale)
                            .Op("SetPaintEnabled", &PaintableLayer::SetPaintEnabled)
                            .Op("Refill", &PaintableLayer::Refill)
                            .Loaded([](const PaintableLayer& p) {
                                // Charges the scene budget one unit per texel: 1024 by 512 costs
                                // 524288. Both sides are widened before multiplying so that the
                                // product is not computed in int.
                                SceneBudget::ChargeFor(BudgetKind::kPaintTexels, &p,
                                                       static_cast<std::size_t>(p.width) *
                                                           static_cast<std::size_t>(p.height));
                            })
                            .Build();
        // Checked here so that a bad size is a load error naming the field.
        paint_internal::AddIntField<PaintableLayer>(info, "width", &PaintableLayer::width, 1,
                                                    kMaxLayerSize);
        paint_internal::AddIntField<PaintableLayer>(info, "height", &PaintableLayer::height, 1,
                                                    kMaxLayerSize);
        // The member is a signed int that settings() casts to uint32_t. The lower bound of 0 keeps
        // a loaded seed unchanged by that cast.
        paint_internal::AddIntField<PaintableLayer>(info, "seed", &PaintableLayer::seed, 0,
                                                    INT32_MAX);
        return info;
    }();
    return t;
}

// The field is set even when there is no layer yet, because settings() passes it to the layer when
// it is built. With a layer, the call makes the change count at once, ahead of the next paint
// phase.
void PaintableLayer::SetPaintEnabled(bool on) {
    paintEnabled = on;
    if (layer() != nullptr) layer()->SetEnabled(on);
}

bool PaintableLayer::paintable() const {
    return paintEnabled && layer() != nullptr && isActiveAndEnabled();
}

// A snapshot of the fields as they are now, taken on build and on refill. Refill passes on just
// the init part, so changing width or height after the build does not resize the layer.
LayerSettings PaintableLayer::settings() const {
    LayerSettings s;
    s.width = width;
    s.height = height;
    s.init.pattern = pattern;
    s.init.color = color;
    s.init.coverage = coverage;
    s.init.scale = scale;
    s.init.seed = static_cast<uint32_t>(seed);
    s.init.mask = mask;
    s.init.outside = outside;
    s.enabled = paintEnabled;
    return s;
}

// An explicit look wins; Auto derives one from the pattern. The Grime pattern maps to the Dirt
// look, so PaintLook::Grime appears only when a scene or caller sets it.
PaintLook PaintableLayer::resolvedLook() const {
    if (look != PaintLook::Auto) return look;
    switch (pattern) {
        case PatternKind::Solid:
            return PaintLook::Plain;
        case PatternKind::Grime:
            return PaintLook::Dirt;
        case PatternKind::Foam:
            return PaintLook::Foam;
        case PatternKind::Liquid:
            return PaintLook::Liquid;
    }
    // Reached when pattern holds a value outside the enumerators.
    return PaintLook::Plain;
}

TexelRect PaintableLayer::TakeDirtyRect() {
    return layer() != nullptr ? layer()->TakeDirtyRect() : TexelRect{};
}

// Reads the fields again, so edits to pattern, color, coverage or mask since the build show up in
// the new fill.
void PaintableLayer::Refill() {
    if (layer() != nullptr) layer()->Refill(settings().init);
}

bool PaintableLayer::TryBuild() {
    State& s = state_.value;
    // Both outcomes are final. After a failure the paint phase would otherwise retry and log the
    // same message each frame, but this also means that swapping in another mesh later does not
    // bring a new attempt.
    if (s.layer || s.failed) return s.layer != nullptr;
    const std::shared_ptr<const Mesh> mesh = RenderMeshOf(object());
    if (!mesh || mesh->positions.empty()) {
        // A missing mesh is not a failure: failed stays false and later calls try again. The flag
        // limits the message to once per component.
        if (!s.reportedNoMesh) {
            s.reportedNoMesh = true;
            Log("PaintableLayer on '" + object().name +
                "': no mesh to paint yet (it needs a MeshFilter or SkinnedMeshRenderer with a "
                "mesh)");
        }
        return false;
    }
    // NOTE: the layer keeps the surface of the mesh it was built on; a later mesh swap or blend
    // shape does not move its texels.
    try {
        // If the constructor throws, s.layer stays null and the bounds are not touched, so bounds
        // from a mesh are stored only along with a built layer.
        s.layer = std::make_unique<PaintLayer>(*mesh, settings());
        s.bounds = mesh->bounds();
    } catch (const std::invalid_argument& e) {
        s.failed = true;
        Log("PaintableLayer on '" + object().name + "': " + e.what());
    }
    return s.layer != nullptr;
}

void PaintableLayer::Awake() {
    engine().Service<paint_internal::PaintSystem>().Add(*this);
    // Without a mesh yet, the paint phase tries again (the mesh may be set after this component
    // is added); that attempt reports it.
    if (RenderMeshOf(object())) TryBuild();
}

// Once the layer is built here, later TryBuild calls return at once, so that work does not fall in
// the frame that shows the object. With no mesh at all nothing is tried, and the "no mesh" message
// is left to the paint phase.
void PaintableLayer::PrepareWhileHidden() {
    if (RenderMeshOf(object())) TryBuild();
}

}  // namespace sudsy
