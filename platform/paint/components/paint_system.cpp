/*
 * Drives the paint phase of an engine. Run collects the layers that can be painted, with their
 * world bounds, then runs the brushes against that list through a PaintFrame, and lets the
 * counters count last. Stroke adds up the texels changed, and Run keeps the sum for
 * TexelsPaintedLastFrame.
 */
#include "platform/paint/components/paint_system.h"

#include <algorithm>
#include <cmath>

namespace sudsy::paint_internal {
namespace {

// Touching boxes count as overlapping, so the box of a flat mesh, with no thickness on one axis,
// can still be hit.
bool Overlaps(const Bounds& a, const Bounds& b) {
    return a.min.x <= b.max.x && b.min.x <= a.max.x && a.min.y <= b.max.y && b.min.y <= a.max.y &&
           a.min.z <= b.max.z && b.min.z <= a.max.z;
}

bool Finite(Vec3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Drops the entries whose component is gone, keeping the order of the rest.
template <class T>
void Prune(std::vector<Ref<T>>& list) {
    std::erase_if(list, [](const Ref<T>& r) { return r.get() == nullptr; });
}

}  // namespace

StrokeResult PaintFrame::Stroke(const PaintBrush& brush, const Brush& settings, Vec3 from, Vec3 to,
                                float amount) const {
    StrokeResult total;
    // Written as !(x > 0) so that NaN is refused along with zero and negative values.
    if (!(amount > 0) || !(settings.radius > 0) || !Finite(from) || !Finite(to)) return total;
    const Vec3 reach(settings.radius);
    // Box around the whole capsule, whichever way it runs: x from 2 to 0 with radius 0.5 spans
    // -0.5 to 2.5.
    const Bounds swept{glm::min(from, to) - reach, glm::max(from, to) + reach};
    for (const PaintTarget& t : targets_) {
        // The box test is a cheap first cut. The PaintLayer used below is not null, since Run
        // lists a layer only when paintable() holds.
        if (!Overlaps(swept, t.worldBounds) || !brush.MayPaint(*t.layer)) continue;
        const StrokeResult r = t.layer->layer()->Stroke(t.toWorld, settings, from, to, amount);
        total.touched += r.touched;
        total.changed += r.changed;
    }
    texelsChanged_ += total.changed;
    return total;
}

PaintSystem::PaintSystem(Engine& engine) : engine_(engine) {
    // Layers, brushes and counters of objects shown while a level plays join then: room for a
    // scene's worth.
    layers_.reserve(kKept);
    brushes_.reserve(kKept);
    counters_.reserve(kKept);
    targets_.reserve(kKept);
    // The handler holds this, so the system must stay at the same address while it is registered.
    engine_.AddPhaseHandler(Phase::Paint, phase_order::kPaintSystem, [this] { Run(); });
}

void PaintSystem::Run() {
    // Pruning comes first because the layer loop below uses ref.get() without a null check.
    Prune(layers_);
    Prune(brushes_);
    Prune(counters_);

    targets_.clear();
    for (const Ref<PaintableLayer>& ref : layers_) {
        PaintableLayer* layer = ref.get();
        // A layer without data tries to build here in each paint phase while it is active. Passing
        // on paintEnabled each time means a direct write to the field takes effect without
        // SetPaintEnabled.
        if (layer->layer() == nullptr && layer->isActiveAndEnabled()) layer->TryBuild();
        if (PaintLayer* data = layer->layer()) data->SetEnabled(layer->paintEnabled);
        if (!layer->paintable()) continue;
        const Mat4 toWorld = layer->transform().localToWorld();
        targets_.push_back({layer, toWorld, TransformBounds(layer->localBounds(), toWorld)});
    }

    // The frame refers to targets_ and does not copy it, so the list must not change while brushes
    // run.
    PaintFrame frame(engine_.time.deltaTime, targets_);
    for (const Ref<PaintBrush>& ref : brushes_) {
        if (PaintBrush* brush = ref.get())
            engine_.Guard(*brush, "Paint", [&] { brush->Run(frame); });
    }
    // Counting after the brushes lets the counts include this frame's strokes.
    for (const Ref<CoverageCounterComponent>& ref : counters_) {
        if (CoverageCounterComponent* counter = ref.get()) counter->Count();
    }
    texelsChangedLastFrame_ = frame.texelsChanged();
}

}  // namespace sudsy::paint_internal

namespace sudsy {

// Looks the system up without creating it; an engine that has none reports 0.
uint64_t TexelsPaintedLastFrame(Engine& engine) {
    auto* system = engine.FindService<paint_internal::PaintSystem>();
    return system != nullptr ? system->texelsChangedLastFrame() : 0;
}

// WetLayer is not in this list; RegisterWetLayerTypes adds it.
void RegisterPaintTypes(TypeRegistry& registry) {
    registry.Add(PaintableLayer::Type());
    registry.Add(CoverageCounterComponent::Type());
    registry.Add(SphereBrush::Type());
    registry.Add(RayBrush::Type());
    registry.Add(ParticleHitBrush::Type());
}

}  // namespace sudsy
