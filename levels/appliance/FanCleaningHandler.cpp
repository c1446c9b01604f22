/*
 * Runs the fan level as three tasks in a fixed order: the air blower, the cotton bud on the cover,
 * and the switch. FixedUpdate polls them, and isAir, isPaint and isSwitch let at most one be live.
 * Finishing a task clears its flag and starts a chain of tweens, whose last callback opens the
 * next task or, after the switch, the ending. Task1Complete closes the air task when it is
 * invoked; the other two are detected by polling.
 */
#include "levels/appliance/FanCleaningHandler.h"

#include "flow/level_complete.h"
#include "levels/appliance/ParticleCollisionScript.h"
#include "platform/audio/audio_source.h"
#include "platform/constraint/constraint.h"
#include "platform/input/input.h"
#include "platform/paint/components/paint_components.h"
#include "platform/physics/physics.h"
#include "platform/render/particles.h"
#include "platform/touch/touch.h"
#include "platform/tween/tween.h"
#include "platform/ui/ui.h"
#include "tools/clamps.h"

namespace sudsy {

namespace {

using T = FanCleaningHandler;

constexpr float kCameraBackSeconds = 0.5f;
constexpr float kBlowerAwayX = 50;
constexpr float kBlowerAwaySeconds = 2;
constexpr float kToCloseViewSeconds = 1;
constexpr float kBudInX = 0.017f;
constexpr float kBudInSeconds = 1;
constexpr float kBudAwayX = 20;
constexpr float kBudAwaySeconds = 1;
constexpr float kCloseViewBackSeconds = 0.5f;
constexpr float kSnapSeconds = 0.25f;
constexpr float kToStartSeconds = 1;
constexpr Vec3 kSpin{0, 0, 50};
constexpr Vec3 kRevealPosition{0, 0, 0};

// A press that starts on a button is the button's, not the tool's.
bool PressedOnScene() {
    return Input::Current().GetMouseButtonDown(0) &&
           !EventSystem::Current().IsPointerOverGameObject();
}

}  // namespace

const TypeInfo& FanCleaningHandler::Type() {
    static const TypeInfo t = Fields<T>("FanCleaningHandler")
                                  .Op(SUDSY_NAME(Task1Complete))
                                  .Op(SUDSY_NAME(SceneComplete))
                                  .Op(SUDSY_NAME(BeforeAfterFun))
                                  .Build();
    return t;
}

void FanCleaningHandler::Start() {
    noOfTask = 3;
    // One third per task, so three task steps make a full bar.
    incFactor = 0.33333334f;
    // The poses are recorded before anything moves, because later tweens return to them.
    const Transform& cam = frame::MainCameraObject().transform();
    camStartPos = cam.position();
    camStartRot = cam.eulerAngles();
    view1StartPos = View1->transform().position();
    view1StartRot = View1->transform().eulerAngles();
    isAir = true;
    isPaint = false;
    isSwitch = false;
    isFirst = false;
}

void FanCleaningHandler::FixedUpdate() {
    // An open gallery holds back input, tests and spin, but tweens already running are not stopped
    // here.
    if (GalleryOpen()) return;
    AirInput();
    CoverTest();
    SwitchTest();
    // The velocity is set again in each step rather than added, so the spin stays steady.
    if (canRot) fan->SetAngularVelocity(kSpin);
}

// A missing effect counts as not playing.
bool FanCleaningHandler::airPlaying() const {
    return airFx && airFx->isPlaying();
}

void FanCleaningHandler::AirInput() {
    if (!isAir) return;
    // Presses and releases are latched for the physics steps: each is seen in exactly one step
    // whatever the frame rate, which a touch's per-frame phases are not.
    const Input& input = Input::Current();
    if (PressedOnScene()) {
        airFx->Play();
        frame::Require<AudioSource>(airFx->object(), "airFx").Play();
    } else if (input.GetMouseButtonUp(0)) {
        // Only the press is checked against the buttons; a release counts anywhere, so the air
        // also stops when the finger ends on one.
        airFx->Stop();
        frame::Require<AudioSource>(airFx->object(), "airFx").Stop();
    }
}

void FanCleaningHandler::CoverTest() {
    if (!isPaint) return;
    // One press after the task opens is enough: isFirst stays true, so the finger may be up when
    // the count finally passes.
    if (PressedOnScene()) isFirst = true;
    const CoverageCounterComponent& counter = *p;
    // Not counted yet reads 0, which would pass at once.
    if (!isFirst || !counter.hasCounted() || counter.alphaCount() >= kCoverCleanBelow) return;
    frame::TaskStep(*fill, incFactor);
    isPaint = false;
    // Drag and clamp go before the tween, since a clamp on the bud would work against its way out
    // to x = 20.
    DestroyLeanClamp(*CottonBud);
    Cover->SetActive(false);
    tween::LocalMoveX(CottonBud->transform(), kBudAwayX, kBudAwaySeconds);
    if (auto* constraint = View1->GetComponent<PositionConstraint>()) engine().Destroy(constraint);
    // The view is back after 0.5 s while the bud needs 1 s to leave, so the switch is usable
    // before the bud is gone.
    tween::LocalMove(View1->transform(), view1StartPos, kCloseViewBackSeconds);
    tween::LocalRotate(View1->transform(), view1StartRot, kCloseViewBackSeconds)
        .OnComplete(*this, [this] {
            EnableLeanClamp(*Switch);
            isSwitch = true;
        });
}

void FanCleaningHandler::SwitchTest() {
    if (!isSwitch) return;
    const float minX = frame::Require<LocalPosClamp>(Switch, "Switch").minX;
    // The switch counts as thrown just short of its stop: with a minX of 2 and a margin of 0.1, an
    // x below 2.1 passes and the snap covers the rest.
    if (Switch->transform().localPosition().x >= minX + kSwitchMargin) return;
    // Cleared at once, or the physics steps during the 0.25 s snap would count the task again.
    isSwitch = false;
    frame::TaskStep(*fill, incFactor);
    tween::LocalMoveX(Switch->transform(), minX, kSnapSeconds).OnComplete(*this, [this] {
        SwitchSnapped();
    });
}

void FanCleaningHandler::SwitchSnapped() {
    DestroyLeanClamp(*Switch);
    // View1 is the active camera by now, so it is the one that flies to the main camera's starting
    // pose.
    tween::LocalMove(View1->transform(), camStartPos, kToStartSeconds);
    tween::LocalRotate(View1->transform(), camStartRot, kToStartSeconds).OnComplete(*this, [this] {
        if (sceneComplete_.Fire()) engine().StartSequence(*this, SceneComplete());
    });
}

// From here to the cover task takes 4.5 s: 0.5 for the camera, 2 for the blower to leave, 1 to the
// close view and 1 for the bud to come in.
void FanCleaningHandler::Task1Complete() {
    // The latch lets only the first report through; a second would add to the bar and start the
    // chain again.
    if (!task1Done_.Fire()) return;
    frame::TaskStep(*fill, incFactor);
    // With isAir off, AirInput no longer sees the release, so effect and sound are stopped here
    // even if the finger is still down.
    isAir = false;
    airFx->Stop();
    frame::Require<AudioSource>(airFx->object(), "airFx").Stop();
    DestroyLeanClamp(*Blower);
    Object& cam = frame::MainCameraObject();
    // A camera without a constraint just moves; the chain must start either way.
    if (auto* constraint = cam.GetComponent<PositionConstraint>()) engine().Destroy(constraint);
    tween::LocalMove(cam.transform(), camStartPos, kCameraBackSeconds);
    tween::LocalRotate(cam.transform(), camStartRot, kCameraBackSeconds).OnComplete(*this, [this] {
        tween::LocalMoveX(Blower->transform(), kBlowerAwayX, kBlowerAwaySeconds)
            .OnComplete(*this, [this] { ToCloseView(); });
    });
}

void FanCleaningHandler::ToCloseView() {
    Transform& cam = _Camera->transform();
    const Transform& view = View1->transform();
    tween::LocalMove(cam, view.position(), kToCloseViewSeconds);
    // Both tweens last equally long, so the end of the rotation stands for both.
    tween::LocalRotate(cam, view.eulerAngles(), kToCloseViewSeconds).OnComplete(*this, [this] {
        ArriveAtCloseView();
    });
}

void FanCleaningHandler::ArriveAtCloseView() {
    // The main camera already stands in View1's pose, so changing from one to the other shows no
    // jump.
    _Camera->SetActive(false);
    View1->SetActive(true);
    if (auto* constraint = View1->GetComponent<PositionConstraint>()) constraint->SetEnabled(true);
    tween::LocalMoveX(CottonBud->transform(), kBudInX, kBudInSeconds).OnComplete(*this, [this] {
        EnableLeanClamp(*CottonBud);
        // Painting opens together with the test, once the bud is in place, so its entrance wipes
        // nothing.
        frame::Require<PaintableLayer>(Cover, "Cover").SetPaintEnabled(true);
        isPaint = true;
    });
}

// The two work as a pair: the drag moves the object and the clamp keeps it in range.
void FanCleaningHandler::EnableLeanClamp(Object& obj) {
    frame::Require<DragTranslate>(obj, obj.name).SetEnabled(true);
    frame::Require<LocalPosClamp>(obj, obj.name).SetEnabled(true);
}

// The components are removed, not disabled, so an object passed here cannot be enabled again.
void FanCleaningHandler::DestroyLeanClamp(Object& obj) {
    engine().Destroy(&frame::Require<DragTranslate>(obj, obj.name));
    engine().Destroy(&frame::Require<LocalPosClamp>(obj, obj.name));
}

// The reveal starts after 1 s and stays for 3 s before the level hands off.
Sequence FanCleaningHandler::SceneComplete() {
    co_await Wait(1);
    BeforeAfterFun();
    co_await Wait(3);
    frame::HandOff();
}

// View1 is passed as the camera because _Camera was switched off on arrival at the close view.
void FanCleaningHandler::BeforeAfterFun() {
    // The camera already faces the start pose's way; the step only brings it back to its place.
    frame::BeforeAfter(*this, {.scene = reveal,
                               .revealPosition = kRevealPosition,
                               .endView = camStartPos,
                               .camera = &*View1});
}

// ---------------------------------------------------------------------------------------------

void RegisterFanCleaningHandlerTypes(TypeRegistry& registry) {
    registry.Add(FanCleaningHandler::Type());
    registry.Add(ParticleCollisionScript::Type());
}

}  // namespace sudsy
