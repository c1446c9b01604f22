#pragma once
// The cat level: a vacuum nozzle rides the dirty cat's coat under the held pointer while the
// camera zooms in; the cat turns twice as the dust comes off, and once enough is gone the camera
// pulls back, the cat spins to face the player and the reveal and the hand-off follow.
#include "levels/frame/frame.h"
#include "platform/core/sequence.h"
#include "platform/core/type.h"
#include "platform/tween/tween.h"

namespace sudsy {

class AudioSource;
class CoverageCounterComponent;
class Image;
class ParticleSystem;

class CatCleaningScript : public ComponentOf<CatCleaningScript> {
    SUDSY_COMPONENT(CatCleaningScript)
public:
    static constexpr float kFirstTurnBelow = 0.815f;
    static constexpr float kSecondTurnBelow = 0.67f;
    static constexpr float kCleanBelow = 0.6f;
    static constexpr float kZoomedIn = 25;
    static constexpr float kZoomedOut = 35;

    SUDSY_FIELD(float, RotSpeed) = 10;
    // The dirt layer, whose collider the nozzle rides; the clean cat is its child.
    SUDSY_FIELD(Ref<Object>, DirtyCat);
    SUDSY_FIELD(Ref<Object>, CleanCat);
    // The nozzle's brush: it paints only while shown.
    SUDSY_FIELD(Ref<Object>, HitBetweenPaint);
    SUDSY_FIELD(Ref<ParticleSystem>, dustVfx);
    SUDSY_FIELD(Ref<ParticleSystem>, EndVfx);
    SUDSY_FIELD(Ref<ParticleSystem>, TextRandomVfx);
    SUDSY_FIELD(Ref<AudioSource>, VacONSfx);
    SUDSY_FIELD(Ref<AudioSource>, eNdShineSfx);
    SUDSY_FIELD(Ref<AudioSource>, interfaceSfx);
    SUDSY_FIELD(frame::RevealFields, reveal);
    SUDSY_FIELD(int, noOfTask) = 1;
    SUDSY_FIELD(Ref<Image>, fill);
    SUDSY_FIELD(int, vibrationCount) = 0;

    bool paintController = false;
    bool SceneCompleteController = false;
    int RotCount = 1;
    float incFactor = 1;
    Ref<CoverageCounterComponent> CatCC;

    void Start() override;
    void Update() override;

    void PaintEnablerFun();
    // The threshold tests, in order.
    void paintValChecker();
    Sequence SceneComplete();
    void BeforeAfterFun();

    bool holding() const { return holding_; }

private:
    void Press();
    void Hold();
    void Release();
    void FollowPointer();
    void Zoom(float fieldOfView);
    void Turn(Vec3 euler, RotateMode mode);

    bool holding_ = false;
    Tween zoom_;
    float zoomTarget_ = 0;
    Tween turn_;
};

void RegisterCatCleaningScriptTypes(TypeRegistry& registry);

}  // namespace sudsy
