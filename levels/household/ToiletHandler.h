#pragma once
// The toilet level: a cleaner bottle pours liquid into the bowl, a brush scrubs for 251 physics
// steps of holding, a shower rinses the liquid off. All of its work, the pointer included, runs
// on the physics step.
#include <vector>

#include "levels/frame/frame.h"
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
    SUDSY_FIELD(Ref<Object>, Bottle);
    SUDSY_FIELD(Ref<Object>, Brush);  // with the preset tween of its scrubbing motion
    SUDSY_FIELD(Ref<Object>, Shower);
    SUDSY_FIELD(Ref<Object>, Cam);              // the main camera's object
    SUDSY_FIELD(Ref<Object>, Dirty);            // the grime; its renderer goes off at the end
    SUDSY_FIELD(Ref<ParticleSystem>, Bubbles);  // the foam burst after 50 brush steps
    SUDSY_FIELD(Ref<ParticleSystem>, harpic);   // the cleaner stream from the bottle
    SUDSY_FIELD(Ref<ParticleSystem>, EndPs);    // with its own audio source
    SUDSY_FIELD(Ref<ParticleSystem>, ShowerPS);
    // Foam bubbles around the brush; indices 0 to 29 are used.
    SUDSY_FIELD(std::vector<Ref<ParticleSystem>>, AllBubbles);
    SUDSY_FIELD(int, BrushCounter) = 0;
    SUDSY_FIELD(int, limit) = 0;

    SUDSY_FIELD(Ref<Image>, fill);
    SUDSY_FIELD(int, noOfTask) = 3;
    SUDSY_FIELD(float, incFactor) = 0.33333334f;
    SUDSY_FIELD(frame::RevealFields, reveal);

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
