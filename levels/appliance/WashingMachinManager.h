#pragma once
// The washing machine level: the player covers a dirty machine with foam from a sprayer, the
// camera moves in, the player scrubs the foam off with a sponge, and the camera moves back for
// the end effect, the before/after reveal and the level-complete screen. Both tasks read the
// alpha ratio of the foam layer's one counter. The tests and the pointer handling run in physics
// steps, so they pause with the gallery's time scale of 0. The gallery offers a second sprayer
// look once the first award picture is complete.
#include <memory>
#include <vector>

#include "levels/frame/frame.h"
#include "platform/core/type.h"
#include "platform/paint/components/paint_components.h"

namespace sudsy {

class AudioSource;
class Button;
class Image;
class Material;
class MeshAsset;

class WashingMachinManager : public ComponentOf<WashingMachinManager> {
    SUDSY_COMPONENT(WashingMachinManager)
public:
    static constexpr float kFoamAbove = 0.965f;
    static constexpr double kFoamRemovedBelow = 0.08;
    // The band and plane the player's object moves in.
    static constexpr float kPlayerMinY = -0.16f;
    static constexpr float kPlayerMaxY = 7.63f;
    static constexpr float kPlayerZ = -19;

    SUDSY_FIELD(Ref<ParticleSystem>, FoamPs);
    // Both tasks read its alpha ratio.
    SUDSY_FIELD(Ref<CoverageCounterComponent>, FoamCC);
    // Shown for the sponge task only.
    SUDSY_FIELD(Ref<Object>, Sponge);
    // Mesh filter and renderer carry the gallery looks; hidden after the foam task.
    SUDSY_FIELD(Ref<Object>, FoamSpray);
    // Rest position of the sprayer and the end view, both taken on start.
    Vec3 SprayPos{0};
    Vec3 camStartPos{0};
    // Carries a position constraint until the foam task.
    SUDSY_FIELD(Ref<Object>, Cam);
    // What the player moves; clamped every frame.
    SUDSY_FIELD(Ref<Object>, foamplayer);
    // Switched on for the sponge task.
    SUDSY_FIELD(Ref<PaintableLayer>, Dirtpaintable);
    SUDSY_FIELD(Ref<ParticleSystem>, SpongePs);
    SUDSY_FIELD(Ref<ParticleSystem>, EndPs);
    // Its component is on while the pointer is held.
    SUDSY_FIELD(Ref<AudioSource>, SpraySound);
    SUDSY_FIELD(Ref<AudioSource>, Ting);
    SUDSY_FIELD(Ref<AudioSource>, levelCompleteSound);
    // The sponge sound: audible during the sponge task only, on while held.
    SUDSY_FIELD(Ref<AudioSource>, Chime);
    SUDSY_FIELD(Ref<AudioSource>, UISound);
    SUDSY_FIELD(Ref<Object>, FoamSheet);
    SUDSY_FIELD(Ref<Object>, DirtSheet);
    SUDSY_FIELD(int, noOfTask) = 2;
    float incFactor = 0;
    SUDSY_FIELD(Ref<Image>, fill);
    SUDSY_FIELD(std::shared_ptr<MeshAsset>, OldFoamSprayer);
    SUDSY_FIELD(std::shared_ptr<MeshAsset>, NewFoamSprayer);
    // Indices 1, 3 and 4 are unlocked by the award pictures.
    SUDSY_FIELD(std::vector<Ref<Button>>, mygalleryButtons);
    SUDSY_FIELD(std::shared_ptr<Material>, yellowmat);
    SUDSY_FIELD(std::shared_ptr<Material>, GreenMat);
    SUDSY_FIELD(frame::RevealFields, reveal);

    void Awake() override;
    void Start() override;
    void Update() override;
    void FixedUpdate() override;

    // Unlocks the gallery buttons and sets the sprayer's look from the award pictures.
    void ActiveTools();
    // Gallery choice of a sprayer look, by the UI element selected now.
    void ToolsActivation();
    // The two task tests.
    void FoamCCValue();
    // The completion sequence.
    Sequence SceneReloadd();
    void BeforeAfterFun();

    // State, for tests.
    bool foamDone() const { return Foambool; }
    bool removingFoam() const { return FoamRemovingbool; }

private:
    void SetSprayerLook(const std::shared_ptr<MeshAsset>& mesh,
                        const std::shared_ptr<Material>& material);

    bool Foambool = false;
    bool FoamRemovingbool = false;
};

// Adds the level's component types.
void RegisterWashingMachinManagerTypes(TypeRegistry& registry);

}  // namespace sudsy
