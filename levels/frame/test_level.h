#pragma once
// The small test level: scrub the dirt spot a few times and the level completes through the
// frame, so the loop between levels can be played before the real levels exist. It is also the
// template a new level starts from (docs/new-level.md).
#include "levels/frame/frame.h"
#include "platform/core/type.h"

namespace sudsy {

class AudioSource;
class Image;
class ParticleSystem;

class TestLevelScript : public ComponentOf<TestLevelScript> {
    SUDSY_COMPONENT(TestLevelScript)
public:
    // Frame wiring.
    SUDSY_FIELD(Ref<Image>, fill);
    SUDSY_FIELD(frame::RevealFields, reveal);
    SUDSY_FIELD(Ref<ParticleSystem>, Shine_Vfx);
    SUDSY_FIELD(Ref<AudioSource>, EndSfx);
    // The spot that shrinks with each scrub.
    SUDSY_FIELD(Ref<Object>, Dirt);
    SUDSY_FIELD(int, noOfTask) = 1;
    float incFactor = 1;
    // Scrubs (presses outside the UI) that clean the spot.
    SUDSY_FIELD(int, scrubsNeeded) = 5;
    SUDSY_FIELD(Vec3, endView){0, 1.5f, -6};
    SUDSY_FIELD(Vec3, revealPosition){-0.6f, 0, 0};

    void Start() override;
    void Update() override;

    // The paint enabler, called by name 1 s after start.
    void PaintEnabler();
    Sequence SceneComplete();
    void BeforeAfterFun();

    int scrubs() const { return scrubCount; }

private:
    bool paintController = false;
    bool is_SceneComplete = false;
    int scrubCount = 0;
    Vec3 dirtScale{1};
};

// Adds the test level's controller type.
void RegisterTestLevelTypes(TypeRegistry& registry);

}  // namespace sudsy
