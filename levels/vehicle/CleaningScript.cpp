/*
 * Ties the pointer to a foam pipe and ends the level once little enough dirt is counted. Awake
 * shows one of two tracks by the saved PathSwapper value, and Start gives that same track to the
 * scene's PathFollower, which Press enables and Release disables. SceneCount is the shared phase:
 * 0 during play and 1 once EndTest has passed, after which presses and vibration no longer count.
 * EndTest also waits for EnablePaint to have run. SceneReload then plays the end and saves the
 * other path.
 */
#include "levels/vehicle/CleaningScript.h"

#include <string>

#include "ads/vibration_manager.h"
#include "flow/level_complete.h"
#include "levels/frame/frame.h"
#include "levels/vehicle/PathFollower.h"
#include "platform/audio/audio_source.h"
#include "platform/core/log.h"
#include "platform/input/input.h"
#include "platform/paint/components/paint_components.h"
#include "platform/path/path_track.h"
#include "platform/prefs/prefs.h"
#include "platform/render/camera.h"
#include "platform/render/particles.h"
#include "platform/tween/tween.h"
#include "platform/ui/ui.h"
#include "tools/tool_util.h"

namespace sudsy {

namespace {

using T = CleaningScript;

// The same key is spelled out in PathFollower.cpp, where PathSwapperValue reads it. The two must
// change together, or the saved choice is no longer the one read.
constexpr const char* kPathSwapper = "PathSwapper";
constexpr Vec3 kPipeRest{1.2f, 5.4f, 0.43f};
constexpr float kPipeParkSeconds = 0.5f;
constexpr float kWorkingFieldOfView = 60;
constexpr float kIdleFieldOfView = 65;
constexpr float kZoomSeconds = 0.25f;
constexpr float kEndFieldOfView = 70;
constexpr float kEndWidenSeconds = 1;
constexpr float kBeforeEndWait = 2;
// Counted from the start of the widening, so 1 s goes to that tween and about 5 s are left for the
// reveal.
constexpr float kBeforeHandOffWait = 6;
constexpr Vec3 kRevealPosition{-3.0700073f, 5.7700195f, 6.800002f};
constexpr float kRevealLabelSeconds = 0.5f;

Camera& CameraOn(Object& object) {
    return frame::Require<Camera>(object, "Cam");
}

}  // namespace

const TypeInfo& CleaningScript::Type() {
    static const TypeInfo t = Fields<T>("CleaningScript")
                                  .Op(SUDSY_NAME(EnablePaint))
                                  .Op(SUDSY_NAME(SceneReload))
                                  .Op(SUDSY_NAME(BeforeAfterFun))
                                  .Build();
    return t;
}

void CleaningScript::Awake() {
    PathChoice();
}

void CleaningScript::PathChoice() {
    const Prefs& prefs = Prefs::Current();
    Log(std::to_string(prefs.GetInt(kPathSwapper)));
    // A value no build writes reads as the straight path: one path is always shown.
    const bool circular = PathSwapperValue() == 1;
    pathTrackLinear->object().SetActive(!circular);
    pathTrackCircular->object().SetActive(circular);
}

void CleaningScript::Start() {
    auto* counter = engine().FindObjectOfType<CoverageCounterComponent>();
    if (counter == nullptr) throw MissingReference("MatCC (a CoverageCounter in the scene)");
    MatCC = counter;
    SpikesCC = counter;
    // The follower waits disabled for the first press, so disabled ones count here.
    PathFollower* follower = nullptr;
    for (const auto& o : engine().objects()) {
        // Only the component may be disabled: a follower on an object that is inactive, itself or
        // through a parent, is passed over and Start throws.
        if (!o->alive() || !o->activeInHierarchy()) continue;
        follower = o->FindComponent<PathFollower>([](const PathFollower&) { return true; });
        if (follower != nullptr) break;
    }
    if (follower == nullptr) throw MissingReference("PFScript (a PathFollower in the scene)");
    PFScript = follower;
    // The follower runs the path that is shown, whatever it was laid on in the scene.
    PFScript->SetPath(PathSwapperValue() == 1 ? pathTrackCircular : pathTrackLinear);
    // Until the first Press enables it, the follower leaves the pipe where the scene put it.
    PFScript->SetEnabled(false);
    ispaintEnable = false;
    frame::SchedulePaintEnabler(*this, "EnablePaint");
    SceneCount = 0;
    incFactor = frame::IncFactor(noOfTask);
}

void CleaningScript::EnablePaint() {
    ispaintEnable = true;
}

void CleaningScript::FixedUpdate() {
    // Counts every fixed step, held or not, so the first pulse does not wait a full ten steps: a
    // press at count 13 gets it at 20.
    ++VibrationCount;
    if (toolHeld_ && Input::Current().GetMouseButton(0) && SceneCount == 0 &&
        VibrationCount % kVibrationEverySteps == 0)
        VibrationManager::Instance().SoftVibration();
}

void CleaningScript::Update() {
    const Input& input = Input::Current();
    // Press first: a press and its release in one frame run both, in that order.
    if (input.GetMouseButtonDown(0) && SceneCount == 0 &&
        !EventSystem::Current().IsPointerOverGameObject())
        Press();
    // Also runs when the press was on the UI or the end has begun, which is why Release tests
    // SceneCount itself before zooming.
    if (input.GetMouseButtonUp(0)) Release();
    EndTest();
}

void CleaningScript::Press() {
    toolHeld_ = true;
    // The follower owns the pipe while held, not a parking move still under way.
    parking_.Kill();
    HitBw->SetActive(true);
    PFScript->SetEnabled(true);
    FoamVfx->Play();
    PaintObj->SetActive(true);
    cleanSfx->Play();
    bubblesSfx->Play();
    Zoom(kWorkingFieldOfView);
}

void CleaningScript::Release() {
    toolHeld_ = false;
    HitBw->SetActive(false);
    // Disabled before the parking move starts, since the follower's Update would write the pipe's
    // position each frame against the tween.
    PFScript->SetEnabled(false);
    FoamVfx->Stop();
    parking_ =
        tween::LocalMove(Pipe->transform(), kPipeRest, kPipeParkSeconds).SetEase(Ease::Linear);
    cleanSfx->Stop();
    bubblesSfx->Stop();
    // Once the end has begun, the field of view belongs to SceneReload.
    if (SceneCount == 0) Zoom(kIdleFieldOfView);
    VibrationManager::Instance().StopVibration();
}

void CleaningScript::Zoom(float fieldOfView) {
    // A zoom still running from the last press or release would fight this one.
    zoom_.Kill();
    zoom_ = tool_util::TweenFieldOfView(CameraOn(*Cam), fieldOfView, kZoomSeconds);
}

void CleaningScript::EndTest() {
    if (!ispaintEnable || SceneCount != 0) return;
    // Before the first count the ratio says nothing about the mat, and a low starting value could
    // end the level at once.
    if (!MatCC->hasCounted() || !SpikesCC->hasCounted()) return;
    // Both ratios must be under the mark: at exactly 0.38 play goes on, at 0.37 it ends.
    if (MatCC->alphaRatio() >= kDirtLeftBelow || SpikesCC->alphaRatio() >= kDirtLeftBelow) return;
    frame::TaskStep(*fill, incFactor);
    Pre_EndSfx->Play();
    // Muted, not stopped, as the player may still be holding the pointer; Release stops both
    // sounds when it goes up.
    bubblesSfx->SetVolume(0);
    cleanSfx->SetVolume(0);
    Pipe->SetActive(false);
    // Set before the sequence starts, so EndTest returns at its first line from the next frame on
    // and the end cannot start twice.
    SceneCount = 1;
    engine().StartSequence(*this, SceneReload());
}

Sequence CleaningScript::SceneReload() {
    co_await Wait(kBeforeEndWait);
    MatCC->object().SetActive(false);
    SpikesCC->object().SetActive(false);
    zoom_.Kill();
    // The tween is not awaited. The sequence goes straight on to save the path, and the shine and
    // reveal start from the completion callback 1 s later.
    tool_util::TweenFieldOfView(CameraOn(frame::MainCameraObject()), kEndFieldOfView,
                                kEndWidenSeconds)
        .OnComplete(*this, [this] {
            levelpanel->SetActive(false);
            EndShineSfx->Play();
            ShineVFx->Play();
            BeforeAfterFun();
        });
    // The next load shows the other path.
    Prefs::Current().SetInt(kPathSwapper, PathSwapperValue() == 1 ? 0 : 1);
    co_await Wait(kBeforeHandOffWait);
    frame::HandOff();
}

void CleaningScript::BeforeAfterFun() {
    // Uses the field-of-view kind of camera step, with the same value and duration as the widening
    // in SceneReload.
    frame::BeforeAfter(*this, {.scene = reveal,
                               .revealPosition = kRevealPosition,
                               .cameraStep = frame::BeforeAfterParams::CameraStepKind::FieldOfView,
                               .fieldOfView = kEndFieldOfView,
                               .fieldOfViewSeconds = kEndWidenSeconds,
                               .labelSeconds = kRevealLabelSeconds});
}

// ---------------------------------------------------------------------------------------------

void RegisterCleaningScriptTypes(TypeRegistry& registry) {
    registry.Add(CleaningScript::Type());
}

}  // namespace sudsy
