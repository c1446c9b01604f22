#pragma once
// The scene side of mesh painting: paintable layers on the objects to clean, brushes on the tools,
// and coverage counters that the levels read.
//
// Each frame, in the paint phase (after the constraints, before drawing), every active brush
// paints, in the order the brushes woke; then every active counter takes its layer's counts. So a
// counter reads 0 until the end of the first frame in which it is active, and a behaviour's
// Update sees the counts of the previous frame's strokes.
//
//     {"type": "PaintableLayer", "width": 512, "height": 512, "pattern": "grime",
//      "color": [0.3, 0.2, 0.1, 1], "mask": {"shape": "uvRect", "halfSize": [0.4, 0.4]}}
//     {"type": "CoverageCounter", "threshold": 0.5}        // the layer on the same object
//     {"type": "SphereBrush", "radius": 0.2, "mode": "erase", "channels": "a"}
//     {"type": "RayBrush", "target": "Nozzle/Tip", "mode": "layOn", "unit": "perSecond",
//      "strength": 2, "layers": ["Car/Foam"]}
//     {"type": "ParticleHitBrush", "radius": 0.05}         // the particle system on this object
//
// Enums in scene files are names ("solid", "grime", "foam", "liquid"; "none", "uvRect",
// "uvEllipse", "noise"; "erase", "layOn"; "perStamp", "perSecond"; "auto", "plain", "dirt",
// "foam", "liquid") or their whole-number values; channels are letters of "rgba".
#include <array>
#include <memory>
#include <optional>
#include <vector>

#include "platform/core/object.h"
#include "platform/core/type.h"
#include "platform/paint/paint.h"
#include "platform/physics/physics.h"
#include "platform/render/particles.h"

namespace sudsy {

namespace paint_internal {
class PaintFrame;

// Run-time state that a copy of a component (Instantiate) starts without: the copy builds,
// binds and counts on its own. Components are never assigned, so neither is this.
template <class T>
struct Fresh {
    T value;
    Fresh() = default;
    Fresh(const Fresh&) : value() {}
    Fresh& operator=(const Fresh&) = delete;
};
}  // namespace paint_internal

// How a layer's texels read on screen; Auto follows the pattern (solid reads plain).
// Grime: dirt in two coats, the red channel the heavy one and alpha the film under it; where a
// first tool has taken the red off, a thin film of the same colour is left for a second.
enum class PaintLook { Auto, Plain, Dirt, Foam, Liquid, Grime };

template <>
struct FieldCodec<PatternKind> : FieldCodecBase<PatternKind> {
    static void Read(PatternKind& v, const nlohmann::json& j, SceneResolver& r);
};
template <>
struct FieldCodec<MaskShape> : FieldCodecBase<MaskShape> {
    static void Read(MaskShape& v, const nlohmann::json& j, SceneResolver& r);
};
template <>
struct FieldCodec<BrushMode> : FieldCodecBase<BrushMode> {
    static void Read(BrushMode& v, const nlohmann::json& j, SceneResolver& r);
};
template <>
struct FieldCodec<StrengthUnit> : FieldCodecBase<StrengthUnit> {
    static void Read(StrengthUnit& v, const nlohmann::json& j, SceneResolver& r);
};
template <>
struct FieldCodec<PaintLook> : FieldCodecBase<PaintLook> {
    static void Read(PaintLook& v, const nlohmann::json& j, SceneResolver& r);
};
// {"shape", "center", "halfSize", "coverage", "scale", "seed", "invert"}, every key optional;
// null is no mask.
template <>
struct FieldCodec<LayerMask> : FieldCodecBase<LayerMask> {
    static void Read(LayerMask& v, const nlohmann::json& j, SceneResolver& r);
};

// A paintable RGBA8 layer over the mesh its object shows (its MeshFilter's, else its
// SkinnedMeshRenderer's, at rest). The texture is built when the component wakes, from the fields
// below, so set them before it wakes (in the scene file, or on an object not yet active); a layer
// whose object has no mesh yet is built in the first paint phase that finds one.
//
// Switch a layer on and off with SetPaintEnabled: a layer that is off is not painted, keeps its
// texels and counts, and is still found by FindObjectOfType. A disabled component or a hidden
// object is not painted either.
class PaintableLayer : public ComponentOf<PaintableLayer> {
    SUDSY_COMPONENT(PaintableLayer)
public:
    // --- the starting content, read when the layer is built (and by Refill)
    int width = 512;  // texels, 1 to kMaxLayerSize
    int height = 512;
    PatternKind pattern = PatternKind::Solid;
    Color color{1, 1, 1, 1};  // patterns: the colour at full strength; alpha is the peak alpha
    float coverage = 0.8f;    // patterns: roughly the share of the surface they cover
    float scale = 6;          // patterns: features across the object's largest extent
    int seed = 1;
    LayerMask mask;
    Color outside{0, 0, 0, 0};  // where the mask leaves the pattern out

    // The switch; the scene field "paintEnabled" sets it at start.
    bool paintEnabled = true;

    // --- drawing hints for the renderer
    PaintLook look = PaintLook::Auto;
    float opacity = 1;
    float detailScale = 2;  // repeats of the look's fine detail per world unit

    void SetPaintEnabled(bool on);
    // Switched on, enabled, on an active object, and built: what brushes paint.
    bool paintable() const;

    // The texture and counts; null until built (or when the object's mesh cannot carry a layer,
    // which is logged once).
    PaintLayer* layer() { return state_.value.layer.get(); }
    const PaintLayer* layer() const { return state_.value.layer.get(); }
    // The drawing hook: the texels changed since the last take (none when not built).
    TexelRect TakeDirtyRect();
    // The look to draw with, Auto resolved from the pattern.
    PaintLook resolvedLook() const;

    LayerSettings settings() const;
    // Rewrites every texel from the content fields, as at build; counts follow.
    void Refill();
    // The mesh's box in the object's space (all zero until built).
    const Bounds& localBounds() const { return state_.value.bounds; }

    // Builds now if it can; true once built. The component calls it on waking and the paint phase
    // calls it for layers still waiting for a mesh.
    bool TryBuild();

    void Awake() override;
    // A layer whose object shows later is built with its scene, not in the frame it shows.
    void PrepareWhileHidden() override;

private:
    struct State {
        std::unique_ptr<PaintLayer> layer;
        Bounds bounds;
        bool failed = false;  // the mesh or the settings cannot make a layer; logged
        bool reportedNoMesh = false;
    };
    paint_internal::Fresh<State> state_;
};

// Reads a layer's coverage (registered for scene files as "CoverageCounter"): for each channel,
// the share (0 to 1) of the layer's surface texels at or above the threshold, and their number.
// Every reading is 0 until its first count, which completes at the end of the first frame in
// which the counter is active: enabled, on an active object, with a built layer on an active
// object. A counter that is not active keeps its last values. Reads are field reads.
class CoverageCounterComponent : public ComponentOf<CoverageCounterComponent> {
    SUDSY_COMPONENT(CoverageCounterComponent)
public:
    // The layer it reads; null: the first PaintableLayer on its own object.
    Ref<PaintableLayer> layer;
    float threshold = 0.5f;

    float ratio(Channel c) const { return state_.value.ratios[static_cast<int>(c)]; }
    uint32_t count(Channel c) const { return state_.value.counts[c]; }
    float redRatio() const { return ratio(Channel::Red); }
    float greenRatio() const { return ratio(Channel::Green); }
    float blueRatio() const { return ratio(Channel::Blue); }
    float alphaRatio() const { return ratio(Channel::Alpha); }
    uint32_t redCount() const { return count(Channel::Red); }
    uint32_t greenCount() const { return count(Channel::Green); }
    uint32_t blueCount() const { return count(Channel::Blue); }
    uint32_t alphaCount() const { return count(Channel::Alpha); }
    bool hasCounted() const { return state_.value.counted; }

    // The layer it reads now (the field, else its own object's), or null.
    PaintableLayer* target() const;
    bool counting() const;
    // Takes the layer's counts if the counter is active; the paint phase calls it each frame.
    // When the trace wants "coverage", each channel's ratio is written at the first count and
    // whenever it crosses a multiple of kTraceStep.
    void Count();
    static constexpr double kTraceStep = 0.05;

    void Awake() override;

private:
    struct State {
        std::optional<CoverageCounter> counter;  // in place: binding takes no allocation
        Ref<PaintableLayer> bound;               // what `counter` reads
        const PaintLayer* boundLayer = nullptr;
        int boundThreshold = -1;  // as a byte
        bool counted = false;
        ChannelCounts counts;
        std::array<float, 4> ratios{};
        // The trace's last reading per channel, in steps of kTraceStep; -1 before the first.
        std::array<int, 4> tracedSteps{-1, -1, -1, -1};
    };
    void TraceReadings();
    paint_internal::Fresh<State> state_;
};

// What every brush shares. A brush is active while its object is active in the hierarchy and the
// component is enabled. It paints every layer that is switched on, within its reach and allowed
// by `layers`, each once per stroke.
class PaintBrush : public Component {
public:
    float radius = 0.1f;    // world units
    float hardness = 0.5f;  // share of the radius painted at full weight; then a smooth fall
    float strength = 1;     // channel change (0 to 1) at full weight, per stamp or per second
    StrengthUnit unit = StrengthUnit::PerStamp;
    BrushMode mode = BrushMode::Erase;
    ChannelMask channels = kAlphaChannel;
    Color color{1, 1, 1, 1};  // LayOn: the target
    // The layers it may paint; empty: every layer. A destroyed entry allows nothing.
    std::vector<Ref<PaintableLayer>> layers;

    Brush settings() const;
    bool MayPaint(const PaintableLayer& target) const;
    // Texels touched and changed over every layer in the brush's last paint phase.
    StrokeResult lastStroke() const { return state_.value.last; }

    // The paint phase calls it once a frame: Paint while the brush is active, else Rest.
    void Run(paint_internal::PaintFrame& frame);

    void Awake() override;

protected:
    PaintBrush() = default;
    PaintBrush(const PaintBrush&) = default;
    virtual void Paint(paint_internal::PaintFrame& frame) = 0;
    virtual void Rest() {}
    // Paints the capsule from `from` to `to` this frame with the brush's settings.
    void Stroke(paint_internal::PaintFrame& frame, Vec3 from, Vec3 to, float amount);
    float FrameAmount(const paint_internal::PaintFrame& frame) const;

private:
    struct State {
        StrokeResult last;
    };
    paint_internal::Fresh<State> state_;
};

// Paints the texels within `radius` of its world position. Each frame's stroke is swept from the
// previous frame's position, so a fast move leaves no gap; a brush that was inactive starts again
// with a stamp where it is.
class SphereBrush : public ComponentOf<SphereBrush, PaintBrush> {
    SUDSY_COMPONENT(SphereBrush)
public:
    void OnEnable() override { previous_.value.reset(); }

protected:
    void Paint(paint_internal::PaintFrame& frame) override;
    void Rest() override { previous_.value.reset(); }

private:
    paint_internal::Fresh<std::optional<Vec3>> previous_;
};

// Casts from its position toward `target` (up to it, and `radius` past), or along its local
// `direction` for `length`, and paints a sphere where the ray first meets a collider whose object
// (or a parent of it) carries a PaintableLayer; other colliders on the way are passed through.
// Successive hits on the same object are swept like a sphere brush.
class RayBrush : public ComponentOf<RayBrush, PaintBrush> {
    SUDSY_COMPONENT(RayBrush)
public:
    Ref<Object> target;
    Vec3 direction{0, 0, 1};
    float length = 10;
    int layerMask = static_cast<int>(kDefaultRaycastLayers);

    // Where it painted in its last paint phase, if it hit a layer.
    std::optional<Vec3> lastHit() const { return hit_.value.point; }

    void OnEnable() override { hit_.value = {}; }

protected:
    void Paint(paint_internal::PaintFrame& frame) override;
    void Rest() override { hit_.value = {}; }

private:
    struct Hit {
        std::optional<Vec3> point;
        const Object* object = nullptr;
    };
    paint_internal::Fresh<Hit> hit_;
    // Kept, with room from the brush's making (at load) rather than its enabling, which a level
    // may do in a frame: painting allocates nothing.
    struct HitList {
        // Few rays cross more colliders: the first strokes then grow nothing.
        static constexpr size_t kRoom = 16;
        std::vector<RaycastHit> value;
        HitList() { value.reserve(kRoom); }
        HitList(const HitList&) : HitList() {}
        HitList& operator=(const HitList&) = delete;
    };
    HitList rayHits_;
};

// Paints a sphere at each collision point of a particle system's particles (water guns,
// sprayers). The strength applies per hit (per second: times the frame time, for each hit).
class ParticleHitBrush : public ComponentOf<ParticleHitBrush, PaintBrush> {
    SUDSY_COMPONENT(ParticleHitBrush)
public:
    ~ParticleHitBrush() override;

    // The system whose hits it paints; null: the one on its own object.
    Ref<ParticleSystem> particles;

    // Hits painted in its last paint phase.
    int lastHitCount() const { return lastHits_; }

    void OnEnable() override;
    void OnDisable() override;

protected:
    void Paint(paint_internal::PaintFrame& frame) override;
    void Rest() override;

private:
    // A subscription to one system's collisions; the queue outlives the brush if the system does.
    struct Binding {
        Binding() = default;
        Binding(const Binding&) = delete;
        Binding& operator=(const Binding&) = delete;
        ~Binding() { Unbind(); }
        void Bind(ParticleSystem* system);
        void Unbind();
        Ref<ParticleSystem> system;
        int handler = 0;
        std::shared_ptr<std::vector<Vec3>> hits = std::make_shared<std::vector<Vec3>>();
    };
    ParticleSystem* source() const;
    paint_internal::Fresh<Binding> binding_;
    int lastHits_ = 0;
};

// Texels whose value the brushes changed in the last paint phase (0 before the first).
uint64_t TexelsPaintedLastFrame(Engine& engine);

// Adds PaintableLayer, CoverageCounter, SphereBrush, RayBrush and ParticleHitBrush.
void RegisterPaintTypes(TypeRegistry& registry);

}  // namespace sudsy
