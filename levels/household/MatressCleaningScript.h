#pragma once
// The mattress level: the player drags a handheld vacuum over the mattress until its 17 loose
// pieces are sucked up; then a cleaning machine comes in and is dragged over the mattress until
// its dirt layer is gone. The dirty pillow is swapped for a clean one and the reveal and the
// level-complete screen follow.
#include "levels/frame/frame.h"
#include "platform/core/type.h"
#include "platform/paint/components/paint_components.h"

namespace sudsy {

class AudioSource;
class Image;
class ParticleSystem;
class VacumeSuckingScript;

class MatressCleaningScript : public ComponentOf<MatressCleaningScript> {
    SUDSY_COMPONENT(MatressCleaningScript)
public:
    // The vacuum's count: its pieces, then the level's markers.
    static constexpr int kPieces = 17;
    static constexpr int kMachineOnItsWay = 100;
    static constexpr int kMachineInPlay = 19;
    static constexpr int kSurfaceDone = 20;

    enum class Phase { Vacuuming, MachineOnItsWay, MachineInPlay, SurfaceDone };

    SUDSY_FIELD(Ref<Object>, CleanerHandle);
    SUDSY_FIELD(Ref<ParticleSystem>, DustPartciles);
    SUDSY_FIELD(Ref<Object>, CleaningMachine);
    SUDSY_FIELD(Ref<Object>, Vacume);
    SUDSY_FIELD(Ref<ParticleSystem>, EndPs);
    SUDSY_FIELD(Ref<ParticleSystem>, TextVfx);
    SUDSY_FIELD(Ref<ParticleSystem>, ConfetiVfx);
    SUDSY_FIELD(frame::RevealFields, reveal);
    SUDSY_FIELD(Ref<AudioSource>, EndShine);
    SUDSY_FIELD(Ref<AudioSource>, PreEndSfx);
    SUDSY_FIELD(Ref<AudioSource>, VacOn);
    SUDSY_FIELD(Ref<AudioSource>, VacOff);
    SUDSY_FIELD(Ref<AudioSource>, DustVacSfx);
    SUDSY_FIELD(Ref<Object>, PilowLast);
    SUDSY_FIELD(Ref<Object>, PilowBefore);
    SUDSY_FIELD(Ref<Image>, fill);

    Ref<VacumeSuckingScript> VSS;
    Ref<CoverageCounterComponent> PlaneDirtCC;
    bool SceneEndingBool = false;
    int vibrationCount = 0;
    int noOfTask = 2;
    float incFactor = 0.5f;

    void Start() override;
    void Update() override;

    void TakeDelaySound();
    Sequence SceneComplete();
    void BeforeAfterFun();

    Phase phase() const { return phase_; }

private:
    void Pressed();
    void Released();
    void DirtCountManager();
    void VacuumDone();
    void MachineArrived();
    void SurfaceClean();
    void SwapPillows();

    Phase phase_ = Phase::Vacuuming;
    bool piecesReached_ = false;
    // A hold that began outside the UI: only its release stops the tools.
    bool holding_ = false;
};

void RegisterMatressCleaningScriptTypes(TypeRegistry& registry);

}  // namespace sudsy
