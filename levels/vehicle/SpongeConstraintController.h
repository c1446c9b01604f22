#pragma once
// The car seats level's foam sponge: it glides over the seat surfaces under the pointer, turned
// to lie on them, spins its head and sprays while it works, and stops following once the seats
// are clean.
#include "platform/core/type.h"

namespace sudsy {

class AudioSource;
class Camera;
class ParticleSystem;

class SpongeConstraintController : public ComponentOf<SpongeConstraintController> {
    SUDSY_COMPONENT(SpongeConstraintController)
public:
    SUDSY_FIELD(Ref<Camera>, gameCam);
    // Its first child is the head that spins.
    SUDSY_FIELD(Ref<Object>, pivot);
    SUDSY_FIELD(Ref<AudioSource>, foamspraysound);
    SUDSY_FIELD(Ref<ParticleSystem>, dustparticle);

    // Share of the remaining way covered per second.
    float speed = 30;

    void Update() override;
    void LateUpdate() override;

    bool spinning() const { return isRot; }

private:
    void StartSpin();

    bool isRot = false;
    // A press that began on the UI does not work the sponge.
    bool working = false;
};

void RegisterSpongeConstraintControllerTypes(TypeRegistry& registry);

}  // namespace sudsy
