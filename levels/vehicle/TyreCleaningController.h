#pragma once
// The tyre and rim level: a car drives in, then one wheel is cleaned in three tool phases (a
// water gun washes the tyre, a foam gun soaps the dusty rim, a sponge scrubs the foam off), each
// ended by a coverage counter and followed by a chain of tweens that moves the tools and the
// camera on. The confetti loop, the before/after reveal and the level-complete screen follow.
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

class TyreCleaningController : public ComponentOf<TyreCleaningController> {
    SUDSY_COMPONENT(TyreCleaningController)
public:
    // The first live controller (nothing reads it).
    static Ref<TyreCleaningController> instance;

    SUDSY_FIELD(Ref<AudioSource>, confettisound);
    SUDSY_FIELD(Ref<AudioSource>, carsound);
    SUDSY_FIELD(Ref<AudioSource>, waterspraysound);
    SUDSY_FIELD(Ref<AudioSource>, foamsound);
    SUDSY_FIELD(Ref<Object>, confetti);
    // Finish buttons; every phase change hides them.
    SUDSY_FIELD(Ref<Object>, finshbutton);
    SUDSY_FIELD(Ref<Object>, finishbutton2);
    SUDSY_FIELD(Ref<Object>, finishpipegunbutton);
    // The clean rim, shown from the second phase change on.
    SUDSY_FIELD(Ref<Object>, newrim);
    // The car that drives in, destroyed on arrival, and the one that is cleaned.
    SUDSY_FIELD(Ref<Object>, runablevehicle);
    SUDSY_FIELD(Ref<Object>, paintablevehicle);
    // The foam gun for the rim: its own mesh and its child 1 are the two gallery looks.
    SUDSY_FIELD(Ref<Object>, soapgunforsoapyrim);
    // Its first child is shown when it arrives.
    SUDSY_FIELD(Ref<Object>, sponge);
    // Renderer with at least three materials, a coverage counter and a paintable layer.
    SUDSY_FIELD(Ref<Object>, tyre);
    SUDSY_FIELD(Ref<Object>, watergun);
    // The tool whose animator plays "spongeanim 1" while pressed and "spongeanim" on release.
    SUDSY_FIELD(Ref<Object>, soapgun);
    // Rim layer switched on for the sponge phase.
    SUDSY_FIELD(Ref<Object>, dustyrim);
    // Dusty rim of the foam phase (counter and layer) and foamy rim of the sponge phase.
    SUDSY_FIELD(Ref<Object>, dustyrim1);
    SUDSY_FIELD(Ref<Object>, dustyrim2);
    SUDSY_FIELD(Ref<Object>, soapparticle);
    // The clean tyre materials; the first three are used.
    SUDSY_FIELD(std::vector<std::shared_ptr<Material>>, tyremats);
    SUDSY_FIELD(Ref<Image>, fill);
    // Indices 1, 3 and 4 are unlocked by the award pictures.
    SUDSY_FIELD(std::vector<Ref<Button>>, mygalleryButtons);
    SUDSY_FIELD(Ref<AudioSource>, UiSound);
    SUDSY_FIELD(frame::RevealFields, reveal);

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
