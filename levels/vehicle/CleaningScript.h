#pragma once
// The foam path level: while the player holds the pointer a foam pipe runs along one of two laid
// paths over a dirty car mat and washes the dirt off; letting go parks it. The saved path choice
// alternates between the straight and the circular path from one completed play to the next.
// One task: the mat's dirt below 0.38; then a wider view, the shine, the before/after reveal and
// the level-complete screen.
#include "levels/frame/frame.h"
#include "platform/core/type.h"

namespace sudsy {

class AudioSource;
class CoverageCounterComponent;
class Image;
class ParticleSystem;
class PathFollower;
class PathTrack;

class CleaningScript : public ComponentOf<CleaningScript> {
    SUDSY_COMPONENT(CleaningScript)
public:
    static constexpr float kDirtLeftBelow = 0.38f;
    static constexpr int kVibrationEverySteps = 10;

    // Both read the first counter in the scene (the mat's dirt).
    Ref<CoverageCounterComponent> MatCC;
    Ref<CoverageCounterComponent> SpikesCC;
    SUDSY_FIELD(Ref<ParticleSystem>, FoamVfx);
    SUDSY_FIELD(Ref<ParticleSystem>, ShineVFx);
    // Shown from the first press on.
    SUDSY_FIELD(Ref<Object>, PaintObj);
    SUDSY_FIELD(Ref<Object>, Pipe);
    Ref<PathFollower> PFScript;
    SUDSY_FIELD(Ref<AudioSource>, cleanSfx);
    SUDSY_FIELD(Ref<AudioSource>, bubblesSfx);
    SUDSY_FIELD(Ref<AudioSource>, EndShineSfx);
    SUDSY_FIELD(Ref<AudioSource>, Pre_EndSfx);
    // Carries the camera whose field of view follows the pointer.
    SUDSY_FIELD(Ref<Object>, Cam);
    SUDSY_FIELD(Ref<PathTrack>, pathTrackLinear);
    SUDSY_FIELD(Ref<PathTrack>, pathTrackCircular);
    // The working spray with the pipe's brushes: shown only while the tool is held.
    SUDSY_FIELD(Ref<Object>, HitBw);
    SUDSY_FIELD(frame::RevealFields, reveal);
    SUDSY_FIELD(int, noOfTask) = 1;
    float incFactor = 1;
    SUDSY_FIELD(Ref<Image>, fill);
    SUDSY_FIELD(Ref<Object>, levelpanel);

    void Awake() override;
    void Start() override;
    void Update() override;
    void FixedUpdate() override;

    void EnablePaint();
    Sequence SceneReload();
    void BeforeAfterFun();

    // State, for tests.
    bool paintEnabled() const { return ispaintEnable; }
    int sceneCount() const { return SceneCount; }
    bool toolWorking() const { return toolHeld_; }

private:
    void PathChoice();
    void Press();
    void Release();
    void EndTest();
    void Zoom(float fieldOfView);

    bool ispaintEnable = false;
    int SceneCount = 0;
    int VibrationCount = 0;
    // A press that began on the UI does not work the pipe.
    bool toolHeld_ = false;
    Tween zoom_;
    Tween parking_;
};

// Adds the level's component types.
void RegisterCleaningScriptTypes(TypeRegistry& registry);

}  // namespace sudsy
