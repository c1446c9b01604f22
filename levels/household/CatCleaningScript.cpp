/*
 * Runs a cleaning task from two inputs, the coverage ratio and the pointer. Outside the gallery,
 * each Update tests the ratio first and then turns press, hold and release into nozzle movement,
 * brush, zoom, sound and vibration. RotCount keeps the two turns in order, and
 * SceneCompleteController starts the ending once and stops further holding. The ending goes from
 * SceneComplete through the camera callback and the last turn's callback to the reveal, while a
 * wait in the sequence times the hand-off.
 */
#include "levels/household/CatCleaningScript.h"

#include <algorithm>
#include <string>

#include "ads/vibration_manager.h"
#include "flow/level_complete.h"
#include "platform/audio/audio_source.h"
#include "platform/core/log.h"
#include "platform/deform/deform.h"
#include "platform/input/input.h"
#include "platform/paint/components/paint_components.h"
#include "platform/physics/physics.h"
#include "platform/render/camera.h"
#include "platform/render/particles.h"
#include "platform/render/renderer.h"
#include "platform/ui/ui.h"
#include "tools/tool_util.h"

namespace sudsy {

namespace {

using T = CatCleaningScript;

constexpr const char* kCatName = "DirtyCat";
constexpr Vec3 kFirstTurn{0, 275, 0};
constexpr Vec3 kSecondTurn{0, 380, 0};
constexpr Vec3 kFacePlayer{0, 140, 0};
constexpr Vec3 kEndView{0, 12.68f, -27.959f};
constexpr Vec3 kRevealPosition{0.07f, 3.18f, -1.09f};
constexpr float kTurnSeconds = 1;
constexpr float kZoomSeconds = 1;
constexpr float kConstraintGoneAfter = 0.1f;
constexpr float kHandOffAfter = 8;
constexpr int kHeldFramesPerVibration = 5;

// A cat without the component is left as it is, so the caller need not check.
void SwitchOffDeformation(Object& cat) {
    if (auto* deformation = cat.GetComponent<MeshDeformation>()) deformation->SetEnabled(false);
}

}  // namespace

const TypeInfo& CatCleaningScript::Type() {
    static const TypeInfo t = Fields<T>("CatCleaningScript")
                                  .Op(SUDSY_NAME(PaintEnablerFun))
                                  .Op(SUDSY_NAME(paintValChecker))
                                  .Op(SUDSY_NAME(SceneComplete))
                                  .Op(SUDSY_NAME(BeforeAfterFun))
                                  .Build();
    return t;
}

void CatCleaningScript::Start() {
    paintController = false;
    frame::SchedulePaintEnabler(*this, "PaintEnablerFun");
    CatCC = engine().FindObjectOfType<CoverageCounterComponent>();
    CatCC.SetFieldName("CatCC (the scene's first coverage counter)");
    if (!CatCC) Log("CatCleaningScript: no coverage counter in the scene");
    RotCount = 1;
    SceneCompleteController = false;
    HitBetweenPaint->SetActive(false);
    incFactor = frame::IncFactor(noOfTask);
}

void CatCleaningScript::PaintEnablerFun() {
    paintController = true;
}

void CatCleaningScript::Update() {
    if (GalleryOpen()) return;
    // This runs before the pointer handling, so the frame that finishes the cat already skips
    // Hold.
    paintValChecker();
    const Input& input = Input::Current();
    // A press on a button is the button's, not the nozzle's.
    if (input.GetMouseButtonDown(0) && !EventSystem::Current().IsPointerOverGameObject()) Press();
    // Testing holding_ as well as the button keeps a press that began on the UI from moving the
    // nozzle when it slides off.
    if (holding_ && input.GetMouseButton(0) && !SceneCompleteController) Hold();
    if (input.GetMouseButtonUp(0) && holding_) Release();
}

void CatCleaningScript::paintValChecker() {
    if (!CatCC) return;
    const float ratio = CatCC->alphaRatio();
    Log(std::to_string(ratio));
    // A counter reads 0 until its first count, which is no clean cat.
    if (!CatCC->hasCounted() || !paintController) return;
    // The ratio falls as dust comes off. These are separate tests, not an else chain: a drop from
    // 0.82 to 0.65 within one frame moves RotCount from 1 to 2 to 3 in this call, and the second
    // turn replaces the first.
    if (ratio < kFirstTurnBelow && RotCount == 1) {
        RotCount = 2;
        Turn(kFirstTurn, RotateMode::Shortest);
    }
    if (ratio < kSecondTurnBelow && RotCount == 2) {
        RotCount = 3;
        // 380 degrees is the same heading as 20, so from 275 the shortest way is another 105
        // degrees onward.
        Turn(kSecondTurn, RotateMode::Shortest);
    }
    if (ratio < kCleanBelow) {
        // Only the renderer goes off. The clean cat is a child of this object, so deactivating the
        // object would hide it too.
        if (auto* renderer = DirtyCat->GetComponent<Renderer>()) renderer->SetEnabled(false);
        if (frame::Once(SceneCompleteController)) {
            frame::TaskStep(*fill, incFactor);
            engine().StartSequence(*this, SceneComplete());
        }
    }
}

void CatCleaningScript::Turn(Vec3 euler, RotateMode mode) {
    // The later turn carries on from wherever the earlier one got to.
    turn_.Kill();
    turn_ =
        tween::LocalRotate(DirtyCat->transform(), euler, kTurnSeconds, mode).SetEase(Ease::Linear);
}

void CatCleaningScript::Press() {
    holding_ = true;
    VacONSfx->Play();
}

void CatCleaningScript::Hold() {
    // Every fifth held frame vibrates. Release does not reset the count, so short holds add up
    // towards the next one.
    if (++vibrationCount % kHeldFramesPerVibration == 0)
        VibrationManager::Instance().ContinueVibaration(0.2f, 0.2f, 0.2f);
    FollowPointer();
    HitBetweenPaint->SetActive(true);
    Zoom(kZoomedIn);
    const Input& input = Input::Current();
    if (input.GetAxis("Mouse X") != 0 && input.GetAxis("Mouse Y") != 0) dustVfx->Play();
}

void CatCleaningScript::FollowPointer() {
    const std::optional<RaycastHit> hit = Physics::Raycast(
        tool_util::MainCamera().ScreenPointToRay(Input::Current().mousePosition()));
    // When the ray misses, or hits something other than the cat, the nozzle stays where it was.
    if (!hit || hit->object == nullptr || hit->object->name != kCatName) return;
    Transform& nozzle = transform();
    nozzle.SetRotation(FromToRotation({0, 1, 0}, hit->normal));
    // The nozzle is a root object: its local position is its world position.
    const float share = std::clamp(RotSpeed * engine().time.deltaTime, 0.0f, 1.0f);
    const Vec3 from = nozzle.localPosition();
    // The tilt snaps to the surface but the position eases: at a RotSpeed of 10 and a 0.02 s frame
    // the nozzle covers 0.2 of the remaining distance. The clamp to 1 makes a frame longer than
    // 0.1 s land on the point and not beyond it.
    nozzle.SetLocalPosition(from + (hit->point - from) * share);
}

// Update calls this even after the end has begun, so a finger lifted during the ending still stops
// the sound, the dust and the vibration.
void CatCleaningScript::Release() {
    holding_ = false;
    // The brush under the nozzle would keep cleaning the spot it rests on.
    HitBetweenPaint->SetActive(false);
    VacONSfx->Stop();
    Zoom(kZoomedOut);
    dustVfx->Stop();
    VibrationManager::Instance().StopContinueVibration();
}

void CatCleaningScript::Zoom(float fieldOfView) {
    // Every held frame asks for the zoom in: one already heading there carries on, or, killed and
    // restarted each frame, it would never move. Any other zoom still running would fight it.
    if (zoom_.IsActive() && zoomTarget_ == fieldOfView) return;
    zoom_.Kill();
    // Kept for the exact comparison above, which needs no tolerance because the callers pass the
    // same two constants.
    zoomTarget_ = fieldOfView;
    zoom_ = tool_util::TweenFieldOfView(tool_util::MainCamera(), fieldOfView, kZoomSeconds);
}

Sequence CatCleaningScript::SceneComplete() {
    // Muted and not stopped, since the finger may still be down; Release does the stopping.
    VacONSfx->SetVolume(0);
    frame::RemoveCameraConstraint(kConstraintGoneAfter);
    SwitchOffDeformation(*DirtyCat);
    SwitchOffDeformation(*CleanCat);
    // The nozzle object carries this controller, so its first child is hidden and the object
    // itself stays active.
    if (transform().childCount() > 0) transform().GetChild(0)->object().SetActive(false);
    Zoom(kZoomedOut);
    frame::CameraStep(*this, {.localPosition = kEndView}, [this] {
        TextRandomVfx->Play();
        interfaceSfx->Play();
        Turn(kFacePlayer, RotateMode::FullTurn);
        // The callback must be set after Turn, which puts the new tween in turn_. No dust turn can
        // replace that tween later: a ratio low enough to end the level has already taken RotCount
        // to 3.
        turn_.OnComplete(*this, [this] {
            frame::PlayEndEffect(EndVfx, eNdShineSfx);
            BeforeAfterFun();
        });
    });
    // The wait starts along with the camera step, not after it, so these 8 s have to cover the
    // camera move, the 1 s turn and the reveal.
    co_await Wait(kHandOffAfter);
    frame::HandOff();
}

void CatCleaningScript::BeforeAfterFun() {
    frame::BeforeAfter(*this,
                       {.scene = reveal, .revealPosition = kRevealPosition, .endView = kEndView});
}

// ---------------------------------------------------------------------------------------------

void RegisterCatCleaningScriptTypes(TypeRegistry& registry) {
    registry.Add(CatCleaningScript::Type());
}

}  // namespace sudsy
