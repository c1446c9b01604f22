#pragma once
// On the blower's air stream: each dust piece (tagged "Finish") its particles hit counts once
// towards the fan level's first task, puffs and shrinks away.
#include "platform/core/type.h"
#include "platform/render/particles.h"

namespace sudsy {

class FanCleaningHandler;

class ParticleCollisionScript : public ComponentOf<ParticleCollisionScript>,
                                public ParticleHitListener {
    SUDSY_COMPONENT(ParticleCollisionScript)
public:
    static constexpr float kShrinkSeconds = 0.5f;

    // The puff copied where a piece vanishes.
    Ref<Object> particleFx;
    FanCleaningHandler* h = nullptr;

    void Awake() override;
    void Start() override;
    void OnParticleCollision(Object& other) override;

private:
    bool reached_ = false;
};

}  // namespace sudsy
