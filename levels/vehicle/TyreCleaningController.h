#pragma once
// The tyre and rim level: a car drives in, then one wheel is cleaned in three tool phases (a
// water gun washes the tyre, a foam gun soaps the dusty rim, a sponge scrubs the foam off), each
// ended by a coverage counter and followed by a chain of tweens that moves the tools and the
// camera on. The confetti loop, the before/after reveal and the level-complete screen follow.
#include <memory>
#include <vector>

#include "platform/core/type.h"
#include "platform/paint/components/paint_components.h"

namespace sudsy {

class AudioSource;
class Button;
class Image;
class Material;

class TyreCleaningController : public ComponentOf<TyreCleaningController> {
    SUDSY_COMPONENT(TyreCleaningController)
public:
    // The first live controller (nothing reads it).
    static Ref<TyreCleaningController> instance;

    Ref<AudioSource> confettisound;
    Ref<AudioSource> carsound;
    Ref<AudioSource> waterspraysound;
    Ref<AudioSource> foamsound;
    Ref<Object> confetti;
    // Finish buttons; every phase change hides them.
    Ref<Object> finshbutton;
    Ref<Object> finishbutton2;
    Ref<Object> finishpipegunbutton;
    // The clean rim, shown from the second phase change on.
    Ref<Object> newrim;
    // The car that drives in, destroyed on arrival, and the one that is cleaned.
    Ref<Object> runablevehicle;
    Ref<Object> paintablevehicle;
    // The foam gun for the rim: its own mesh and its child 1 are the two gallery looks.
    Ref<Object> soapgunforsoapyrim;
    // Its first child is shown when it arrives.
    Ref<Object> sponge;
    // Renderer with at least three materials, a coverage counter and a paintable layer.
    Ref<Object> tyre;
    Ref<Object> watergun;
    // The tool whose animator plays "spongeanim 1" while pressed and "spongeanim" on release.
    Ref<Object> soapgun;
    // Rim layer switched on for the sponge phase.
    Ref<Object> dustyrim;
    // Dusty rim of the foam phase (counter and layer) and foamy rim of the sponge phase.
    Ref<Object> dustyrim1;
    Ref<Object> dustyrim2;
    Ref<Object> soapparticle;
    // The clean tyre materials; the first three are used.
    std::vector<std::shared_ptr<Material>> tyremats;
    Ref<Image> fill;
    // Indices 1, 3 and 4 are unlocked by the award pictures.
    std::vector<Ref<Button>> mygalleryButtons;
    Ref<AudioSource> UiSound;
    Ref<Object> BeforeAfterCanvas;
    Ref<Object> HalfDirtyMesh;
    Ref<Object> BeforeText;
    Ref<Object> AfterText;
    Ref<AudioSource> Woosh;
    Ref<AudioSource> InterfaceSFx;

    void Awake() override;
    void Start() override;
    void Update() override;

    // Gallery choice of a foam-gun look, by the UI element selected now.
    void ToolsActivation();
    // The three phase changes.
    void moveWaterGunOff();
    void moveGunOff();
    void finishActivity();
    // The drive-in.
    void runVehicle();
    // The confetti-loop completion.
    Sequence reloadScene();
    void BeforeAfterFun();

    // State, for tests.
    bool ismoving() const { return ismove; }
    bool issoaping() const { return issoap; }
    float incFactor() const { return incfact; }

private:
    bool isend = false;
    bool issoap = false;
    bool ismove = false;
    bool isfoamyactive = false;
    bool isfinishbuttonactive = true;
    bool isfinishsecondactive = false;
    Ref<CoverageCounterComponent> _chcounter;
    Ref<CoverageCounterComponent> _dustyrimchannelcounter;
    Ref<CoverageCounterComponent> foamyrimchannelcounter;
    float incfact = 0;
    std::vector<std::shared_ptr<Material>> mats;
};

// Adds the level's component types.
void RegisterTyreCleaningControllerTypes(TypeRegistry& registry);

}  // namespace sudsy
