/*
 * Runs the phone level as a chain of steps, each started by the end of the one before. Start
 * brings the toothpick in and enters SetRound, which works through the dirt blobs with Stages and
 * then leads to MoveToNextTask. From there two drag handles call back into CleaningTask and
 * USBTask. FixedUpdate meanwhile watches the held button, the dust count and the plug through
 * isPressed, isPaint and usb; each flag is lowered as its test passes, so the test does not fire
 * again during the tweens that follow.
 */
#include "levels/appliance/MobileCleaningScript.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>

#include "ads/vibration_manager.h"
#include "levels/appliance/OnMouseClick.h"
#include "levels/vehicle/PathFollower.h"
#include "platform/audio/audio_source.h"
#include "platform/core/log.h"
#include "platform/input/input.h"
#include "platform/paint/components/paint_components.h"
#include "platform/path/path_track.h"
#include "platform/physics/physics.h"
#include "platform/render/animator.h"
#include "platform/render/particles.h"
#include "platform/render/renderer.h"
#include "platform/touch/touch.h"
#include "platform/ui/ui.h"
#include "tools/clamps.h"

namespace sudsy {

namespace {

using T = MobileCleaningScript;

constexpr float kViewSeconds = 1;
constexpr float kIntroDelay = 1;
constexpr float kSpinSeconds = 0.5f;
constexpr int kSpinTurns = 2;
constexpr float kToothpickOutX = 10;
constexpr float kBlobOutX = -10;
constexpr float kProtectorAwayZ = 20;
constexpr float kSpongeAwayX = -20;
constexpr float kPlugHomeZ = -8.66f;
constexpr float kPlugSeconds = 0.25f;
constexpr float kEndViewDelay = 0.5f;
constexpr float kScreenFadeSeconds = 0.25f;
constexpr float kConfettiSeconds = 3;
constexpr float kRevealSeconds = 4;
constexpr int kMovesPerVibration = 3;

// Written into a kept buffer (as a stream writes a float: six significant digits), so that the
// line costs no allocation.
std::string_view Labelled(float value, const char* label) {
    // Each call overwrites this one buffer, so the returned view has to be used before the next
    // call.
    static char line[64];
    const int n = std::snprintf(line, sizeof line, "%g %s", static_cast<double>(value), label);
    // snprintf returns the length it wanted, or a negative number on failure; the clamp turns 80
    // into 63, the characters really stored, and -1 into an empty view.
    return {line, static_cast<size_t>(std::clamp(n, 0, static_cast<int>(sizeof line) - 1))};
}

void PlayWithSound(ParticleSystem& fx, const std::string& field) {
    fx.Play();
    frame::Require<AudioSource>(fx.object(), field).Play();
}

// The drag and the clamp that move a tool; the level switches them on and off together.
void SetDraggable(Object& tool, const std::string& field, bool on) {
    frame::Require<DragTranslate>(tool, field).SetEnabled(on);
    frame::Require<LocalPosClamp>(tool, field).SetEnabled(on);
}

// Used before a finished tool is tweened, so that drag and clamp no longer act on the position the
// tween sets.
void RemoveDrag(Engine& engine, Object& tool, const std::string& field) {
    engine.Destroy(&frame::Require<DragTranslate>(tool, field));
    engine.Destroy(&frame::Require<LocalPosClamp>(tool, field));
}

}  // namespace

const TypeInfo& MobileCleaningScript::Type() {
    static const TypeInfo t = Fields<T>("MobileCleaningScript")
                                  .Op(SUDSY_NAME(SetRound))
                                  .Op(SUDSY_NAME(MainButtonPressed))
                                  .Op(SUDSY_NAME(MainButtonReleased))
                                  .Op(SUDSY_NAME(MoveToNextTask))
                                  .Op(SUDSY_NAME(CleaningTask))
                                  .Op(SUDSY_NAME(USBTask))
                                  .Op(SUDSY_NAME(SceneComplete))
                                  .Op(SUDSY_NAME(BeforeAfterFun))
                                  .Build();
    return t;
}

// The screen's own material is made with the scene, not in its first frame.
void MobileCleaningScript::Awake() {
    screenMat = frame::Require<Renderer>(*screenOn, "screenOn").material();
}

void MobileCleaningScript::Start() {
    noOfTask = 5;
    moveCounter = 0;
    incFactor = 0.2f;
    // Awake stopped at a missing screen: this says so again and stops the level's start.
    if (!screenMat) screenMat = frame::Require<Renderer>(*screenOn, "screenOn").material();
    screenMat->color.a = 0;
    usb = false;
    isPaint = false;
    protectorStartPos = Protector->transform().localPosition();
    isPressed = false;
    counter = 0;

    Transform& pick = Toothpick->transform();
    // Both tweens wait 1 s; the slide takes 1 s and the spin two turns of 0.5 s, so both end at
    // about 2 s and the first round starts with the toothpick in place.
    tween::LocalMoveX(pick, 0, kViewSeconds).SetDelay(kIntroDelay);
    Transform& stick = frame::RequireChild(*Toothpick, 0, "Toothpick").transform();
    tween::LocalRotate(stick, {0, 360, 0}, kSpinSeconds, RotateMode::FullTurn)
        .SetLoops(kSpinTurns, LoopType::Incremental)
        .SetDelay(kIntroDelay)
        .OnComplete(*this, [this] { SetRound(); });
}

int MobileCleaningScript::stageCount() const {
    const int blobs = DirtParent ? DirtParent->transform().childCount() : 0;
    // The smaller count keeps counter valid for both lists: 4 views and 3 blobs give 3 stages.
    // With no DirtParent there are 0, and SetRound goes straight to the toothpick's exit.
    return std::min(static_cast<int>(views.size()), blobs);
}

Object& MobileCleaningScript::Blob() const {
    return frame::RequireChild(*DirtParent, counter, "DirtParent");
}

void MobileCleaningScript::ViewMove(Object& view, std::function<void()> onArrive, float delay) {
    // The view's world pose becomes the camera's local pose, so the two agree only while the
    // camera's parent adds no transform of its own.
    frame::CameraStep(*this,
                      {.localPosition = view.transform().position(),
                       .localEulerAngles = view.transform().eulerAngles(),
                       .duration = kViewSeconds,
                       .delay = delay,
                       .ease = kDefaultEase},
                      std::move(onArrive));
}

void MobileCleaningScript::SetRound() {
    if (counter < stageCount()) {
        Object& blob = Blob();
        currentBlend = &frame::Require<SkinnedMeshRenderer>(blob, "DirtParent");
        Object& view = frame::RequireItem(views, counter, "views");
        // The blob is a scene object, so the captured reference outlives this call. The button
        // shows only after path and speed are set, so a press on it finds the follower ready.
        ViewMove(view, [this, &blob] {
            Object& path = frame::RequireChild(blob, 0, "DirtParent");
            currentPath = &frame::Require<PathTrack>(path, "DirtParent");
            pf->SetPath(currentPath);
            pf->speed = 0;
            mainButton->SetActive(true);
        });
        return;
    }
    // All dirt stages together count as one task: the bar gets its first 0.2 here, and five such
    // steps fill it.
    tween::LocalMoveX(Toothpick->transform(), kToothpickOutX, kViewSeconds)
        .OnComplete(*this, [this] {
            frame::TaskStep(*fill, incFactor);
            MoveToNextTask();
        });
}

void MobileCleaningScript::MainButtonPressed() {
    isPressed = true;
    const float blobSpeed = frame::Require<Speed>(Blob(), "DirtParent").speed;
    pf->speed = blobSpeed;
    Log(Labelled(pf->speed, "follower speed"));
    Log(Labelled(blobSpeed, "blob speed"));
}

void MobileCleaningScript::MainButtonReleased() {
    isPressed = false;
    pf->speed = 0;
}

void MobileCleaningScript::FixedUpdate() {
    Stages();
    Screen();
    Plug();
}

void MobileCleaningScript::Stages() {
    if (!isPressed || currentBlend == nullptr) return;
    const float weight = currentBlend->GetBlendShapeWeight(0);
    if (weight < kBlobGone) {
        VibrationManager::Instance().SoftVibration();
        // One unit per held step: a blob starting at 0 needs 100 steps, and the step after that
        // finds 100 and ends the stage.
        currentBlend->SetBlendShapeWeight(0, weight + 1);
        return;
    }
    // Cleared first, since the exit tween lasts 1 s and further steps would otherwise start it
    // again and advance counter more than once.
    isPressed = false;
    mainButton->SetActive(false);
    pf->SetPath({});
    tween::LocalMoveX(currentBlend->transform(), kBlobOutX, kViewSeconds).OnComplete(*this, [this] {
        ++counter;
        SetRound();
    });
}

void MobileCleaningScript::Screen() {
    if (!isPaint) return;
    // A counter reads 0 until its first count, which is no clean screen.
    if (p->hasCounted() && p->alphaCount() < kScreenDustBelow) {
        frame::TaskStep(*fill, incFactor);
        Object& bubbles = frame::RequireChild(*Sponge, 1, "Sponge");
        frame::Require<ParticleSystem>(bubbles, "Sponge").Stop();
        PlayWithSound(*shineFx, "shineFx");
        isPaint = false;
        ScreenDust->SetActive(false);
        Paint->SetActive(false);
        RemoveDrag(engine(), *Sponge, "Sponge");
        tween::LocalMoveX(Sponge->transform(), kSpongeAwayX, kViewSeconds)
            .OnComplete(*this, [this] {
                tween::LocalMove(Protector->transform(), protectorStartPos, kViewSeconds)
                    .OnComplete(*this, [this] {
                        ViewMove(*view6, [this] { ProtectorDrag2->SetActive(true); });
                    });
            });
    }
    // The touch of the step the test ran in, whether it passed or not.
    const Input& input = Input::Current();
    // Past this check with no touch, a button edge is set and one of the first two branches runs,
    // so GetTouch(0) is reached only when a touch exists.
    if (input.touchCount() == 0 && !input.GetMouseButtonDown(0) && !input.GetMouseButtonUp(0))
        return;
    ParticleSystem& bubbles =
        frame::Require<ParticleSystem>(frame::RequireChild(*Sponge, 1, "Sponge"), "Sponge");
    // The press and release edges are latched for the step; a frame's touch phase is not.
    if (input.GetMouseButtonDown(0)) {
        bubbles.Play();
    } else if (input.GetMouseButtonUp(0)) {
        bubbles.Stop();
    } else if (input.GetTouch(0).phase == TouchPhase::Moved) {
        if (++moveCounter % kMovesPerVibration == 0) VibrationManager::Instance().SoftVibration();
    }
}

void MobileCleaningScript::Plug() {
    // World z is tested here, while the closing tween sets local z; at -9.2 the plug still waits,
    // at -9.0 it is in.
    if (!usb || USB->transform().position().z <= kPlugInZ) return;
    VibrationManager::Instance().SoftVibration();
    frame::TaskStep(*fill, incFactor);
    usb = false;
    PlayWithSound(*electricFx, "electricFx");
    RemoveDrag(engine(), *USB, "USB");
    tween::LocalMoveZ(USB->transform(), kPlugHomeZ, kPlugSeconds).SetDelay(kEndViewDelay);
    // Plug and camera both start after 0.5 s; the plug is home at 0.75 s and the camera arrives at
    // 1.5 s, which starts the ending.
    ViewMove(
        *view6, [this] { engine().StartSequence(*this, SceneComplete()); }, kEndViewDelay);
}

void MobileCleaningScript::MoveToNextTask() {
    ViewMove(*view5, [this] {
        ProtectorDrag->SetActive(true);
        // The handle must have a parent, but the animator on it is optional; OnMouseClick removes
        // it at the first press.
        if (auto* animator = ProtectorDrag->transform().parent()->object().GetComponent<Animator>())
            animator->SetEnabled(true);
    });
}

// Three 1 s tweens run in turn: protector out, sponge in, camera to view6. The sponge's controls,
// the brush and isPaint come on only after the last, so the dust test does not start while things
// still move.
void MobileCleaningScript::CleaningTask() {
    frame::TaskStep(*fill, incFactor);
    tween::LocalMoveZ(Protector->transform(), kProtectorAwayZ, kViewSeconds)
        .OnComplete(*this, [this] {
            tween::LocalJump(Sponge->transform(), {0, 0, 0}, 1, 1, kViewSeconds)
                .OnComplete(*this, [this] {
                    ViewMove(*view6, [this] {
                        frame::Require<Collider>(*ScreenDust, "ScreenDust").SetEnabled(true);
                        frame::Require<RotationControl>(*Sponge, "Sponge").SetEnabled(true);
                        SetDraggable(*Sponge, "Sponge", true);
                        frame::Require<SphereBrush>(*Paint, "Paint").SetEnabled(true);
                        isPaint = true;
                    });
                });
        });
}

void MobileCleaningScript::USBTask() {
    frame::TaskStep(*fill, incFactor);
    ViewMove(*view7, [this] {
        usb = true;
        SetDraggable(*USB, "USB", true);
    });
}

// Runs as a sequence: the reveal comes at 3 s and the hand-off at 7 s, as the two waits add up;
// the screen's fade plays alongside the confetti.
Sequence MobileCleaningScript::SceneComplete() {
    screenOn->SetActive(true);
    tween::MaterialFade(screenMat, 1, kScreenFadeSeconds);
    Confetti->SetActive(true);
    co_await Wait(kConfettiSeconds);
    BeforeAfterFun();
    co_await Wait(kRevealSeconds);
    frame::HandOff();
}

void MobileCleaningScript::BeforeAfterFun() {
    frame::BeforeAfter(
        *this,
        {.scene = reveal, .revealPosition = {0, 0, 0}, .endView = view6->transform().position()});
}

// ---------------------------------------------------------------------------------------------

void RegisterMobileCleaningScriptTypes(TypeRegistry& registry) {
    registry.Add(MobileCleaningScript::Type());
    // The handle's type is added here, as OnMouseClick declares no registration function of its
    // own.
    registry.Add(OnMouseClick::Type());
}

}  // namespace sudsy
