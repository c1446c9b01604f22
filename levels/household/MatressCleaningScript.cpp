/*
 * Runs a cleaning task in two halves: vacuuming up pieces, counted in VSS->hitObj, and then
 * cleaning a surface measured by PlaneDirtCC. The phase_ field decides which tool follows the
 * pointer and which finish test runs, and hitObj is given a matching marker at each change. Update
 * handles press and release, then the finish tests, then the tool. Camera callbacks bring in the
 * machine and later shrink it away, and between those phases neither tool follows the finger.
 * SwapPillows then starts the closing sequence.
 */
#include "levels/household/MatressCleaningScript.h"

#include <algorithm>
#include <cmath>

#include "ads/vibration_manager.h"
#include "flow/level_complete.h"
#include "platform/audio/audio_source.h"
#include "platform/input/input.h"
#include "platform/render/camera.h"
#include "platform/render/particles.h"
#include "platform/tween/tween.h"
#include "platform/ui/ui.h"
#include "tools/trigger_props.h"

namespace sudsy {

namespace {

using T = MatressCleaningScript;

constexpr Vec3 kEndView{-2.32f, 28.7f, -7};
constexpr Vec3 kRevealPosition{0, 0, 0};
constexpr Vec3 kHandleTilt{0, 0, 15};
constexpr double kCleanBelow = 0.001;
constexpr int kVibrateEvery = 5;

// Both tools keep over the mattress's counted top, up to its edges: a finger beyond an edge
// holds the tool on it.
constexpr float kToolXMin = -5.62f, kToolXMax = 0.98f;
constexpr float kToolZMin = -3.6f, kToolZMax = 2.8f;

// The tool goes under the finger, at its own height, kept over the top.
void FollowPointer(Object& tool, Vec2 pointer) {
    const Camera* cam = Camera::main();
    if (cam == nullptr) return;
    Transform& t = tool.transform();
    const Vec3 at = t.position();
    const Ray ray = cam->ScreenPointToRay(pointer);
    // A ray this close to level has no usable crossing with the tool's height, and the division
    // below would blow up.
    if (std::abs(ray.direction.y) < 1e-6f) return;
    // Solves the ray for the tool's height: from y 10 with a direction y of -0.5, a tool at y 1 is
    // met at (1 - 10) / -0.5 = 18 along the ray.
    const float along = (at.y - ray.origin.y) / ray.direction.y;
    // A negative distance puts the crossing behind the ray's start, so the tool stays put.
    if (along < 0) return;
    const Vec3 hit = ray.GetPoint(along);
    t.SetPosition(
        {std::clamp(hit.x, kToolXMin, kToolXMax), at.y, std::clamp(hit.z, kToolZMin, kToolZMax)});
}

}  // namespace

const TypeInfo& MatressCleaningScript::Type() {
    static const TypeInfo t = Fields<T>("MatressCleaningScript")
                                  .Op(SUDSY_NAME(TakeDelaySound))
                                  .Op(SUDSY_NAME(SceneComplete))
                                  .Op(SUDSY_NAME(BeforeAfterFun))
                                  .Build();
    return t;
}

void MatressCleaningScript::Start() {
    // These replace the values set in the scene. The level makes two task steps, in VacuumDone and
    // in SceneComplete, so each is worth half.
    noOfTask = 2;
    incFactor = 0.5f;
    VSS = engine().FindObjectOfType<VacumeSuckingScript>();
    // Update uses both references without a check, so a scene lacking either one stops here.
    if (!VSS) throw MissingReference("VSS");
    PlaneDirtCC = engine().FindObjectOfType<CoverageCounterComponent>();
    if (!PlaneDirtCC) throw MissingReference("PlaneDirtCC");
    // VacOn is played on presses from the start but stays silent until TakeDelaySound raises its
    // volume for the machine.
    VacOn->SetVolume(0);
    SceneEndingBool = false;
    VacOff->SetPitch(1.5f);
    CleaningMachine->SetActive(false);
    reveal.BeforeAfterCanvas->SetActive(false);
}

void MatressCleaningScript::Update() {
    if (GalleryOpen()) return;
    const Input& input = Input::Current();
    if (input.GetMouseButtonDown(0) && !EventSystem::Current().IsPointerOverGameObject()) Pressed();
    if (input.GetMouseButtonUp(0) && holding_) Released();
    // The tests come before the tool moves, so a tool whose phase ends in this frame is no longer
    // dragged in it.
    DirtCountManager();
    if (holding_ && input.GetMouseButton(0)) {
        ++vibrationCount;
        if (vibrationCount % kVibrateEvery == 0 && !SceneEndingBool)
            VibrationManager::Instance().ContinueVibaration(0.2f, 0.2f, 0.2f);
        if (phase_ == Phase::Vacuuming) FollowPointer(*Vacume, input.mousePosition());
        if (phase_ == Phase::MachineInPlay) FollowPointer(*CleaningMachine, input.mousePosition());
    }
}

void MatressCleaningScript::Pressed() {
    holding_ = true;
    // The idle sound stops at once, while the working sounds wait for the 0.2 s tilt to finish.
    VacOff->Stop();
    // A quick tap must not leave the handle tilted or the sounds started after the release.
    tween::Kill(*CleanerHandle);
    tween::LocalRotate(CleanerHandle->transform(), kHandleTilt, 0.2f)
        .SetEase(Ease::Linear)
        .OnComplete(*this, [this] {
            DustVacSfx->Play();
            DustPartciles->Play();
            VacOn->Play();
        });
}

void MatressCleaningScript::Released() {
    holding_ = false;
    VacOn->Stop();
    DustVacSfx->Stop();
    tween::Kill(*CleanerHandle);
    // The idle sound returns only when the handle is upright again; a new press within that 0.1 s
    // kills this tween first.
    tween::LocalRotate(CleanerHandle->transform(), Vec3(0), 0.1f)
        .SetEase(Ease::Linear)
        .OnComplete(*this, [this] { VacOff->Play(); });
    DustPartciles->Stop();
    VibrationManager::Instance().StopContinueVibration();
}

void MatressCleaningScript::DirtCountManager() {
    // The level's own phase decides, not the count alone: a piece still in flight when the
    // machine comes would push a marker past the value a test waits for.
    if (phase_ == Phase::Vacuuming && frame::Reached(VSS->hitObj, kPieces, piecesReached_))
        VacuumDone();
    // Without hasCounted, the 0 a counter reads before its first count would pass as a clean
    // surface. The test is made in double, where a float ratio of 0.001 widens to slightly more
    // than the limit and does not pass yet.
    if (phase_ == Phase::MachineInPlay && PlaneDirtCC->hasCounted() &&
        static_cast<double>(PlaneDirtCC->alphaRatio()) < kCleanBelow)
        SurfaceClean();
}

void MatressCleaningScript::VacuumDone() {
    // Leaving Vacuuming first keeps the piece test from running again while the camera travels.
    phase_ = Phase::MachineOnItsWay;
    VSS->hitObj = kMachineOnItsWay;
    frame::TaskStep(*fill, incFactor);
    TextVfx->Play();
    ConfetiVfx->Play();
    if (auto* cheer = TextVfx->object().GetComponent<AudioSource>()) cheer->Play();
    // The finger may still be down, and its release would play VacOff; at volume 0 that is not
    // heard. TakeDelaySound brings VacOff back.
    DustVacSfx->SetVolume(0);
    VacOff->SetVolume(0);
    // The nozzle is the vacuum's child: hiding the vacuum stops its trigger too.
    Vacume->SetActive(false);
    frame::CameraStep(*this, {.localPosition = kEndView}, [this] { MachineArrived(); });
}

void MatressCleaningScript::MachineArrived() {
    ConfetiVfx->Stop();
    PreEndSfx->Play();
    // Runs by its registered name 1 s after the machine arrives, so PreEndSfx starts without the
    // machine's sounds over it.
    engine().Invoke(*this, "TakeDelaySound", 1);
    CleaningMachine->SetActive(true);
    VSS->hitObj = kMachineInPlay;
    // From here the pointer moves the machine and the surface test is live.
    phase_ = Phase::MachineInPlay;
}

void MatressCleaningScript::TakeDelaySound() {
    VacOn->SetVolume(0.2f);
    VacOff->SetVolume(0.3f);
    // Down from the 1.5 set in Start, so the same clip sounds lower for the machine than for the
    // vacuum.
    VacOff->SetPitch(0.8f);
}

void MatressCleaningScript::SurfaceClean() {
    // Set before the camera step so that the surface test, which stays true from now on, cannot
    // start this ending again.
    phase_ = Phase::SurfaceDone;
    VSS->hitObj = kSurfaceDone;
    VacOn->SetVolume(0);
    frame::RemoveCameraConstraint(0);
    frame::CameraStep(*this, {.localPosition = kEndView}, [this] {
        // VacOff is muted only once the camera has arrived, so a release during the move can still
        // be heard. The machine shrinks to nothing before SwapPillows deactivates it.
        VacOff->SetVolume(0);
        tween::Scale(CleaningMachine->transform(), Vec3(0), 0.1f)
            .SetEase(Ease::Linear)
            .OnComplete(*this, [this] { SwapPillows(); });
    });
}

void MatressCleaningScript::SwapPillows() {
    PilowLast->SetActive(true);
    PilowBefore->SetActive(false);
    reveal.Woosh->Play();
    CleaningMachine->SetActive(false);
    // Besides guarding the sequence, the flag set here stops the held-pointer vibration in Update.
    if (frame::Once(SceneEndingBool)) engine().StartSequence(*this, SceneComplete());
}

// The end effect plays after 1 s, the reveal starts at 3 s and the hand-off comes at 5 s. The
// second task step is made before the first wait, so the progress moves as soon as the pillows are
// swapped.
Sequence MatressCleaningScript::SceneComplete() {
    frame::TaskStep(*fill, incFactor);
    co_await Wait(1);
    frame::PlayEndEffect(EndPs, EndShine);
    co_await Wait(2);
    BeforeAfterFun();
    reveal.HalfDirtyMesh->SetActive(true);
    co_await Wait(2);
    frame::HandOff();
}

void MatressCleaningScript::BeforeAfterFun() {
    frame::BeforeAfter(*this,
                       {.scene = reveal, .revealPosition = kRevealPosition, .endView = kEndView});
}

void RegisterMatressCleaningScriptTypes(TypeRegistry& registry) {
    registry.Add(MatressCleaningScript::Type());
}

}  // namespace sudsy
