#pragma once
// The stove level: the player scrubs the grease off a ceramic hob with a sponge that follows the
// pointer over it. The sponge paints from its first press on; when enough of the film is gone
// the bar fills, the film goes, the sponge leaves, the camera settles on its start pose with a
// sparkle, and the before/after reveal and the hand-off follow. Input and the test run in physics
// steps, so the gallery's time scale of 0 pauses them.
#include <vector>

#include "levels/frame/frame.h"
#include "platform/core/sequence.h"
#include "platform/core/type.h"

namespace sudsy {

class AudioSource;
class CoverageCounterComponent;
class Image;
class ParticleSystem;
class RayBrush;

class StoveCleaningHandler : public ComponentOf<StoveCleaningHandler> {
    SUDSY_COMPONENT(StoveCleaningHandler)
public:
    // The film's alpha texels left when the hob counts as clean.
    static constexpr uint32_t kCleanBelow = 21200;
    // The film's texels at the start; the scene sizes the layer to it.
    static constexpr int kStartCount = 36720;
    // Scrubbing sounds the random pick draws among.
    static constexpr int kScrubSounds = 5;

    Vec3 camStartPos{0}, camStartRot{0};
    // The grease film; its renderer goes off when the hob is clean.
    SUDSY_FIELD(Ref<Object>, paintable);
    // Moved by its Drag within its LocalPosClamp.
    SUDSY_FIELD(Ref<Object>, Sponge);
    // Foam under the sponge while a press is held.
    SUDSY_FIELD(Ref<ParticleSystem>, shineFx);
    // The end sparkle; its sound is the audio source on its object.
    SUDSY_FIELD(Ref<ParticleSystem>, taskFx);
    SUDSY_FIELD(std::vector<Ref<AudioSource>>, cleaning);
    // The sponge's brush, off until the first press.
    SUDSY_FIELD(Ref<RayBrush>, paint);
    bool isDrag = false;
    int counter = 0;
    bool sound = false;
    SUDSY_FIELD(Ref<CoverageCounterComponent>, p);
    SUDSY_FIELD(Ref<Image>, fill);
    int factor = 0;
    SUDSY_FIELD(frame::RevealFields, reveal);

    void Start() override;
    void FixedUpdate() override;

    void DestroyLeanClamp(Object& obj);
    Sequence SceneComplete();
    void BeforeAfterFun();

    bool firstTouch() const { return isFirstTouch; }
    // Whether a press that started on the hob (not on a button) is held.
    bool scrubbing() const { return held_; }

private:
    void Began();
    void Moved();
    void Stationary();
    void Ended();
    void StopCleaningSounds();
    void DirtTest();
    void CameraBack();

    bool isFirstTouch = false;
    bool held_ = false;
    frame::OnceFlag sceneComplete_{};
};

void RegisterStoveCleaningHandlerTypes(TypeRegistry& registry);

}  // namespace sudsy
