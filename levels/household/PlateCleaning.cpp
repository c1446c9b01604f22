/*
 * Drives the plate level as a chain of callbacks: when a stage's tween or camera step completes,
 * it enables the collider or drag that the next stage needs. Update feeds the chain from two
 * sides, polling the foam coverage in FoamTest and sending presses to OnPress, which casts a ray
 * and picks the stage by the name of the object hit. The latches in the class keep a tapped stage
 * from starting twice. Cam is reparented along the way so that it travels with the bottle and
 * later with the plate.
 */
#include "levels/household/PlateCleaning.h"

#include "ads/vibration_manager.h"
#include "flow/level_complete.h"
#include "levels/frame/frame.h"
#include "levels/household/CheckTrigger.h"
#include "platform/audio/audio_source.h"
#include "platform/input/input.h"
#include "platform/paint/components/paint_components.h"
#include "platform/physics/physics.h"
#include "platform/render/camera.h"
#include "platform/render/particles.h"
#include "platform/render/renderer.h"
#include "platform/touch/touch.h"
#include "platform/tween/tween.h"
#include "platform/ui/ui.h"
#include "tools/clamps.h"

namespace sudsy {

namespace {

using T = PlateCleaning;

constexpr float kFoamAbove = 0.95f;
constexpr float kRayLength = 100;
// Counted in held frames, not seconds: at 60 frames a second a held finger can start a sound three
// times a second.
constexpr int kSoundEvery = 20;

constexpr Vec3 kBottleLifted{0.3528f, 3.829f, -2.101f};
constexpr Vec3 kBottlePouring{-210, 0, 0};
constexpr Vec3 kPourView{0.25f, 5.09f, 0};
constexpr Vec3 kTapOpen{0, 0, 90};
// PlateParent is put away in two moves: to kPlateStoring with the camera attached, then to
// kPlateStored without it.
constexpr Vec3 kPlateStoring{2.38f, 0, 0};
constexpr Vec3 kPlateScrubbed{0.3f, 2.621f, -2.17f};
constexpr Vec3 kTapViewRotation{33, 180, 0};
constexpr Vec3 kBubblesAside{0.17f, 3.19f, -1.623f};
constexpr Vec3 kPlateShown{0.3f, 5.19f, -1.5f};
constexpr Vec3 kPlateShownRotation{70, 0, 0};
constexpr float kShowViewY = 6.8f;
constexpr Vec3 kShowViewRotation{32, 180, 0};
constexpr Vec3 kPlateStored{2.479f, -1.289f, -0.24f};
constexpr Vec3 kEndView{2.77f, 6.8f, 2.17f};
constexpr Vec3 kRevealPosition{0, 0, 0};

// Returns the tween so that SetDelay and OnComplete can be chained on it. The tween::Scale calls
// below go without this and keep the default ease.
Tween Linear(Tween t) {
    t.SetEase(Ease::Linear);
    return t;
}

// The water's sound sits on the particle object when the scene gives it one.
void SwitchSound(ParticleSystem& ps, bool on) {
    if (auto* sound = ps.object().GetComponent<AudioSource>()) sound->SetEnabled(on);
}

void Mute(ParticleSystem& ps) {
    if (auto* sound = ps.object().GetComponent<AudioSource>()) sound->SetVolume(0);
}

}  // namespace

const TypeInfo& PlateCleaning::Type() {
    // RinseChain repeats two of these names as strings for its delayed calls, so a rename has to
    // reach both places.
    static const TypeInfo t = Fields<T>("PlateCleaning")
                                  .Op(SUDSY_NAME(TapPsFun))
                                  .Op(SUDSY_NAME(DrainPsFun))
                                  .Op(SUDSY_NAME(SceneComplete))
                                  .Op(SUDSY_NAME(BeforeAfterFun))
                                  .Build();
    return t;
}

// CCVal must be set here because FoamTest reads it from the first Update on. The values of
// noOfTask and paintValController stored in the scene are overwritten, and incFactor is derived
// after noOfTask is set.
void PlateCleaning::Start() {
    StartupMove();
    CCVal = &frame::Require<CoverageCounterComponent>(FoamPlate, "FoamPlate");
    CT = engine().FindObjectOfType<CheckTrigger>();
    CT.SetFieldName("CT (the scene's CheckTrigger)");
    noOfTask = 1;
    paintValController = false;
    incFactor = frame::IncFactor(noOfTask);
}

// The marker gives a world position but the step takes a local one; the two agree while the camera
// has no parent that is moved, turned or scaled. The bottle cannot be tapped until the camera
// arrives.
void PlateCleaning::StartupMove() {
    frame::CameraStep(*this, {.localPosition = BottleView->transform().position(), .camera = &*Cam},
                      [this] { frame::Require<BoxCollider>(Bottle, "Bottle").SetEnabled(true); });
}

void PlateCleaning::Update() {
    if (GalleryOpen()) return;
    if (!paintValController) FoamTest();
    const Input& input = Input::Current();
    // Sounds follow a hold even over the UI, while a press there starts no stage.
    if (input.GetMouseButton(0)) ScrubSounds();
    if (input.GetMouseButtonDown(0) && !EventSystem::Current().IsPointerOverGameObject()) OnPress();
}

// Ends the scrubbing once coverage passes kFoamAbove. Update stops calling this when
// paintValController is true, so the steps below run once.
void PlateCleaning::FoamTest() {
    if (!frame::PassAbove(CCVal->alphaRatio(), kFoamAbove, paintValController)) return;
    Sponge->SetActive(false);
    // Muted instead of stopped, because Update still calls ScrubSounds on held frames after the
    // foam is done.
    SetScrubVolume(0);
    Linear(tween::LocalMove(Plate->transform(), kPlateScrubbed, 0.2f));
    Linear(tween::LocalRotate(Cam->transform(), kTapViewRotation, 1));
    Linear(tween::LocalMove(BubbleParent->transform(), kBubblesAside, 0.25f));
    frame::CameraStep(*this, {.localPosition = TapView->transform().position(), .camera = &*Cam},
                      [this] { frame::Require<BoxCollider>(Tap, "Tap").SetEnabled(true); });
}

void PlateCleaning::SetScrubVolume(float volume) {
    S1->SetVolume(volume);
    S2->SetVolume(volume);
    S3->SetVolume(volume);
}

// Samples the drag on one held frame in twenty and ignores the movement in between. The two axes
// are tested separately, so a diagonal drag starts two sounds: x = -0.3 with y = 0.1 plays S1 and
// S3. A still finger plays nothing.
void PlateCleaning::ScrubSounds() {
    ++count;
    if (count % kSoundEvery != 0) return;
    const Input& input = Input::Current();
    const float x = input.GetAxis("Mouse X");
    const float y = input.GetAxis("Mouse Y");
    auto& haptics = VibrationManager::Instance();
    auto& random = engine().random;
    if (x < 0) {
        haptics.StopContinueVibration();
        S1->Play();
        S2->SetPitch(random.Range(0.9f, 1.2f));
    }
    if (x > 0) {
        haptics.StopContinueVibration();
        S2->Play();
        S1->SetPitch(random.Range(0.9f, 1.2f));
    }
    if (y < 0) {
        haptics.StopContinueVibration();
        S3->Play();
        S3->SetPitch(random.Range(0.9f, 1.2f));
    }
    if (y > 0) {
        haptics.StopContinueVibration();
        S3->Play();
        S1->SetPitch(random.Range(0.9f, 1.2f));
    }
}

void PlateCleaning::OnPress() {
    Camera* camera = Camera::main();
    if (camera == nullptr) return;
    const auto hit =
        Physics::Raycast(camera->ScreenPointToRay(Input::Current().mousePosition()), kRayLength);
    if (!hit || hit->object == nullptr) return;
    const std::string& name = hit->object->name;
    // The name is compared before Once is called, so a press on another object does not use up the
    // latch.
    if (name == "BottleVim" && frame::Once(bottleLifted_)) LiftBottle(*hit->collider);
    if (name == "TapHandle" && frame::Once(tapOpened_)) OpenTap();
    if (name == "DirtyPlateNew" && frame::Once(plateStored_)) PutAway();
}

void PlateCleaning::LiftBottle(Collider& hit) {
    VibrationManager::Instance().StopContinueVibration();
    Indicator1->SetActive(false);
    frame::Require<AudioSource>(Bottle, "Bottle").Play();
    // Only the collider the ray met: the pour trigger beside it is on the layer rays ignore.
    hit.SetEnabled(false);
    // With the bottle as its parent, the camera rides along during the lift.
    Cam->transform().SetParent(&Bottle->transform());
    Linear(tween::LocalMove(Bottle->transform(), kBottleLifted, 1)).OnComplete(*this, [this] {
        BottleChain();
    });
}

void PlateCleaning::BottleChain() {
    // Detached before the tilt, or the camera would swing round with the bottle. It also makes
    // kPourView, a local position, count from the scene's origin.
    Cam->transform().SetParent(nullptr);
    Linear(tween::LocalRotate(Bottle->transform(), kBottlePouring, 0.5f))
        .SetDelay(0.1f)
        .OnComplete(*this, [this] {
            frame::CameraStep(*this, {.localPosition = kPourView, .camera = &*Cam}, [this] {
                CT->Hand2->SetActive(true);
                // The clamp and the drag are enabled here, after the lift and tilt tweens have
                // finished with the bottle's transform.
                frame::Require<LocalPosClamp>(Bottle, "Bottle").SetEnabled(true);
                frame::Require<RigidbodyDragTranslate>(Bottle, "Bottle").SetEnabled(true);
            });
        });
}

void PlateCleaning::OpenTap() {
    VibrationManager::Instance().StopContinueVibration();
    frame::Require<BoxCollider>(Tap, "Tap").SetEnabled(false);
    Linear(tween::LocalRotate(Tap->transform(), kTapOpen, 1)).OnComplete(*this, [this] {
        RinseChain();
    });
}

void PlateCleaning::TapPsFun() {
    TapPS->Play();
    SwitchSound(*TapPS, true);
}

void PlateCleaning::DrainPsFun() {
    DrainPs->Play();
    tween::Scale(BubbleParent->transform(), 0, 2);
    SwitchSound(*DrainPs, true);
}

// Two timers start the water while the camera is still under way or just settled; the rest waits
// for its arrival. From there the longest steps set the pace: foam 3 s, tap 0.5 s, plate move 1 s,
// camera turn 0.5 s, so PresentPlate runs about 5 s after the camera arrives.
void PlateCleaning::RinseChain() {
    engine().Invoke(*this, "TapPsFun", 0.5f);
    engine().Invoke(*this, "DrainPsFun", 0.8f);
    frame::CameraStep(
        *this, {.localPosition = DefaultView->transform().position(), .camera = &*Cam}, [this] {
            // The material changes while the foam layer is still at full size; shrinking that
            // layer then uncovers the new look.
            frame::Require<Renderer>(Plate, "Plate").SetMaterial(PlateMat);
            tween::Scale(DropBlend->transform(), 0, 1);
            tween::Scale(FoamPlate->transform(), 0, 3).OnComplete(*this, [this] {
                tween::Scale(DrainPs->transform(), 0, 1);
                // The tap's shorter shrink carries the chain on, so the drain is about half-way
                // through its own when both sounds are muted.
                tween::Scale(TapPS->transform(), 0, 0.5f).OnComplete(*this, [this] {
                    Mute(*DrainPs);
                    Mute(*TapPS);
                    Linear(tween::LocalRotate(Plate->transform(), kPlateShownRotation, 0.2f));
                    Linear(tween::LocalMove(Plate->transform(), kPlateShown, 1))
                        .OnComplete(*this, [this] {
                            Linear(tween::LocalMoveY(Cam->transform(), kShowViewY, 1));
                            Linear(tween::LocalRotate(Cam->transform(), kShowViewRotation, 0.5f))
                                .OnComplete(*this, [this] { PresentPlate(); });
                        });
                });
            });
        });
}

void PlateCleaning::PresentPlate() {
    frame::Require<AudioSource>(ShinePs, "ShinePs").Play();
    ShinePs->Play();
    frame::Require<MeshCollider>(Plate, "Plate").SetEnabled(true);
    // OnPress looks for this name, so the plate needs both it and the enabled collider before a
    // tap can put it away.
    Plate->name = "DirtyPlateNew";
    Cam->transform().SetParent(&PlateParent->transform());
    Indicator3->SetActive(true);
}

void PlateCleaning::PutAway() {
    VibrationManager::Instance().StopContinueVibration();
    Indicator3->SetActive(false);
    frame::Require<MeshCollider>(Plate, "Plate").SetEnabled(false);
    Linear(tween::LocalMove(PlateParent->transform(), kPlateStoring, 1)).OnComplete(*this, [this] {
        // The camera is let go here and stays behind while the plate turns level and makes its
        // second move.
        Cam->transform().SetParent(nullptr);
        Linear(tween::LocalRotate(Plate->transform(), Vec3(0), 0.5f))
            .SetDelay(0.2f)
            .OnComplete(*this, [this] {
                Linear(tween::LocalMove(PlateParent->transform(), kPlateStored, 1))
                    .OnComplete(*this, [this] {
                        // The bar moves when the plate is stored, about 2.7 s after the tap: 1 s,
                        // a 0.2 s delay, 0.5 s and 1 s.
                        frame::TaskStep(*fill, incFactor);
                        engine().StartSequence(*this, SceneComplete());
                    });
            });
    });
}

// The second wait is the reveal's time on screen; the hand-off comes 5 s after the sequence
// starts.
Sequence PlateCleaning::SceneComplete() {
    co_await Wait(2);
    BeforeAfterFun();
    co_await Wait(3);
    frame::HandOff();
}

void PlateCleaning::BeforeAfterFun() {
    frame::BeforeAfter(
        *this,
        {.scene = reveal, .revealPosition = kRevealPosition, .endView = kEndView, .camera = &*Cam});
}

void RegisterPlateCleaningTypes(TypeRegistry& registry) {
    registry.Add(PlateCleaning::Type());
}

}  // namespace sudsy
