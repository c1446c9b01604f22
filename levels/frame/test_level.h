#pragma once
// The small test level: scrub the dirt spot a few times and the level completes through the
// frame, so the loop between levels can be played before the real levels exist.
#include "platform/core/type.h"

namespace sudsy {

class AudioSource;
class Image;
class ParticleSystem;

class TestLevelScript : public ComponentOf<TestLevelScript> {
    SUDSY_COMPONENT(TestLevelScript)
public:
    // Frame wiring.
    Ref<Image> fill;
    Ref<Object> BeforeAfterCanvas;
    Ref<Object> HalfDirtyMesh;
    Ref<Object> BeforeText;
    Ref<Object> AfterText;
    Ref<AudioSource> Woosh;
    Ref<AudioSource> InterfaceSFx;
    Ref<ParticleSystem> Shine_Vfx;
    Ref<AudioSource> EndSfx;
    // The spot that shrinks with each scrub.
    Ref<Object> Dirt;
    int noOfTask = 1;
    float incFactor = 1;
    // Scrubs (presses outside the UI) that clean the spot.
    int scrubsNeeded = 5;
    Vec3 endView{0, 1.5f, -6};
    Vec3 revealPosition{-0.6f, 0, 0};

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
