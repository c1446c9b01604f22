/*
 * Drives one wheel-cleaning level from polled counters and tween callbacks. Start resolves the
 * counters and sends the car in; from then on Update compares three coverage ratios with fixed
 * thresholds, and each test, latched by its own flags, calls one phase-change method. Those
 * methods nest their tweens in completion callbacks, so a later tool appears only when the earlier
 * move has ended. The pair ismove and issoap tells Update which spray sound a press starts. After
 * the last phase a confetti sequence leads to the before/after view.
 */
#include "levels/vehicle/TyreCleaningController.h"

#include "ads/vibration_manager.h"
#include "flow/level_complete.h"
#include "levels/frame/frame.h"
#include "platform/audio/audio_source.h"
#include "platform/input/input.h"
#include "platform/paint/components/paint_components.h"
#include "platform/prefs/prefs.h"
#include "platform/render/animator.h"
#include "platform/render/particles.h"
#include "platform/render/renderer.h"
#include "platform/tween/tween.h"
#include "platform/ui/ui.h"

namespace sudsy {

namespace {

using T = TyreCleaningController;

// Where the tools, the camera and the car go; the scene is authored around these.
constexpr Vec3 kCarArrival{7, 0, -4.5f};
constexpr float kCarSeconds = 5;
constexpr Vec3 kWaterGunReady{-6.98f, 0, -0.37f};
constexpr float kWaterGunSeconds = 2;
constexpr Vec3 kFoamView{-15.5f, 2.39f, 0};
constexpr Vec3 kWaterGunParked{-6.98f, 0, -19.12f};
constexpr Vec3 kFoamGunReady{-6.2f, 0.3f, 0.1f};
constexpr Vec3 kSpongeView{-14.35f, 1.5f, 0};
constexpr Vec3 kSpongeReady{-2.53f, 0, -0.1f};
constexpr Vec3 kEndView{-16.3f, 1.5f, 0};
constexpr Vec3 kSpongeParked{-2.53f, 0, -19.5f};
constexpr Vec3 kRevealPosition{0, 0, -0.07f};

// Upper bounds: a phase ends when its ratio has fallen to the mark or below. The rim mark serves
// both dustyrim1 in the foam phase and dustyrim2 in the sponge phase, so 0.81 keeps either going
// and 0.79 ends it.
constexpr float kRimThreshold = 0.8f;
constexpr float kTyreThreshold = 0.928f;
// One third in single precision.
constexpr float kIncFact = 0.33333334f;

// A counter that has not counted yet reads exactly 0, which must not end a phase.
bool AtOrBelowNonZero(float ratio, float threshold) {
    return ratio != 0 && ratio <= threshold;
}

void SwitchLayer(Object& object, const char* field, bool on) {
    frame::Require<PaintableLayer>(object, field).SetPaintEnabled(on);
}

}  // namespace

Ref<TyreCleaningController> TyreCleaningController::instance = [] {
    Ref<TyreCleaningController> r;
    r.SetFieldName("TyreCleaningController.instance");
    return r;
}();

const TypeInfo& TyreCleaningController::Type() {
    static const TypeInfo t = Fields<T>("TyreCleaningController")
                                  .Op(SUDSY_NAME(ToolsActivation))
                                  .Op(SUDSY_NAME(moveWaterGunOff))
                                  .Op(SUDSY_NAME(moveGunOff))
                                  .Op(SUDSY_NAME(finishActivity))
                                  .Op(SUDSY_NAME(runVehicle))
                                  .Op(SUDSY_NAME(reloadScene))
                                  .Op(SUDSY_NAME(BeforeAfterFun))
                                  .Build();
    return t;
}

void TyreCleaningController::Awake() {
    // The flag reads inverted: false means the foam gun is in use. It has to be true before the
    // first Update, or a press in the water phase would start the foam sound too.
    issoap = true;
    mats = frame::Require<Renderer>(*tyre, "tyre").materials();
    if (!instance) instance = this;
    frame::UnlockGallery(mygalleryButtons);
}

void TyreCleaningController::Start() {
    incfact = kIncFact;
    _chcounter = &frame::Require<CoverageCounterComponent>(*tyre, "tyre");
    _dustyrimchannelcounter = &frame::Require<CoverageCounterComponent>(*dustyrim1, "dustyrim1");
    foamyrimchannelcounter = &frame::Require<CoverageCounterComponent>(*dustyrim2, "dustyrim2");
    carsound->Play();
    runVehicle();
}

// The two cars change places inside one callback, the paintable one shown before the other is
// destroyed. The water gun starts moving only then, so it is in place 5 + 2 = 7 seconds after the
// start.
void TyreCleaningController::runVehicle() {
    tween::LocalMove(runablevehicle->transform(), kCarArrival, kCarSeconds)
        .OnComplete(*this, [this] {
            paintablevehicle->SetActive(true);
            engine().Destroy(runablevehicle.get());
            tween::LocalMove(watergun->transform(), kWaterGunReady, kWaterGunSeconds);
        });
}

void TyreCleaningController::Update() {
    // The gallery guard: nothing at all while it is open.
    if (GalleryOpen()) return;
    const Input& input = Input::Current();
    if (!EventSystem::Current().IsPointerOverGameObject()) {
        // Every held frame of the first two phases.
        if (input.GetMouseButton(0) && (!ismove || !issoap))
            VibrationManager::Instance().MediumVibration();
        // Water phase: ismove false, issoap true. Foam phase: ismove true, issoap false. While
        // tools change and in the sponge phase both are true, so neither spray sound starts. The
        // animator call runs on each such press, whatever the phase.
        if (input.GetMouseButtonDown(0)) {
            if (!ismove) waterspraysound->Play();
            if (!issoap) foamsound->Play();
            frame::Require<Animator>(*soapgun, "soapgun").Play("spongeanim 1");
        }
    }
    // A release stops the sounds wherever the pointer is, also over the UI.
    if (input.GetMouseButtonUp(0)) {
        // Both sounds stop without a look at the flags, because the phase may have changed since
        // the press that started one of them.
        foamsound->Stop();
        waterspraysound->Stop();
        frame::Require<Animator>(*soapgun, "soapgun").Play("spongeanim");
    }

    // The flag is cleared before the call because the ratio stays under the mark on later frames;
    // without it each frame would start the tween chain and step the bar again.
    if (isfinishbuttonactive &&
        AtOrBelowNonZero(_dustyrimchannelcounter->alphaRatio(), kRimThreshold)) {
        isfinishbuttonactive = false;
        moveGunOff();
    }
    // Same latch with the opposite sense: this flag starts false and turns true once the sponge
    // phase has ended.
    if (!isfoamyactive && AtOrBelowNonZero(foamyrimchannelcounter->alphaRatio(), kRimThreshold)) {
        isfoamyactive = true;
        finishActivity();
    }
    // Tied to the dusty rim: once the foam phase has hidden it, the tyre can no longer end a phase.
    if (!isend && dustyrim1->activeInHierarchy() && !isfinishsecondactive &&
        AtOrBelowNonZero(_chcounter->alphaRatio(), kTyreThreshold)) {
        isend = true;
        isfinishsecondactive = true;
        moveWaterGunOff();
        // mats is this controller's own vector, so the swap reaches the renderer only through
        // SetMaterials. Entries past the third keep the material read in Awake; at() throws if
        // either vector holds fewer than three.
        for (int k = 0; k < 3; ++k) mats.at(k) = tyremats.at(k);
        frame::Require<Renderer>(*tyre, "tyre").SetMaterials(mats);
        // NOTE: our layers draw over whatever material the renderer holds, where the clean
        // materials were meant to replace the painted look; so the layer stops showing (its
        // texels and counts stay as they are).
        frame::Require<PaintableLayer>(*tyre, "tyre").opacity = 0;
    }
}

// Ends the water phase. The nested tweens take 0.5 + 1 + 0.5 + 0.5 = 2.5 seconds: gun out, camera
// to the rim, gun to its parking place, foam gun in. ismove is set before the first of them, so a
// press during the chain no longer plays the water sound.
void TyreCleaningController::moveWaterGunOff() {
    frame::TaskStep(*fill, incfact);
    finishpipegunbutton->SetActive(false);
    ismove = true;
    tween::LocalMoveZ(watergun->transform(), -49.6f, 0.5f).OnComplete(*this, [this] {
        tween::LocalMove(frame::MainCameraObject().transform(), kFoamView, 1)
            .OnComplete(*this, [this] {
                SwitchLayer(*dustyrim1, "dustyrim1", true);
                tween::LocalMove(watergun->transform(), kWaterGunParked, 0.5f)
                    .OnComplete(*this, [this] {
                        soapgunforsoapyrim->SetActive(true);
                        tween::LocalMove(soapgunforsoapyrim->transform(), kFoamGunReady, 0.5f)
                            .OnComplete(*this, [this] {
                                // Set last, when the foam gun has arrived, since this is what lets
                                // Update play the foam sound and vibrate for a held press.
                                issoap = false;
                                SwitchLayer(*tyre, "tyre", false);
                                watergun->SetActive(false);
                                soapparticle->SetActive(true);
                            });
                    });
            });
    });
}

// Ends the foam phase in 1 + 1 + 0.5 = 2.5 seconds of tweens. Setting issoap back to true at once
// stops the held-press vibration and keeps new presses from starting the foam sound while the gun
// is still leaving.
void TyreCleaningController::moveGunOff() {
    frame::TaskStep(*fill, incfact);
    finishpipegunbutton->SetActive(false);
    finishbutton2->SetActive(false);
    finshbutton->SetActive(false);
    issoap = true;
    ismove = true;
    tween::LocalMoveZ(soapgunforsoapyrim->transform(), -28.1f, 1).OnComplete(*this, [this] {
        soapgunforsoapyrim->SetActive(false);
        // The rims are exchanged while the camera is still at the foam view. Hiding dustyrim1 also
        // closes the tyre test in Update, which asks for it to be active.
        dustyrim1->SetActive(false);
        dustyrim2->SetActive(true);
        newrim->SetActive(true);
        tween::LocalMove(frame::MainCameraObject().transform(), kSpongeView, 1)
            .OnComplete(*this, [this] {
                SwitchLayer(*dustyrim, "dustyrim", true);
                sponge->SetActive(true);
                tween::LocalMove(sponge->transform(), kSpongeReady, 0.5f).OnComplete(*this, [this] {
                    // The sponge must have a child 0; its absence is reported as a missing
                    // reference only at this point, after the sponge has arrived.
                    Transform* first = sponge->transform().GetChild(0);
                    if (first == nullptr) throw MissingReference("sponge (child 0)");
                    first->object().SetActive(true);
                });
            });
    });
}

// Ends the sponge phase and, with it, the third TaskStep of one third. The rim layers go at once,
// then the camera and the tool move for a second each, so the confetti sequence starts 2 seconds
// after the call.
void TyreCleaningController::finishActivity() {
    frame::TaskStep(*fill, incfact);
    dustyrim2->SetActive(false);
    dustyrim->SetActive(false);
    finishpipegunbutton->SetActive(false);
    finishbutton2->SetActive(false);
    finshbutton->SetActive(false);
    newrim->SetActive(true);
    tween::LocalMove(frame::MainCameraObject().transform(), kEndView, 1).OnComplete(*this, [this] {
        tween::LocalMove(soapgun->transform(), kSpongeParked, 1).OnComplete(*this, [this] {
            engine().StartSequence(*this, reloadScene());
        });
    });
}

// Not a coroutine itself: it fills the parameters and returns the loop's sequence. The callbacks
// capture this, so the controller has to live as long as the sequence runs. The gaps of 150 passes
// at 0.1 add up to 15.
Sequence TyreCleaningController::reloadScene() {
    frame::ConfettiParams params;
    params.atStart = [this] {
        confetti->SetActive(true);
        confettisound->Play();
    };
    params.passes = 150;
    params.gap = 0.1f;
    params.reveal = [this] { BeforeAfterFun(); };
    params.finalWait = 3;
    return frame::ConfettiLoop(std::move(params));
}

void TyreCleaningController::BeforeAfterFun() {
    frame::BeforeAfter(*this, {.scene = reveal,
                               .revealPosition = kRevealPosition,
                               .cameraStep = frame::BeforeAfterParams::CameraStepKind::None});
}

// Exactly one of the two looks is left visible. The first look is switched through the
// MeshRenderer and not by deactivating the object, because child 1, the second look, sits under
// that object and would vanish with it. A name that matches neither branch changes no look and
// just closes the gallery.
void TyreCleaningController::ToolsActivation() {
    const std::string name = frame::ChosenTool();
    if (name == "FoamSprayBtn1") {
        UiSound->Play();
        frame::Require<MeshRenderer>(*soapgunforsoapyrim, "soapgunforsoapyrim").SetEnabled(true);
        Transform* look = soapgunforsoapyrim->transform().GetChild(1);
        if (look == nullptr) throw MissingReference("soapgunforsoapyrim (child 1)");
        look->object().SetActive(false);
    } else if (name == "FoamSprayBtn2") {
        UiSound->Play();
        Transform* look = soapgunforsoapyrim->transform().GetChild(1);
        if (look == nullptr) throw MissingReference("soapgunforsoapyrim (child 1)");
        look->object().SetActive(true);
        frame::Require<MeshRenderer>(*soapgunforsoapyrim, "soapgunforsoapyrim").SetEnabled(false);
    }
    frame::CloseGallery();
}

// ---------------------------------------------------------------------------------------------

void RegisterTyreCleaningControllerTypes(TypeRegistry& registry) {
    registry.Add(TyreCleaningController::Type());
}

}  // namespace sudsy
