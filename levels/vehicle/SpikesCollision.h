#pragma once
// The spike collecting level, run from the collector itself: the player slides a magnet over a
// road strewn with nails, and every nail it passes over sticks to it and fills a share of the
// bar. One more nail than the bar has shares ends the level.
#include "levels/frame/frame.h"
#include "platform/core/type.h"
#include "platform/physics/physics.h"

namespace sudsy {

class Image;
class ParticleSystem;

class SpikesCollision : public ComponentOf<SpikesCollision>, public PhysicsListener {
    SUDSY_COMPONENT(SpikesCollision)
public:
    // The end effect; its object also carries the end sound.
    SUDSY_FIELD(Ref<ParticleSystem>, ENdPs);
    // Carries the gesture that moves the collector.
    SUDSY_FIELD(Ref<Object>, LeanObj);
    SUDSY_FIELD(Ref<Object>, Cam);
    SUDSY_FIELD(Ref<Image>, fill);
    SUDSY_FIELD(frame::RevealFields, reveal);

    int spikesCount = 0;
    int noOfTask = 112;
    float incFactor = 0.008928572f;

    void Start() override;
    void Update() override;
    void OnTriggerEnter(Collider& other) override;

    Sequence SceneComplete();
    void BeforeAfterFun();

    bool ending() const { return isSceneComplete; }

private:
    void Collect(Object& spike, Collider& collider);
    // A press that starts on a button holds the gesture off until its release.
    void KeepGestureOffUi();

    bool isSceneComplete = false;
    bool pressOnUi = false;
};

void RegisterSpikesCollisionTypes(TypeRegistry& registry);

}  // namespace sudsy
