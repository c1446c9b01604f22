#pragma once
// The sink drain level: while the screen is touched a powder bottle and a vinegar bottle tip over
// a mound of muck on the drain and their streams soak it (the mound's green ratio falls); below
// 0.55 the mound swells and the camera moves to the tap, which the player taps to wash the mound
// down the drain. Then the end view, the end effect, the before/after reveal and the hand-off.
// Its tests and its pointer handling run in physics steps, so the gallery's time scale of 0
// stops them.
#include "levels/frame/frame.h"
#include "platform/core/sequence.h"
#include "platform/core/type.h"

namespace sudsy {

class AudioSource;
class Collider;
class CoverageCounterComponent;
class Image;
class ParticleSystem;

class SinkHandler : public ComponentOf<SinkHandler> {
    SUDSY_COMPONENT(SinkHandler)
public:
    static constexpr float kSoakedBelow = 0.55f;
    static constexpr float kFizzBelow = 0.6f;
    static constexpr int kVibrateEvery = 5;

    SUDSY_FIELD(Ref<Object>, DirtyPowder);
    // Tips over on a touch; its audio source is the pouring sound.
    SUDSY_FIELD(Ref<Object>, PowderBottle);
    SUDSY_FIELD(Ref<Object>, PowderPs);
    SUDSY_FIELD(Ref<Object>, VinegarPs);
    // The mound over the drain, with the coverage counter the streams' painting lowers.
    SUDSY_FIELD(Ref<Object>, MountVinegar);
    SUDSY_FIELD(Ref<Object>, BubbleFx);
    SUDSY_FIELD(Ref<Object>, VinegarBottle);
    // Carries a position constraint during the first task (or none).
    SUDSY_FIELD(Ref<Object>, Cam);
    // Its collider waits disabled until the camera reaches the tap.
    SUDSY_FIELD(Ref<Object>, Tap);
    SUDSY_FIELD(Ref<Object>, TapWater);
    SUDSY_FIELD(Ref<Object>, waterCircle);
    SUDSY_FIELD(Ref<Object>, WaterCleaning);
    SUDSY_FIELD(Ref<Object>, NewDrain);
    SUDSY_FIELD(Ref<ParticleSystem>, endPs);
    SUDSY_FIELD(Ref<ParticleSystem>, DrainPs);
    SUDSY_FIELD(Ref<Object>, HandIndicator);
    SUDSY_FIELD(Ref<Image>, fill);
    SUDSY_FIELD(int, noOfTask) = 2;
    SUDSY_FIELD(float, incFactor) = 0.5f;
    SUDSY_FIELD(Ref<AudioSource>, DrainCleanSound);
    SUDSY_FIELD(Ref<AudioSource>, Ting);
    SUDSY_FIELD(Ref<AudioSource>, EndSound);
    SUDSY_FIELD(Ref<AudioSource>, SinkFillTapSOund);
    SUDSY_FIELD(Ref<AudioSource>, UnderWaterSink);
    SUDSY_FIELD(Ref<AudioSource>, StartAmbianceWater);
    SUDSY_FIELD(frame::RevealFields, reveal);

    void Start() override;
    void FixedUpdate() override;

    // The coverage tests: the first task, then the bubbles.
    void PaintValChecking();
    // Tips both bottles; their streams show once they are over.
    void PowderBottleFunDown();
    // The release: streams off, sounds off, bottles upright.
    void PowderBottleFunUp();
    // The ambience, called by name 2 s after start.
    void StartSound();
    Sequence SceneComplete();
    void BeforeAfterFun();

    // For tests.
    CoverageCounterComponent* counter() const { return CCMud.get(); }
    bool firstTaskDone() const { return MountController; }
    int vibrationSteps() const { return vibrationCounter; }

private:
    void OnTouchBegan();
    void OnTouchMoved();
    void ArriveAtTap();
    void TapStep();
    void DrainMound();
    void DrainDone();
    Collider& TapCollider();

    Ref<CoverageCounterComponent> CCMud{};
    bool MountController = false;
    int vibrationCounter = 0;
    // The tip tweens: a release kills them so their completions do not start the streams again.
    Tween powderTip_{};
    Tween vinegarTip_{};
    // Where the pointer was at the last step, to tell a moving touch from a still one.
    Vec2 lastPointer_{0};
    frame::OnceFlag tapped_{};
    frame::OnceFlag sceneComplete_{};
};

// Adds the level's component types.
void RegisterSinkHandlerTypes(TypeRegistry& registry);

}  // namespace sudsy
