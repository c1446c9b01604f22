#pragma once
// The soap bottle's pour: when the bottle's trigger meets the plate, three drops fall onto it,
// the bottle goes and the sponge comes in.
#include "platform/core/type.h"
#include "platform/physics/physics.h"

namespace sudsy {

class AudioSource;
class PlateCleaning;

class CheckTrigger : public ComponentOf<CheckTrigger>, public PhysicsListener {
    SUDSY_COMPONENT(CheckTrigger)
public:
    SUDSY_FIELD(Ref<Object>, Drop);
    SUDSY_FIELD(Ref<Object>, Drop2);
    SUDSY_FIELD(Ref<Object>, Drop3);
    SUDSY_FIELD(Ref<Object>, Bottle);
    SUDSY_FIELD(Ref<Object>, Cam);
    SUDSY_FIELD(Ref<Object>, Plate);  // with the box collider the trigger meets
    SUDSY_FIELD(Ref<Object>, Sponge);
    SUDSY_FIELD(Ref<AudioSource>, DropSound);
    SUDSY_FIELD(Ref<Object>, Hand2);

    Ref<PlateCleaning> Pc;

    void Start() override;
    void OnTriggerEnter(Collider& other) override;

    bool poured() const { return poured_; }

private:
    void DropsLanded();
    // Two pairs can arrive in one physics step, before the destroyed collider is gone.
    bool poured_ = false;
};

void RegisterCheckTriggerTypes(TypeRegistry& registry);

}  // namespace sudsy
