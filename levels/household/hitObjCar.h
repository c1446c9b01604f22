#pragma once
// The vacuum's collector in the gear box level: every loose item that enters its trigger is
// pulled into the nozzle and counted in liverScript::objVal.
#include "platform/core/type.h"
#include "platform/physics/physics.h"

namespace sudsy {

class AudioSource;

class hitObjCar : public ComponentOf<hitObjCar>, public PhysicsListener {
    SUDSY_COMPONENT(hitObjCar)
public:
    static constexpr const char* kLoose = "carObj";
    static constexpr const char* kCollected = "Player";

    SUDSY_FIELD(Ref<AudioSource>, hitS);

    void OnTriggerEnter(Collider& other) override;
};

void RegisterHitObjCarTypes(TypeRegistry& registry);

}  // namespace sudsy
