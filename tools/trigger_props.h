#pragma once
// Trigger and collision props: a vacuum nozzle that sucks up dirt pieces, an object that snaps
// onto what it touches, and a trigger that plays a drop sound.
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/type.h"
#include "platform/physics/physics.h"

namespace sudsy {

class AudioSource;
class ParticleSystem;

// On the vacuum's nozzle trigger: a piece named "Dirtt" that enters is renamed "Changed", flown
// to `PositionObj`, shrunk and destroyed, and counted in `hitObj`.
class VacumeSuckingScript : public ComponentOf<VacumeSuckingScript>, public PhysicsListener {
    SUDSY_COMPONENT(VacumeSuckingScript)
public:
    Ref<Object> PositionObj;
    int hitObj = 0;  // pieces sucked up; the mattress level reads and writes it
    std::vector<Ref<Object>> garbage;
    Ref<AudioSource> SuckSfx;
    Ref<ParticleSystem> DustVfx;

    void OnTriggerEnter(Collider& other) override;

private:
    void Arrived(Object& piece);
    void Swallowed(Object& piece);
};

// Ends every physics step on the last point where its collider touches another.
class hitGear : public ComponentOf<hitGear>, public PhysicsListener {
    SUDSY_COMPONENT(hitGear)
public:
    void OnCollisionEnter(const Collision& collision) override { SnapTo(collision); }
    void OnCollisionStay(const Collision& collision) override { SnapTo(collision); }

private:
    void SnapTo(const Collision& collision);
};

// Plays `dropsound` whenever any collider enters its trigger.
class RollerTriggerDetection : public ComponentOf<RollerTriggerDetection>, public PhysicsListener {
    SUDSY_COMPONENT(RollerTriggerDetection)
public:
    Ref<AudioSource> dropsound;
    void OnTriggerEnter(Collider& other) override;
};

void RegisterTriggerPropTypes(TypeRegistry& registry);

}  // namespace sudsy
