#pragma once
// The tile floor: a sponge scrubs the mud off (red falls under 0.26), then a floor machine that
// drops onto the tiles while the pointer is held polishes the film away (alpha under 0.65). The
// game runs slowed to 0.3 whenever the machine is lifted.
#include <memory>
#include <vector>

#include "levels/frame/frame.h"
#include "platform/core/engine.h"
#include "platform/core/type.h"
#include "platform/paint/components/paint_components.h"
#include "tools/sponge.h"

namespace sudsy {

class AudioSource;
class Image;
class Material;
class ParticleSystem;

class TileCleaningScript : public ComponentOf<TileCleaningScript> {
    SUDSY_COMPONENT(TileCleaningScript)
public:
    static constexpr float kLiftedY = 6.17f;
    static constexpr float kDownY = 5.8f;
    static constexpr float kSlowTimeScale = 0.3f;
    static constexpr float kSpongeRedBelow = 0.26f;
    static constexpr float kMachineAlphaBelow = 0.65f;
    static constexpr int kStatusSlot = 2;
    static constexpr int kBubblesUsed = 11;

    // The machine: handle (slot 2 of its materials is the status light), the brush head with its
    // preset working motion, and the whole machine that drops and lifts.
    SUDSY_FIELD(Ref<Object>, BrushHandle);
    SUDSY_FIELD(Ref<Object>, Brush);
    SUDSY_FIELD(Ref<Object>, ActivateBrush);
    SUDSY_FIELD(Ref<Object>, sponge);
    SUDSY_FIELD(std::shared_ptr<Material>, GreenMat);
    SUDSY_FIELD(std::shared_ptr<Material>, RedMat);
    // Foam shown while scrubbing; entries 0 to 10 are used.
    SUDSY_FIELD(std::vector<Ref<ParticleSystem>>, Bubbles);
    SUDSY_FIELD(Ref<ParticleSystem>, Shine_Vfx);
    SUDSY_FIELD(Ref<Object>, DirtyFloor);
    SUDSY_FIELD(Ref<AudioSource>, Vac_onSfx);
    SUDSY_FIELD(Ref<AudioSource>, VacOff_sfx);
    SUDSY_FIELD(Ref<AudioSource>, EndSfx);
    SUDSY_FIELD(Ref<AudioSource>, PreEndSfx);
    SUDSY_FIELD(frame::RevealFields, reveal);
    SUDSY_FIELD(int, noOfTask) = 2;
    float incFactor = 0;
    SUDSY_FIELD(Ref<Image>, fill);

    // Scene placements of the end view and of the dirty half's reveal.
    SUDSY_FIELD(Vec3, endView){-3.87352f, 44.3056f, 0.12331998f};
    SUDSY_FIELD(Vec3, revealPosition){-20.1f, 3.9f, 6.800002f};

    void Start() override;
    void Update() override;

    // Called by name: opens the tests 1 s after start.
    void PaintEnabler();
    // Called by name when the sponge is done: shows the machine.
    void BrushEnabler();
    // Called by name 1.2 s after the machine shows: makes it audible.
    void VacSoundEnabler();
    Sequence SceneComplete();
    void BeforeAfterFun();

    // Read by tests.
    bool paintEnabled() const { return paintController; }
    bool spongePhase() const { return CancelSpongeEffect; }
    bool sceneComplete() const { return is_SceneComplete; }
    int heldFrames() const { return bubbleCount; }
    int heldPairs() const { return limit; }

private:
    void OnPressed();
    void OnReleased();
    void OnHeld();
    void PlayBrushMotion();
    void SetStatusLight(const std::shared_ptr<Material>& light);
    void SetMachineVolume(float volume);

    int bubbleCount = 0;
    int limit = 0;
    Ref<CoverageCounterComponent> CCSpiral;
    Ref<SpongeDragScript> SDS;
    bool paintController = false;
    bool CancelSpongeEffect = true;
    bool is_SceneComplete = false;
};

// Adds the tile floor's controller type.
void RegisterTileCleaningScriptTypes(TypeRegistry& registry);

}  // namespace sudsy
