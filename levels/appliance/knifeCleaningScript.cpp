/*
 * Gives the one-tool level a second dirt layer by overriding how the counters are taken, tested
 * and hidden, while the base class keeps the run order.
 */
#include "levels/appliance/knifeCleaningScript.h"

#include "platform/render/renderer.h"

namespace sudsy {

const TypeInfo& knifeCleaningScript::Type() {
    static const TypeInfo t = FamilyFields<knifeCleaningScript>("knifeCleaningScript").Build();
    return t;
}

void knifeCleaningScript::TakeCounters() {
    // Taken by object, since a scene-wide search could return either counter.
    CC = &frame::Require<CoverageCounterComponent>(DirtyKnife, "DirtyKnife");
    CCHandle = &frame::Require<CoverageCounterComponent>(Handle, "Handle");
}

bool knifeCleaningScript::Clean() const {
    // An uncounted layer reads 0, which would pass both thresholds.
    return HasCounted(CC) && HasCounted(CCHandle) &&
           static_cast<double>(AlphaRatio(CCHandle)) < kHandleCleanBelow &&
           AlphaRatio(CC) < row().cleanBelow;
}

void knifeCleaningScript::HideDirt() {
    frame::Require<MeshRenderer>(DirtyKnife, "DirtyKnife").SetEnabled(false);
    frame::Require<MeshRenderer>(Handle, "Handle").SetEnabled(false);
}

void RegisterKnifeCleaningScriptTypes(TypeRegistry& registry) {
    registry.Add(knifeCleaningScript::Type());
}

}  // namespace sudsy
