#pragma once
// The washing machine level: the player covers a dirty machine with foam from a sprayer, the
// camera moves in, the player scrubs the foam off with a sponge, and the camera moves back for
// the end effect, the before/after reveal and the level-complete screen. Both tasks read the
// alpha ratio of the foam layer's one counter. The tests and the pointer handling run in physics
// steps, so they pause with the gallery's time scale of 0. The gallery offers a second sprayer
// look once the first award picture is complete.
#include <memory>
#include <vector>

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

    Ref<ParticleSystem> FoamPs;
    // Both tasks read its alpha ratio.
    Ref<CoverageCounterComponent> FoamCC;
    // Shown for the sponge task only.
    Ref<Object> Sponge;
    // Mesh filter and renderer carry the gallery looks; hidden after the foam task.
    Ref<Object> FoamSpray;
    // Rest position of the sprayer and the end view, both taken on start.
    Vec3 SprayPos{0};
    Vec3 camStartPos{0};
    // Carries a position constraint until the foam task.
    Ref<Object> Cam;
    // What the player moves; clamped every frame.
    Ref<Object> foamplayer;
    // Switched on for the sponge task.
    Ref<PaintableLayer> Dirtpaintable;
    Ref<ParticleSystem> SpongePs;
    Ref<ParticleSystem> EndPs;
    // Its component is on while the pointer is held.
    Ref<AudioSource> SpraySound;
    Ref<AudioSource> Ting;
    Ref<AudioSource> levelCompleteSound;
    // The sponge sound: audible during the sponge task only, on while held.
    Ref<AudioSource> Chime;
    Ref<AudioSource> UISound;
    Ref<Object> FoamSheet;
    Ref<Object> DirtSheet;
    int noOfTask = 2;
    float incFactor = 0;
    Ref<Image> fill;
    std::shared_ptr<MeshAsset> OldFoamSprayer;
    std::shared_ptr<MeshAsset> NewFoamSprayer;
    // Indices 1, 3 and 4 are unlocked by the award pictures.
    std::vector<Ref<Button>> mygalleryButtons;
    std::shared_ptr<Material> yellowmat;
    std::shared_ptr<Material> GreenMat;
    Ref<Object> BeforeAfterCanvas;
    Ref<Object> HalfDirtyMesh;
    Ref<Object> BeforeText;
    Ref<Object> AfterText;
    Ref<AudioSource> Woosh;
    Ref<AudioSource> InterfaceSFx;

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
