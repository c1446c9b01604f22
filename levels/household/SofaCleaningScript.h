#pragma once
// The sofa level: after the camera settles on the sofa, the player drags a lint roller over the
// seat cushions. The roller stands on the cushion under it, leans to its surface and spins one
// way or the other as the finger moves down or up the screen; its brush lifts the lint while
// held. Once the lint is nearly gone the roller is put away, the camera pulls back, and the
// reveal and the hand-off follow.
#include "levels/frame/frame.h"
#include "platform/core/sequence.h"
#include "platform/core/type.h"

namespace sudsy {

class AudioSource;
class CoverageCounterComponent;
class HeldTool;
class Image;
class ParticleSystem;
class PlaneDragGesture;

class SofaCleaningScript : public ComponentOf<SofaCleaningScript> {
    SUDSY_COMPONENT(SofaCleaningScript)
public:
    static constexpr float kCleanBelow = 0.1f;
    // What the roller stands on; anything else leaves its height and lean as they are.
    static constexpr const char* kCushionName = "Cushion";
    // The preset rolls of the cylinder: toward the player, and away.
    static constexpr const char* kRollToward = "360";
    static constexpr const char* kRollAway = "-360";

    // Share of the way to the surface's lean covered per second.
    SUDSY_FIELD(float, RotSpeed) = 8;
    SUDSY_FIELD(Ref<Object>, RollerCylinder);
    SUDSY_FIELD(Ref<Object>, Cam);
    // The roller's visible part, put away when the lint is gone.
    SUDSY_FIELD(Ref<Object>, RollerBody);
    // The counter of the lint on the cushions' tops.
    SUDSY_FIELD(Ref<CoverageCounterComponent>, CC);
    SUDSY_FIELD(Ref<ParticleSystem>, EndPs);
    SUDSY_FIELD(Ref<AudioSource>, EndSound);
    SUDSY_FIELD(Ref<Image>, fill);
    SUDSY_FIELD(frame::RevealFields, reveal);
    SUDSY_FIELD(int, noOfTask) = 1;
    float incFactor = 1;

    void Start() override;
    void Update() override;
    void LateUpdate() override;

    // The paint enabler, called by name 1 s after start.
    void PaintEnabler();
    // The task test: the lint below its threshold, once.
    void cleanValChecking();
    Sequence SceneComplete();
    void BeforeAfterFun();

    bool dragUnlocked() const { return dragUnlocked_; }
    bool sceneComplete() const { return is_SceneComplete; }

private:
    void StandOnCushion();
    void TakePress();
    void PlaceUnder(Vec2 screenPoint);
    void Roll(const char* play, const char* pause);
    void PauseRolls();
    PlaneDragGesture& Drag();
    HeldTool& Tool();

    bool paintController = false;
    bool is_SceneComplete = false;
    bool dragUnlocked_ = false;
    bool pressOnUi_ = false;
};

void RegisterSofaCleaningScriptTypes(TypeRegistry& registry);

}  // namespace sudsy
