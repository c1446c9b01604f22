#pragma once
// The gear box level, in two phases around a car's gear box. First the player drives a vacuum
// over the console until its collector (hitObjCar) has sucked up the nine loose items; the
// vacuum slides away and a lint roller comes in. Then the player rolls the gear box until the
// dirt meter has drained; the roller slides away, the gear box takes its clean material and the
// shine, the reveal and the level-complete screen follow.
#include <memory>

#include "levels/frame/frame.h"
#include "platform/core/sequence.h"
#include "platform/core/type.h"

namespace sudsy {

class AudioSource;
class Image;
class Material;
class ParticleSystem;

class liverScript : public ComponentOf<liverScript> {
    SUDSY_COMPONENT(liverScript)
public:
    static constexpr int kItems = 9;
    // What the count is set to once the first phase is over.
    static constexpr int kItemsDone = 10;
    static constexpr float kCleanAtOrBelow = 0.06f;

    SUDSY_FIELD(std::shared_ptr<Material>, mat);
    // The roller's turning part, with its spin as a preset tween.
    SUDSY_FIELD(Ref<Object>, roller);
    // The vacuum: a plane drag and an objLimit clamp.
    SUDSY_FIELD(Ref<Object>, machine2);
    // The roller tool: a plane drag and an objLimit clamp; hidden at load.
    SUDSY_FIELD(Ref<Object>, rollerObj);
    // The second phase's UI, with the dirt meter; hidden at load.
    SUDSY_FIELD(Ref<Object>, canvas);
    SUDSY_FIELD(Ref<Object>, gearBox);
    SUDSY_FIELD(Ref<ParticleSystem>, part2);
    SUDSY_FIELD(Ref<ParticleSystem>, airPart);
    // The end effect, its sound on its own object.
    SUDSY_FIELD(Ref<ParticleSystem>, shineFx);
    // The dirt meter: full while the gear box is dirty, read only.
    SUDSY_FIELD(Ref<Image>, fillImg);
    SUDSY_FIELD(Ref<AudioSource>, playS);      // the vacuum's sound
    SUDSY_FIELD(Ref<AudioSource>, machine2S);  // the roller's sound
    SUDSY_FIELD(Ref<Image>, fill);
    SUDSY_FIELD(frame::RevealFields, reveal);

    // Items sucked up, counted by the collector.
    static int objVal;
    bool stopIt = false;
    bool isactivityend = false;
    bool canPress = true;

    void Start() override;
    void Update() override;

    void playVaccumS();
    void stopS();
    Sequence active1();
    Sequence SceneComplete();
    void BeforeAfterFun();

private:
    void Pressed();
    void Released();
    void FirstPhaseTest();
    void SecondPhaseTest();
    void PutOnCleanMaterial();

    bool itemsReached_ = false;
    // A press that began off the UI: only such a press works the tools.
    bool toolPress_ = false;
};

// Adds the level's controller and its collector.
void RegisterGearBoxTypes(TypeRegistry& registry);

}  // namespace sudsy
