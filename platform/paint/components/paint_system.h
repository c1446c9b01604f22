#pragma once
// Internal to the paint components: the engine service that runs the paint phase, and the view of
// the frame's paintable layers that brushes stroke through.
#include <vector>

#include "platform/core/engine.h"
#include "platform/paint/components/paint_components.h"

namespace sudsy::paint_internal {

// A layer that brushes may paint this frame, with its pose worked out once.
struct PaintTarget {
    PaintableLayer* layer;
    Mat4 toWorld;
    Bounds worldBounds;
};

class PaintFrame {
public:
    PaintFrame(float deltaTime, const std::vector<PaintTarget>& targets)
        : deltaTime_(deltaTime), targets_(targets) {}

    float deltaTime() const { return deltaTime_; }
    // Paints the capsule from `from` to `to` on every target the brush may paint and reaches.
    StrokeResult Stroke(const PaintBrush& brush, const Brush& settings, Vec3 from, Vec3 to,
                        float amount) const;
    // Texels changed by every stroke of this frame so far.
    uint64_t texelsChanged() const { return texelsChanged_; }

private:
    float deltaTime_;
    const std::vector<PaintTarget>& targets_;
    mutable uint64_t texelsChanged_ = 0;
};

// Keeps the layers, brushes and counters of one engine, in the order they woke, and runs them in
// the paint phase: layers still waiting for a mesh try again, brushes paint, counters count.
class PaintSystem {
public:
    explicit PaintSystem(Engine& engine);
    PaintSystem(const PaintSystem&) = delete;
    PaintSystem& operator=(const PaintSystem&) = delete;

    void Add(PaintableLayer& layer) { layers_.emplace_back(&layer); }
    void Add(PaintBrush& brush) { brushes_.emplace_back(&brush); }
    void Add(CoverageCounterComponent& counter) { counters_.emplace_back(&counter); }

    void Run();
    uint64_t texelsChangedLastFrame() const { return texelsChangedLastFrame_; }

private:
    static constexpr size_t kKept = 64;
    Engine& engine_;
    std::vector<Ref<PaintableLayer>> layers_;
    std::vector<Ref<PaintBrush>> brushes_;
    std::vector<Ref<CoverageCounterComponent>> counters_;
    std::vector<PaintTarget> targets_;  // kept between frames so painting allocates nothing
    uint64_t texelsChangedLastFrame_ = 0;
};

}  // namespace sudsy::paint_internal
