#pragma once
// The fan level: the player blows the dust off a fan with an air blower (the air's particle hits
// count the dust pieces), wipes its cover clean with a cotton bud in a close view, and drags its
// switch to the end of its slot. Then the camera returns to its start, and the before/after reveal
// and the hand-off follow. Its tests and pointer handling run in physics steps, so the gallery's
// time scale of 0 pauses them.
#include "levels/frame/frame.h"
#include "platform/core/sequence.h"
#include "platform/core/type.h"

namespace sudsy {

class CoverageCounterComponent;
class Image;
class ParticleSystem;
class Rigidbody;

class FanCleaningHandler : public ComponentOf<FanCleaningHandler> {
    SUDSY_COMPONENT(FanCleaningHandler)
public:
    static constexpr int kDustTarget = 140;
    static constexpr uint32_t kCoverCleanBelow = 162000;
    static constexpr float kSwitchMargin = 0.05f;

    // The blower's air stream; its audio source is the air's sound.
    SUDSY_FIELD(Ref<ParticleSystem>, airFx);
    SUDSY_FIELD(Ref<Object>, _Camera);
    // The close-view camera, hidden until task 2; carries a position constraint.
    SUDSY_FIELD(Ref<Object>, View1);
    int task1Counter = 0;
    Vec3 camStartPos{0}, camStartRot{0};
    Vec3 view1StartPos{0}, view1StartRot{0};
    SUDSY_FIELD(Ref<Object>, CottonBud);
    SUDSY_FIELD(Ref<Object>, Blower);
    SUDSY_FIELD(Ref<Object>, Switch);
    SUDSY_FIELD(Ref<Object>, Cover);
    // The cover's dirt counter.
    SUDSY_FIELD(Ref<CoverageCounterComponent>, p);
    bool isAir = false;
    bool isPaint = false;
    bool isSwitch = false;
    SUDSY_FIELD(bool, canRot) = false;
    bool isFirst = false;
    SUDSY_FIELD(Ref<Rigidbody>, fan);
    SUDSY_FIELD(Ref<Image>, fill);
    int noOfTask = 3;
    float incFactor = 0.33333334f;
    SUDSY_FIELD(frame::RevealFields, reveal);

    void Start() override;
    void FixedUpdate() override;

    // Called by the dust counter when the count reaches its target.
    void Task1Complete();
    void EnableLeanClamp(Object& obj);
    void DestroyLeanClamp(Object& obj);
    Sequence SceneComplete();
    void BeforeAfterFun();

    bool airPlaying() const;

private:
    void AirInput();
    void CoverTest();
    void SwitchTest();
    void ToCloseView();
    void ArriveAtCloseView();
    void SwitchSnapped();

    frame::OnceFlag task1Done_{};
    frame::OnceFlag sceneComplete_{};
};

// Adds the level's component types (also the dust counter on the air stream).
void RegisterFanCleaningHandlerTypes(TypeRegistry& registry);

}  // namespace sudsy
