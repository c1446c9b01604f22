/*
 * Takes the player through two thresholds on one coverage counter, up with the foam and then down
 * with the sponge. Awake sets the sprayer's look, Start records the positions to return to, and
 * FixedUpdate tests the coverage before it reads the pointer. Foambool lets the first threshold
 * pass once, and FoamRemovingbool opens the second when the camera has reached the close-up. The
 * pointer code does not know the stage, so each stage mutes the sound it does not want through its
 * volume. The camera's return starts SceneReloadd.
 */
#include "levels/appliance/WashingMachinManager.h"

#include <algorithm>
#include <string>

#include "ads/vibration_manager.h"
#include "flow/level_complete.h"
#include "levels/frame/frame.h"
#include "platform/audio/audio_source.h"
#include "platform/constraint/constraint.h"
#include "platform/input/input.h"
#include "platform/prefs/prefs.h"
#include "platform/render/camera.h"
#include "platform/render/particles.h"
#include "platform/render/renderer.h"
#include "platform/tween/tween.h"
#include "platform/ui/ui.h"

namespace sudsy {

namespace {

using T = WashingMachinManager;

constexpr Vec3 kCloseUpPosition{-0.85f, 5.5f, -11.17f};
constexpr Vec3 kCloseUpRotation{0, 180, 0};
constexpr Vec3 kEndRotation{15, 180, 0};
constexpr Vec3 kRevealPosition{0.1f, 0.1f, 0};
constexpr float kCameraSeconds = 1;
constexpr float kEndTurnSeconds = 0.5f;
constexpr float kSprayReturnSeconds = 0.2f;
constexpr float kWaitSeconds = 3;

}  // namespace

const TypeInfo& WashingMachinManager::Type() {
    static const TypeInfo t = Fields<T>("WashingMachinManager")
                                  .Op(SUDSY_NAME(ActiveTools))
                                  .Op(SUDSY_NAME(ToolsActivation))
                                  .Op(SUDSY_NAME(FoamCCValue))
                                  .Op(SUDSY_NAME(SceneReloadd))
                                  .Op(SUDSY_NAME(BeforeAfterFun))
                                  .Build();
    return t;
}

void WashingMachinManager::Awake() {
    ActiveTools();
}

void WashingMachinManager::ActiveTools() {
    // Each picture unlocks its own button.
    frame::UnlockGallery(mygalleryButtons);
    // The opening look follows from what is unlocked, not from an earlier pick: with FS1 unlocked
    // the level starts with the new sprayer.
    if (frame::Unlocked("FS1"))
        SetSprayerLook(NewFoamSprayer, GreenMat);
    else
        SetSprayerLook(OldFoamSprayer, yellowmat);
}

void WashingMachinManager::SetSprayerLook(const std::shared_ptr<MeshAsset>& mesh,
                                          const std::shared_ptr<Material>& material) {
    frame::Require<MeshFilter>(*FoamSpray, "FoamSpray").SetMesh(mesh);
    frame::Require<MeshRenderer>(*FoamSpray, "FoamSpray").SetMaterial(material);
}

void WashingMachinManager::Start() {
    // FoamCCValue steps the bar twice, so a noOfTask of 2 gives 0.5 a step and fills it. It must
    // not be 0, which would make the step infinite.
    incFactor = 1.0f / static_cast<float>(noOfTask);
    FoamCC = &frame::Require<CoverageCounterComponent>(FoamCC->object(), "FoamCC");
    Dirtpaintable = &frame::Require<PaintableLayer>(Dirtpaintable->object(), "Dirtpaintable");
    Foambool = false;
    SprayPos = FoamSpray->transform().position();
    camStartPos = Cam->transform().position();
    FoamRemovingbool = false;
    // Muted by volume, because FixedUpdate enables the chime on a press in either stage. The
    // volume goes to 1 when the sponge takes over.
    Chime->SetVolume(0);
}

void WashingMachinManager::Update() {
    // Every frame, also while the gallery holds time still.
    Transform& player = foamplayer->transform();
    const Vec3 p = player.position();
    // x stays as it is, y is held within its limits and z is pinned, so whatever else moves the
    // object can shift it in one plane only.
    player.SetPosition({p.x, std::clamp(p.y, kPlayerMinY, kPlayerMaxY), kPlayerZ});
}

void WashingMachinManager::FixedUpdate() {
    FoamCCValue();
    // The frame's button state, sampled per step: a release in a frame without a step is missed.
    const Input& input = Input::Current();
    // The held state counts, not the press: the vibration is asked for again in each such step,
    // and a press that slides off a button starts the spray.
    if (!EventSystem::Current().IsPointerOverGameObject() && input.GetMouseButton(0)) {
        FoamPs->Play();
        SpongePs->Play();
        SpraySound->SetEnabled(true);
        Chime->SetEnabled(true);
        VibrationManager::Instance().SoftVibration();
    }
    // The pointer may be over a button here: such a release must still stop the streams and send
    // the sprayer back.
    if (input.GetMouseButtonUp(0)) {
        tween::LocalMove(FoamSpray->transform(), SprayPos, kSprayReturnSeconds)
            .SetEase(Ease::Linear);
        FoamPs->Stop();
        SpongePs->Stop();
        SpraySound->SetEnabled(false);
        Chime->SetEnabled(false);
    }
}

void WashingMachinManager::FoamCCValue() {
    // Foambool marks this stage as done, so coverage that falls and rises again does not repeat
    // it.
    if (frame::PassAbove(FoamCC->alphaRatio(), kFoamAbove, Foambool)) {
        frame::TaskStep(*fill, incFactor);
        if (auto* constraint = Cam->GetComponent<PositionConstraint>())
            engine().Destroy(constraint);
        // The volume has to be used here, since the next press enables the sound again in
        // FixedUpdate.
        SpraySound->SetVolume(0);
        Ting->Play();
        FoamSpray->SetActive(false);
        frame::CameraStep(*this,
                          {.localPosition = kCloseUpPosition,
                           .localEulerAngles = kCloseUpRotation,
                           .duration = kCameraSeconds,
                           .camera = &*Cam},
                          [this] {
                              // Until the camera arrives the sponge is off and FoamRemovingbool is
                              // down, so the removal test stays closed during the 1 s flight.
                              Sponge->SetActive(true);
                              Dirtpaintable->SetPaintEnabled(true);
                              FoamRemovingbool = true;
                              Chime->SetVolume(1);
                          });
    }
    if (FoamRemovingbool && static_cast<double>(FoamCC->alphaRatio()) < kFoamRemovedBelow) {
        frame::TaskStep(*fill, incFactor);
        Chime->SetVolume(0);
        Ting->Play();
        // Lowered in the same call, or the next physics step would add to the bar and start the
        // ending again.
        FoamRemovingbool = false;
        Sponge->SetActive(false);
        Transform& cam = Cam->transform();
        tween::LocalRotate(cam, kEndRotation, kEndTurnSeconds).SetEase(Ease::Linear);
        // The ending hangs on the move because it is the longer tween: the turn takes 0.5 s and
        // the move 1 s.
        tween::Move(cam, camStartPos, kCameraSeconds)
            .SetEase(Ease::Linear)
            .OnComplete(*this, [this] {
                FoamSheet->SetActive(false);
                DirtSheet->SetActive(false);
                frame::PlayEndEffect(EndPs, levelCompleteSound);
                engine().StartSequence(*this, SceneReloadd());
            });
    }
}

Sequence WashingMachinManager::SceneReloadd() {
    // Counted from the camera's return, the reveal comes after 3 s and the hand-off after 6 s.
    co_await Wait(kWaitSeconds);
    BeforeAfterFun();
    co_await Wait(kWaitSeconds);
    frame::HandOff();
}

void WashingMachinManager::BeforeAfterFun() {
    frame::BeforeAfter(
        *this, {.scene = reveal, .revealPosition = kRevealPosition, .endView = camStartPos});
}

void WashingMachinManager::ToolsActivation() {
    const std::string name = frame::ChosenTool();
    // The names must match exactly. One that matches neither leaves the look unchanged and plays
    // no sound, yet the gallery still closes.
    if (name == "FoamSprayBtn1") {
        UISound->Play();
        SetSprayerLook(OldFoamSprayer, yellowmat);
    } else if (name == "FoamSprayBtn2") {
        UISound->Play();
        SetSprayerLook(NewFoamSprayer, GreenMat);
    }
    frame::CloseGallery();
}

// ---------------------------------------------------------------------------------------------

void RegisterWashingMachinManagerTypes(TypeRegistry& registry) {
    registry.Add(WashingMachinManager::Type());
}

}  // namespace sudsy
