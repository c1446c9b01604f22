#pragma once
// The car seats level, run from the vacuum itself: the player drags the vacuum over the seats
// until 16 beads are in its bin, then the vacuum leaves and a foam sponge scrubs the three seats
// clean. Confetti, the before/after reveal and the level-complete screen follow.
#include <memory>
#include <vector>

#include "levels/frame/frame.h"
#include "platform/core/type.h"
#include "platform/paint/components/paint_components.h"
#include "platform/physics/physics.h"

namespace sudsy {

class AudioSource;
class Material;

class SeatCleaningController : public ComponentOf<SeatCleaningController>, public PhysicsListener {
    SUDSY_COMPONENT(SeatCleaningController)
public:
    // The first live controller; the sponge reads its flags through it.
    static Ref<SeatCleaningController> instance;

    // The foam sponge; it carries a drag component.
    SUDSY_FIELD(Ref<Object>, sponge);
    SUDSY_FIELD(Ref<Object>, confetti);
    // Shown with the sponge.
    SUDSY_FIELD(std::vector<Ref<Object>>, spongesiblings);
    // The first three carry the coverage counters; every one gets the clean material.
    SUDSY_FIELD(std::vector<Ref<Object>>, seats);
    SUDSY_FIELD(std::shared_ptr<Material>, newseatmat);
    SUDSY_FIELD(Ref<AudioSource>, vacumsound);
    SUDSY_FIELD(Ref<AudioSource>, foamspray);
    SUDSY_FIELD(Ref<AudioSource>, confettisound);
    SUDSY_FIELD(frame::RevealFields, reveal);

    Ref<CoverageCounterComponent> paintchannelcounter;
    Ref<CoverageCounterComponent> paintchannelcounter1;
    Ref<CoverageCounterComponent> paintchannelcounter2;

    // True while beads remain: the vacuum sound plays only then.
    bool isbeadincomplete = true;
    // Set when the seats are clean (read by the sponge).
    bool isend = false;
    // Set when the sponge task begins (read by the sponge).
    bool isspongemove = false;

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnTriggerEnter(Collider& other) override;

    // The vacuum leaves and the sponge comes in.
    void moveOffBead();
    // The confetti-loop completion.
    Sequence reloadScene();
    void BeforeAfterFun();

    bool beadsDone() const { return isbeadend; }

private:
    void PullIn(Object& bead);
    void SeatsClean();
    void BeadsCollected();

    bool isbeadend = false;
    // Beads already on their way into the bin: a bead leaving and re-entering the trigger while
    // it flies is not pulled twice.
    std::vector<Ref<Object>> pulled;
};

void RegisterSeatCleaningControllerTypes(TypeRegistry& registry);

}  // namespace sudsy
