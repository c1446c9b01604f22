#include <stdexcept>

#include "platform/core/log.h"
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

bool CoverageCounterComponent::counting() const {
    const PaintableLayer* t = target();
    return isActiveAndEnabled() && t != nullptr && t->layer() != nullptr &&
           t->object().activeInHierarchy();
}

void CoverageCounterComponent::Count() {
    if (!counting()) return;
    State& s = state_.value;
    PaintableLayer* t = target();
    const int byte = ThresholdByte(threshold);
    // Bound anew when the layer or the threshold changes; the readings stay until the new count.
    if (s.bound.get() != t || s.boundLayer != t->layer() || s.boundThreshold != byte) {
        s.counter.reset();
        s.bound = t;
        s.boundLayer = t->layer();
        s.boundThreshold = byte;
        try {
            s.counter = std::make_unique<CoverageCounter>(*t->layer(), threshold);
        } catch (const std::invalid_argument& e) {
            Log("CoverageCounter on '" + object().name + "': " + e.what());
        }
    }
    if (!s.counter) return;
    s.counter->Count();
    for (int c = 0; c < 4; ++c) s.ratios[c] = s.counter->ratio(static_cast<Channel>(c));
    for (int c = 0; c < 4; ++c) s.counts.texels[c] = s.counter->count(static_cast<Channel>(c));
    s.counted = true;
}

void CoverageCounterComponent::Awake() {
    engine().Service<paint_internal::PaintSystem>().Add(*this);
}

}  // namespace sudsy
