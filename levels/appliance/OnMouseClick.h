#pragma once
// A drag handle of the phone's screen protector, whose parent carries the protector's
// blend-shape mesh: the handle named "Drag" peels the old protector off as it is pulled out, any
// other puts the new one on as it is pushed back. Each step the protector's weight follows the
// handle's local z (20 per unit); at the end the handle tells the level once and goes.
#include "platform/core/type.h"

namespace sudsy {

class MobileCleaningScript;
class SkinnedMeshRenderer;

class OnMouseClick : public ComponentOf<OnMouseClick> {
    SUDSY_COMPONENT(OnMouseClick)
public:
    static constexpr float kWeightPerUnit = 20;
    static constexpr float kFull = 100;

    SUDSY_FIELD(Ref<MobileCleaningScript>, h);
    SkinnedMeshRenderer* blend = nullptr;

    void Start() override;
    void OnMouseDown() override;
    void FixedUpdate() override;

    bool peels() const { return object().name == "Drag"; }

private:
    // Disabled before the call, so a second physics step in the same frame cannot call again.
    void Finish(float weight);
};

}  // namespace sudsy
