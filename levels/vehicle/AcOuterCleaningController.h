#pragma once
// The air-conditioner outdoor unit: the player drags a vacuum gun over the open unit and its
// particles suck up 33 dust pieces, each a step of the bar; particles on the fan spin it. The
// 33rd piece sends the gun away, an end camera takes over, the door swings shut, and the
// confetti loop, the before/after reveal and the level-complete screen follow.
#include "levels/frame/frame.h"
#include "platform/core/type.h"
#include "platform/render/particles.h"

namespace sudsy {

class AudioSource;
class Image;

class AcOuterCleaningController : public ComponentOf<AcOuterCleaningController>,
                                  public ParticleHitListener {
    SUDSY_COMPONENT(AcOuterCleaningController)
public:
    static constexpr int kDustPieces = 33;

    // The puff left where a dust piece was.
    SUDSY_FIELD(Ref<Object>, particletemplate);
    // Its first child stays behind when it flies off.
    SUDSY_FIELD(Ref<Object>, vaccumegun);
    // With a rigid body.
    SUDSY_FIELD(Ref<Object>, fan);
    SUDSY_FIELD(Ref<Object>, cam2);
    SUDSY_FIELD(Ref<Object>, cam1);
    SUDSY_FIELD(Ref<Object>, door);
    SUDSY_FIELD(Ref<Object>, confetti);
    SUDSY_FIELD(Ref<AudioSource>, vaccumsound);
    SUDSY_FIELD(Ref<AudioSource>, confettisound);
    SUDSY_FIELD(Ref<AudioSource>, doorclosesound);
    SUDSY_FIELD(Ref<Image>, fill);
    SUDSY_FIELD(frame::RevealFields, reveal);

    float incFactor = 0;
    int noOfTask = 0;
    bool isGameOver = false;

    void Awake() override;
    void Update() override;
    void OnParticleCollision(Object& other) override;

    void closeDoor();
    Sequence reloadScene();
    void BeforeAfterFun();

    int dustCount() const { return dustcounter; }

private:
    void RemoveDust(Object& dust);
    void StartEnd();

    int dustcounter = 0;
    bool endStarted = false;
    bool pressOnUi_ = false;
};

void RegisterAcOuterCleaningControllerTypes(TypeRegistry& registry);

}  // namespace sudsy
