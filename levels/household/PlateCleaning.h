#pragma once
// The plate washing level: one task reached through a chain of taps and tweens. The player taps
// the soap bottle and drags it over the plate to pour (CheckTrigger), scrubs the plate with the
// sponge until foam covers it, taps the tap handle to rinse it and taps the clean plate to put
// it away; then the reveal and the hand-off.
#include <memory>

#include "levels/frame/frame.h"
#include "platform/core/sequence.h"
#include "platform/core/type.h"

namespace sudsy {

class AudioSource;
class Collider;
class CheckTrigger;
class CoverageCounterComponent;
class Image;
class Material;
class ParticleSystem;

class PlateCleaning : public ComponentOf<PlateCleaning> {
    SUDSY_COMPONENT(PlateCleaning)
public:
    SUDSY_FIELD(Ref<Object>, Cam);
    // Markers whose world positions are the camera's views.
    SUDSY_FIELD(Ref<Object>, DefaultView);
    SUDSY_FIELD(Ref<Object>, BottleView);
    SUDSY_FIELD(Ref<Object>, TapView);
    // The hit collider (off at load), an audio source, a position clamp and a rigid-body drag.
    SUDSY_FIELD(Ref<Object>, Bottle);
    SUDSY_FIELD(Ref<Object>, FoamPlate);  // the foam layer with its coverage counter
    SUDSY_FIELD(bool, paintValController) = false;
    SUDSY_FIELD(Ref<Object>, Tap);  // its box collider is the tap handle
    SUDSY_FIELD(Ref<Object>, Plate);
    SUDSY_FIELD(Ref<Object>, Sponge);
    SUDSY_FIELD(Ref<Object>, DropBlend);
    SUDSY_FIELD(Ref<Object>, PlateParent);
    SUDSY_FIELD(Ref<ParticleSystem>, TapPS);
    SUDSY_FIELD(Ref<ParticleSystem>, DrainPs);
    SUDSY_FIELD(Ref<ParticleSystem>, ShinePs);
    SUDSY_FIELD(std::shared_ptr<Material>, PlateMat);
    SUDSY_FIELD(int, count) = 0;
    SUDSY_FIELD(Ref<AudioSource>, S1);
    SUDSY_FIELD(Ref<AudioSource>, S2);
    SUDSY_FIELD(Ref<AudioSource>, S3);
    SUDSY_FIELD(Ref<Object>, BubbleParent);
    SUDSY_FIELD(Ref<Object>, Indicator1);
    SUDSY_FIELD(Ref<Object>, Indicator3);
    SUDSY_FIELD(Ref<Image>, fill);
    SUDSY_FIELD(int, noOfTask) = 1;
    SUDSY_FIELD(float, incFactor) = 1;
    SUDSY_FIELD(frame::RevealFields, reveal);

    Ref<CoverageCounterComponent> CCVal;
    Ref<CheckTrigger> CT;

    void Start() override;
    void Update() override;

    // Called by name as delayed calls of the rinse.
    void TapPsFun();
    void DrainPsFun();
    Sequence SceneComplete();
    void BeforeAfterFun();

    // The scrubbing sounds' volumes, which the pour sets.
    void SetScrubVolume(float volume);

private:
    void StartupMove();
    void FoamTest();
    void ScrubSounds();
    void OnPress();
    void LiftBottle(Collider& hit);
    void BottleChain();
    void OpenTap();
    void RinseChain();
    void PresentPlate();
    void PutAway();

    // Each tap target runs its chain once, whatever the ray meets later.
    bool bottleLifted_ = false;
    bool tapOpened_ = false;
    bool plateStored_ = false;
};

void RegisterPlateCleaningTypes(TypeRegistry& registry);

}  // namespace sudsy
