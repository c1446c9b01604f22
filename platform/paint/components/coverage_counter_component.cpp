/*
 * Keeps a counter bound to one paint layer and copies its per-channel results into fields that
 * other code can read cheaply. Count does nothing while inactive; otherwise it rebinds if the
 * layer or threshold changed, counts, stores the readings and passes them to TraceReadings. That
 * last step writes a trace record only when a ratio has moved into another step.
 */
#include <cmath>
#include <stdexcept>

#include "platform/core/log.h"
#include "platform/core/trace.h"
#include "platform/paint/components/paint_components.h"
#include "platform/paint/components/paint_system.h"

namespace sudsy {

const TypeInfo& CoverageCounterComponent::Type() {
    // Scene files name it by its role.
    static const TypeInfo t = TypeBuilder<CoverageCounterComponent>("CoverageCounter")
                                  .Field("layer", &CoverageCounterComponent::layer)
                                  .Field("threshold", &CoverageCounterComponent::threshold)
                                  .Build();
    return t;
}

PaintableLayer* CoverageCounterComponent::target() const {
    if (PaintableLayer* l = layer.get()) return l;
    return object().GetComponent<PaintableLayer>();
}

// The layer's paintEnabled switch and its component's enabled state are not checked, so a layer
// that is switched off is still counted.
bool CoverageCounterComponent::counting() const {
    const PaintableLayer* t = target();
    return isActiveAndEnabled() && t != nullptr && t->layer() != nullptr &&
           t->object().activeInHierarchy();
}

void CoverageCounterComponent::Count() {
    if (!counting()) return;
    State& s = state_.value;
    PaintableLayer* t = target();
    // Compared as a byte, so a threshold change too small to alter the byte does not rebind.
    const int byte = ThresholdByte(threshold);
    // Bound anew when the layer or the threshold changes; the readings stay until the new count.
    if (s.bound.get() != t || s.boundLayer != t->layer() || s.boundThreshold != byte) {
        s.counter.reset();
        // The new binding is recorded before the attempt, so a refused one is logged once and not
        // retried until the layer or threshold changes.
        s.bound = t;
        s.boundLayer = t->layer();
        s.boundThreshold = byte;
        try {
            s.counter.emplace(*t->layer(), threshold);
        } catch (const std::invalid_argument& e) {
            Log("CoverageCounter on '" + object().name + "': " + e.what());
        }
    }
    // Still empty if the constructor threw; the earlier readings then stay as they were.
    if (!s.counter) return;
    s.counter->Count();
    for (int c = 0; c < 4; ++c) s.ratios[c] = s.counter->ratio(static_cast<Channel>(c));
    for (int c = 0; c < 4; ++c) s.counts.texels[c] = s.counter->count(static_cast<Channel>(c));
    s.counted = true;
    TraceReadings();
}

void CoverageCounterComponent::TraceReadings() {
    static constexpr const char* kChannels[4] = {"r", "g", "b", "a"};
    State& s = state_.value;
    const bool wanted = trace::Wanted("coverage");
    for (int c = 0; c < 4; ++c) {
        // A hair over the float ratio, so that a reading of exactly 0.25 is in step 5, not 4.
        const int step = static_cast<int>(std::floor(s.ratios[c] / kTraceStep + 1e-6));
        if (step == s.tracedSteps[c]) continue;
        // Remembered even when the trace is not wanted, so turning it on later reports only new
        // crossings. From 0.27 (step 5), a move to 0.29 is silent and one to 0.31 (step 6) is
        // written.
        s.tracedSteps[c] = step;
        if (!wanted) continue;
        // The position among the counters on this object tells their records apart.
        int index = 0;
        for (CoverageCounterComponent* other : object().GetComponents<CoverageCounterComponent>()) {
            if (other == this) break;
            ++index;
        }
        trace::Emit("coverage", {{"object", object().name},
                                 {"counter", index},
                                 {"channel", kChannels[c]},
                                 {"value", s.ratios[c]}});
    }
}

void CoverageCounterComponent::Awake() {
    engine().Service<paint_internal::PaintSystem>().Add(*this);
}

}  // namespace sudsy
