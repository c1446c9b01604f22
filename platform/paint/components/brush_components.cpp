/*
 * Works out where each kind of brush touches the surface this frame and turns that into capsule
 * strokes. The paint phase enters through Run, which clears the frame's tally and then calls the
 * brush's own Paint, or Rest while the brush is inactive. Paint passes its end points to Stroke,
 * which paints through the PaintFrame and adds the texel counts to the tally. The sphere and ray
 * brushes remember their last point to sweep from, while the particle brush empties a queue that a
 * collision handler fills between paints.
 */
#include <cmath>

#include "platform/paint/components/paint_components.h"
#include "platform/paint/components/paint_fields.h"
#include "platform/paint/components/paint_system.h"
#include "platform/physics/physics.h"

namespace sudsy {
namespace {

// The settings every brush type lists, then its own fields.
template <class T>
TypeBuilder<T> BrushType(const char* name) {
    // A pointer to a PaintBrush member keeps the base as its class, so each one is cast to a
    // member of T, the type this builder describes.
    TypeBuilder<T> b(name);
    b.Field("radius", static_cast<float T::*>(&PaintBrush::radius))
        .Field("hardness", static_cast<float T::*>(&PaintBrush::hardness))
        .Field("strength", static_cast<float T::*>(&PaintBrush::strength))
        .Field("unit", static_cast<StrengthUnit T::*>(&PaintBrush::unit))
        .Field("mode", static_cast<BrushMode T::*>(&PaintBrush::mode))
        .Field("color", static_cast<Color T::*>(&PaintBrush::color))
        .Field("layers", static_cast<std::vector<Ref<PaintableLayer>> T::*>(&PaintBrush::layers));
    return b;
}

// Applied to the finished TypeInfo, because channels has its own read function instead of going
// through the builder.
TypeInfo WithChannels(TypeInfo info) {
    paint_internal::AddCustomField<PaintBrush>(info, "channels", &PaintBrush::channels,
                                               paint_internal::ReadChannels);
    return info;
}

}  // namespace

// --- every brush

Brush PaintBrush::settings() const {
    Brush b;
    b.radius = radius;
    b.hardness = hardness;
    b.strength = strength;
    b.unit = unit;
    b.mode = mode;
    b.channels = channels;
    b.color = color;
    return b;
}

// Layers are compared by identity. A list whose entries have all been destroyed is still not
// empty, so that brush paints nothing rather than everything.
bool PaintBrush::MayPaint(const PaintableLayer& target) const {
    if (layers.empty()) return true;
    for (const Ref<PaintableLayer>& allowed : layers) {
        if (allowed.get() == &target) return true;
    }
    return false;
}

void PaintBrush::Run(paint_internal::PaintFrame& frame) {
    // Cleared before the active check, so an inactive brush reports zero, and before Paint,
    // because Stroke only adds.
    state_.value.last = {};
    if (isActiveAndEnabled()) {
        Paint(frame);
    } else {
        Rest();
    }
}

void PaintBrush::Awake() {
    engine().Service<paint_internal::PaintSystem>().Add(*this);
}

float PaintBrush::FrameAmount(const paint_internal::PaintFrame& frame) const {
    return BrushAmount(settings(), frame.deltaTime());
}

// A texel reached by two strokes in one frame, such as two close particle hits, is counted in
// both.
void PaintBrush::Stroke(paint_internal::PaintFrame& frame, Vec3 from, Vec3 to, float amount) {
    const StrokeResult r = frame.Stroke(*this, settings(), from, to, amount);
    state_.value.last.touched += r.touched;
    state_.value.last.changed += r.changed;
}

// --- sphere

const TypeInfo& SphereBrush::Type() {
    static const TypeInfo t = WithChannels(BrushType<SphereBrush>("SphereBrush").Build());
    return t;
}

void SphereBrush::Paint(paint_internal::PaintFrame& frame) {
    const Vec3 at = transform().position();
    // With no previous point both ends are the same and the capsule is a single stamp. After
    // painting at x = 1, a move to x = 3 sweeps from 1 to 3.
    Stroke(frame, previous_.value.value_or(at), at, FrameAmount(frame));
    previous_.value = at;
}

// --- ray

const TypeInfo& RayBrush::Type() {
    static const TypeInfo t = WithChannels(BrushType<RayBrush>("RayBrush")
                                               .Field("target", &RayBrush::target)
                                               .Field("direction", &RayBrush::direction)
                                               .Field("length", &RayBrush::length)
                                               .Field("layerMask", &RayBrush::layerMask)
                                               .Build());
    return t;
}

void RayBrush::Paint(paint_internal::PaintFrame& frame) {
    const Vec3 from = transform().position();
    Vec3 along;
    float reach;
    if (const Object* to = target.get()) {
        along = to->transform().position() - from;
        // Must use the full vector, before it is normalised: a target 3 units away with radius 0.1
        // gives a reach of 3.1.
        reach = glm::length(along) + radius;
    } else {
        along = transform().TransformDirection(direction);
        reach = length;
    }
    const float norm = glm::length(along);
    Hit hit;
    // A target at the brush's own position gives a zero vector, which cannot be normalised. Such a
    // ray, or one with no usable reach, counts as a miss.
    if (norm > 1e-6f && reach > 0 && std::isfinite(reach)) {
        Physics::RaycastAll(from, along / norm, rayHits_.value, reach,
                            static_cast<uint32_t>(layerMask));
        // The first entry that qualifies wins, so the list has to run from near to far.
        for (const RaycastHit& h : rayHits_.value) {
            if (h.object != nullptr && h.object->GetComponentInParent<PaintableLayer>()) {
                hit = {h.point, h.object};
                break;
            }
        }
    }
    if (hit.point) {
        // The object compared is the collider's, not the layer's, so crossing between two
        // colliders under one layer starts with a new stamp. The stored pointer is only compared,
        // never followed.
        const bool sameSurface = hit_.value.point && hit_.value.object == hit.object;
        Stroke(frame, sameSurface ? *hit_.value.point : *hit.point, *hit.point, FrameAmount(frame));
    }
    // Stored on a miss too, so the next hit stamps instead of sweeping across the gap.
    hit_.value = hit;
}

// --- particle hits

const TypeInfo& ParticleHitBrush::Type() {
    static const TypeInfo t = WithChannels(BrushType<ParticleHitBrush>("ParticleHitBrush")
                                               .Field("particles", &ParticleHitBrush::particles)
                                               .Build());
    return t;
}

ParticleHitBrush::~ParticleHitBrush() = default;

void ParticleHitBrush::Binding::Bind(ParticleSystem* to) {
    // Paint calls this every frame, so an unchanged subscription returns here and keeps its queued
    // hits. A handler of 0 means not subscribed.
    if (system.get() == to && (to == nullptr || handler != 0)) return;
    Unbind();
    if (to == nullptr) return;
    system = to;
    // The queue, not the brush, is captured: a system that outlives the brush writes into a queue
    // nobody reads.
    handler = to->AddCollisionHandler(
        [queue = hits](const ParticleCollisionEvent& e) { queue->push_back(e.point); });
}

void ParticleHitBrush::Binding::Unbind() {
    if (ParticleSystem* s = system.get(); s != nullptr && handler != 0) {
        s->RemoveCollisionHandler(handler);
    }
    system = nullptr;
    handler = 0;
    // Points left from the old system must not be painted as hits of the next one.
    hits->clear();
}

ParticleSystem* ParticleHitBrush::source() const {
    if (ParticleSystem* s = particles.get()) return s;
    return object().GetComponent<ParticleSystem>();
}

void ParticleHitBrush::OnEnable() {
    lastHits_ = 0;
    binding_.value.Bind(source());
}

void ParticleHitBrush::OnDisable() {
    binding_.value.Unbind();
}

// Drops hits that arrived while the brush was inactive, which would otherwise all be painted at
// once when it resumes. The subscription stays.
void ParticleHitBrush::Rest() {
    lastHits_ = 0;
    binding_.value.hits->clear();
}

void ParticleHitBrush::Paint(paint_internal::PaintFrame& frame) {
    // A system named or added after the brush woke is picked up here; its hits count from the
    // next frame.
    binding_.value.Bind(source());
    std::vector<Vec3>& hits = *binding_.value.hits;
    lastHits_ = static_cast<int>(hits.size());
    const float amount = FrameAmount(frame);
    for (const Vec3& p : hits) Stroke(frame, p, p, amount);
    // Each hit is painted once; clearing keeps the vector's capacity for the next frame.
    hits.clear();
}

}  // namespace sudsy
