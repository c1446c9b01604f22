#pragma once
// Particle props: behaviours that react to particle hits or make bubbles while a tool works.
// Hits arrive through ParticleHitListener: the system on the same object tells which object its
// particles hit.
#include <vector>

#include "platform/constraint/constraint.h"
#include "platform/core/engine.h"
#include "platform/core/type.h"
#include "platform/render/particles.h"

namespace sudsy {

// On the powder emitter: the pile ("Pivot") grows by `ScaleVal` per hit until its y scale
// reaches 0.8, then, once, the camera and the vinegar bottle take over.
class PowderScript : public ComponentOf<PowderScript>, public ParticleHitListener {
    SUDSY_COMPONENT(PowderScript)
public:
    float ScaleVal = 0.01f;
    Ref<Object> Mound, VinegarBottle, PowderBottle, VinegarMud, Cam1;

    void Start() override;
    void OnParticleCollision(Object& other) override;
    bool handedOver() const { return ElseController; }

private:
    void VinegarArrived();
    bool ElseController = false;
    ConstraintSource Vinegar;
};

// On the sponge: while held, random foam bubbles swell and the soap drop shrinks.
class BubblesScaleUp : public ComponentOf<BubblesScaleUp> {
    SUDSY_COMPONENT(BubblesScaleUp)
public:
    int Count = 0;
    std::vector<Ref<Object>> Bubbles;
    Ref<Object> BlendDrop;
    Ref<ParticleSystem> SpongeBubble;
    float BubbleScaleVal = 0;
    void Update() override;
};

// On the foam gun: while held, leaves a bubble copy wherever its +x ray meets a "rim".
class ParticleCollisionController : public ComponentOf<ParticleCollisionController> {
    SUDSY_COMPONENT(ParticleCollisionController)
public:
    Ref<Object> bubbletemplate;
    void Update() override;
};

// On a spray: plays `BubblePs` when its particles hit "DirtyCarpet".
class ParticleCollision : public ComponentOf<ParticleCollision>, public ParticleHitListener {
    SUDSY_COMPONENT(ParticleCollision)
public:
    Ref<ParticleSystem> BubblePs;
    void OnParticleCollision(Object& other) override;
};

// A probe that logs "touched" when its particles hit "S".
class SphereCollision : public ComponentOf<SphereCollision>, public ParticleHitListener {
    SUDSY_COMPONENT(SphereCollision)
public:
    void OnParticleCollision(Object& other) override;
};

void RegisterParticlePropTypes(TypeRegistry& registry);

}  // namespace sudsy
