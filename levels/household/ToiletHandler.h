#pragma once
// The toilet level: a cleaner bottle pours liquid into the bowl, a brush scrubs for 251 physics
// steps of holding, a shower rinses the liquid off. All of its work, the pointer included, runs
// on the physics step.
#include <vector>

#include "platform/core/sequence.h"
#include "platform/core/type.h"

namespace sudsy {

class AudioSource;
class CoverageCounterComponent;
class Image;
class ParticleSystem;

class ToiletHandler : public ComponentOf<ToiletHandler> {
    SUDSY_COMPONENT(ToiletHandler)
public:
    // Tools; each carries an audio source that plays while it is switched on.
    Ref<Object> Bottle;
    Ref<Object> Brush;  // with the preset tween of its scrubbing motion
    Ref<Object> Shower;
    Ref<Object> Cam;              // the main camera's object
    Ref<Object> Dirty;            // the grime; its renderer goes off at the end
    Ref<ParticleSystem> Bubbles;  // the foam burst after 50 brush steps
    Ref<ParticleSystem> harpic;   // the cleaner stream from the bottle
    Ref<ParticleSystem> EndPs;    // with its own audio source
    Ref<ParticleSystem> ShowerPS;
    // Foam bubbles around the brush; indices 0 to 29 are used.
    std::vector<Ref<ParticleSystem>> AllBubbles;
    int BrushCounter = 0;
    int limit = 0;

    Ref<Image> fill;
    int noOfTask = 3;
    float incFactor = 0.33333334f;
    Ref<Object> BeforeAfterCanvas;
    Ref<Object> HalfDirtyMesh;
    Ref<Object> BeforeText;
    Ref<Object> AfterText;
    Ref<AudioSource> Woosh;
    Ref<AudioSource> InterfaceSFx;

    void Start() override;
    void FixedUpdate() override;

    // The paint enabler, called by name 1 s after start.
    void waitForpaint();
    // The threshold tests, in order.
    void paintVal();
    Sequence SceneComplete();
    void BeforeAfterFun();

    // For tests: the counter of "Dirt" and the flags.
    CoverageCounterComponent* counter() const;
    bool paintingEnabled() const { return Paintingbool; }
    bool brushInUse() const { return BrushBool; }
    bool rinseOpen() const { return waterCleaningBool; }
    bool liquidDone() const { return updateBool; }
    bool brushDone() const { return BrushClean; }

private:
    void OnPress();
    void OnRelease();
    void CountBrushStep();
    void TaskChime();

    Ref<CoverageCounterComponent> CC;
    bool updateBool = false;
    bool BrushBool = false;
    bool BubbleBreak = false;
    bool BrushClean = false;
    bool Paintingbool = false;
    bool waterCleaningBool = false;
};

// Adds the toilet level's controller type.
void RegisterToiletHandlerTypes(TypeRegistry& registry);

}  // namespace sudsy
