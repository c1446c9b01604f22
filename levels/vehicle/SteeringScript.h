#pragma once
// The steering wheel: the player wipes the grime off a car's steering wheel with a cloth. While
// the pointer is held the cloth rubs and shines; each physics step with pointer motion puffs and
// ticks, and sideways motion bends the cloth. Once the ring is all but clean (the dirty layer's
// alpha under 0.008) the cloth goes, the camera pulls back, and the before/after reveal and the
// level-complete screen follow. The cloth's pointer following and brush are the scene's.
#include "levels/frame/frame.h"
#include "platform/core/sequence.h"
#include "platform/core/type.h"

namespace sudsy {

class AudioSource;
class CoverageCounterComponent;
class Image;
class ParticleSystem;

class SteeringScript : public ComponentOf<SteeringScript> {
    SUDSY_COMPONENT(SteeringScript)
public:
    static constexpr float kCleanBelow = 0.008f;
    // The bend's two ranges: 2 to 24 while pushed right, 27 to 51 while pushed left.
    static constexpr int kBendStep = 2;
    static constexpr int kRightMost = 24;
    static constexpr int kLeftStart = 25;
    static constexpr int kLeftGrowsBelow = 50;

    int blendval_1 = 0;
    int blendval_2 = kLeftStart;
    SUDSY_FIELD(Ref<ParticleSystem>, Ps);
    SUDSY_FIELD(Ref<ParticleSystem>, ShinePs);
    // Its object also carries the end sound.
    SUDSY_FIELD(Ref<ParticleSystem>, EndPs);
    // A skinned mesh whose blend shape 0 is the bend, with the rubbing sound.
    SUDSY_FIELD(Ref<Object>, Clothh);
    SUDSY_FIELD(Ref<Object>, DirtySteering);
    SUDSY_FIELD(Ref<Object>, Cam);
    // The scene's first coverage counter.
    Ref<CoverageCounterComponent> CC;
    bool CCBool = false;
    bool updateBool = false;
    // The cloth's own audio source.
    Ref<AudioSource> Au;
    SUDSY_FIELD(Ref<Image>, fill);
    int noOfTask = 1;
    float incFactor = 1;
    SUDSY_FIELD(frame::RevealFields, reveal);
    SUDSY_FIELD(Vec3, endView){1.11f, 1.139f, 2.71f};
    SUDSY_FIELD(Vec3, revealPosition){0, 0, 0};

    void Start() override;
    void Update() override;
    void FixedUpdate() override;

    // The paint enabler, called by name 1 s after start.
    void PaintBool();
    Sequence SceneComplete();
    void BeforeAfterFun();

    // Whether the held pointer works the cloth (it was pressed outside the UI).
    bool rubbing() const { return rubbing_; }

private:
    void EndTest();
    void Rub();
    void Tick();
    void Bend(int weight);

    bool rubbing_ = false;
};

// Adds the level's controller type.
void RegisterSteeringScriptTypes(TypeRegistry& registry);

}  // namespace sudsy
