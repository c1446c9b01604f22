#pragma once
// A meter that shows how much of a layer's dirt is left: the image's fill is the counter's alpha
// ratio over the ratio of its first count, so it starts full and drains to 0 as the layer comes
// clean. It reads full until the counter has counted, and empty for a layer that was clean then.
#include "platform/core/type.h"

namespace sudsy {

class CoverageCounterComponent;
class Image;

class CoverageFill : public ComponentOf<CoverageFill> {
    SUDSY_COMPONENT(CoverageFill)
public:
    Ref<CoverageCounterComponent> counter;
    Ref<Image> image;

    void Update() override;

private:
    bool hasBaseline_ = false;
    float baseline_ = 0;
};

void RegisterCoverageFillTypes(TypeRegistry& registry);

}  // namespace sudsy
