#pragma once
// The room vacuum level, run from the vacuum itself: the player drives it over a dusty floor
// while holding the pointer; its brush clears the dust and every small object it touches is
// sucked into its bin. A clean floor and 28 objects end the level.
#include <vector>

#include "levels/frame/frame.h"
#include "platform/constraint/constraint.h"
#include "platform/core/type.h"
#include "platform/paint/components/paint_components.h"
#include "platform/physics/physics.h"

namespace sudsy {

class AudioSource;
class Image;
class ParticleSystem;

class RoomCleaningScript : public ComponentOf<RoomCleaningScript>, public PhysicsListener {
    SUDSY_COMPONENT(RoomCleaningScript)
public:
    // Bin slots for collected objects.
    SUDSY_FIELD(std::vector<Ref<Object>>, ALlPositions);
    SUDSY_FIELD(Ref<Object>, Green);
    SUDSY_FIELD(Ref<Object>, Red);
    SUDSY_FIELD(Ref<Object>, Dust);
    // What the camera follows.
    SUDSY_FIELD(Ref<Object>, Vacum);
    SUDSY_FIELD(Ref<Object>, Cam);
    SUDSY_FIELD(Ref<ParticleSystem>, EndPs);
    SUDSY_FIELD(Ref<AudioSource>, VaccumeSuck);
    SUDSY_FIELD(Ref<AudioSource>, VacOff);
    SUDSY_FIELD(Ref<Image>, fill);
    SUDSY_FIELD(frame::RevealFields, reveal);

    int HitCount = 0;
    bool updateController = true;
    bool DustController = false;
    Ref<CoverageCounterComponent> CCRoom;
    ConstraintSource VacumeContraint;
    int noOfTask = 32;
    float incFactor = 0.03125f;

    void Start() override;
    void Update() override;
    void OnTriggerEnter(Collider& other) override;

    void BoolFun();
    void dustFun();
    Sequence SceneComplete();
    void BeforeAfterFun();

private:
    void Collect(Object& item);
    // A slot of the bin, drawn within the list; null (logged once) when the list is empty.
    Object* RandomSlot();
    void Switch(bool on);

    // Where the bar's steps are heading: the object steps stop short of full.
    float barTarget = 0;
    bool emptyBinLogged = false;
};

void RegisterRoomCleaningScriptTypes(TypeRegistry& registry);

}  // namespace sudsy
