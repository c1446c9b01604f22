/*
 * Turns a counter's alpha ratio into the fill of a meter, taking the first counted ratio as the
 * full scale.
 */
#include "tools/coverage_fill.h"

#include "platform/paint/components/paint_components.h"
#include "platform/ui/ui.h"

namespace sudsy {

const TypeInfo& CoverageFill::Type() {
    static const TypeInfo t = TypeBuilder<CoverageFill>("CoverageFill")
                                  .Field("counter", &CoverageFill::counter)
                                  .Field("image", &CoverageFill::image)
                                  .Build();
    return t;
}

void CoverageFill::Update() {
    CoverageCounterComponent& source = counter.Require();
    Image& meter = image.Require();
    // A counter that has not counted reads 0, which would show a clean layer.
    if (!source.hasCounted()) {
        meter.SetFillAmount(1);
        return;
    }
    const float ratio = source.alphaRatio();
    // The first counted ratio is kept from then on: readings of 0.8 and later 0.2 give fills of 1
    // and 0.25.
    if (!hasBaseline_) {
        hasBaseline_ = true;
        baseline_ = ratio;
    }
    // The test keeps a zero baseline out of the division.
    meter.SetFillAmount(baseline_ > 0 ? ratio / baseline_ : 0);
}

void RegisterCoverageFillTypes(TypeRegistry& registry) {
    registry.Add(CoverageFill::Type());
}

}  // namespace sudsy
