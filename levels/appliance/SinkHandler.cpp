/*
 * Runs the drain level as a chain in which the completion of one tween or camera step starts the
 * next. FixedUpdate feeds it: it polls the mound's coverage until MountController goes up, and
 * turns pointer presses, moves and releases into bottle tipping, vibration and taps. Once the
 * mound is soaked, control passes from PaintValChecking through ArriveAtTap, TapStep, DrainMound
 * and DrainDone to SceneComplete, and TapStep is where it waits for the player. MountController
 * and the two once flags keep a finished stage from being entered again.
 */
#include "levels/appliance/SinkHandler.h"

#include "ads/vibration_manager.h"
#include "flow/level_complete.h"
#include "platform/audio/audio_source.h"
#include "platform/constraint/constraint.h"
#include "platform/input/input.h"
#include "platform/paint/components/paint_components.h"
#include "platform/physics/physics.h"
#include "platform/render/camera.h"
#include "platform/render/particles.h"
#include "platform/tween/tween.h"
#include "platform/ui/ui.h"

namespace sudsy {

namespace {

using T = SinkHandler;

constexpr float kTipSeconds = 0.1f;
// Each tipped pose differs from its upright pose in z alone, 170 or 140 against 0, so a change to
// x or y has to be made in both.
constexpr Vec3 kPowderTipped{0, -130, 170};
constexpr Vec3 kVinegarTipped{0, -140, 140};
constexpr Vec3 kPowderUpright{0, -130, 0};
constexpr Vec3 kVinegarUpright{0, -140, 0};
constexpr float kTapRayLength = 100;

constexpr float kSwellSeconds = 3;
constexpr Vec3 kSwollen{1.2f, 1.2f, 1.2f};
constexpr Vec3 kTapView{0.397f, -1.29f, -1.789f};
constexpr Vec3 kTapViewRotation{30, 180, 0};
constexpr float kToTapSeconds = 0.5f;
constexpr Vec3 kHandPulse{0.15f, 0.15f, 0.15f};
constexpr float kHandPulseSeconds = 0.4f;

constexpr float kTapTurnSeconds = 0.5f;
constexpr Vec3 kDrainView{0.483f, 1.302f, 0.98f};
constexpr Vec3 kDrainViewRotation{50, 180, 0};
constexpr float kToDrainSeconds = 0.5f;
constexpr float kDrainSeconds = 5;
constexpr Vec3 kEndView{0.43f, 2.75f, 2.4f};
constexpr Vec3 kEndRotation{40, 180, 0};
constexpr float kToEndSeconds = 1;

constexpr Vec3 kRevealPosition{0.651f, -2.617f, -1.08f};

// Moved since the last step, or moving in this frame (a frame with two steps moves in both).
bool TouchMoving(const Input& input, Vec2 lastStep) {
    if (input.mousePosition() != lastStep) return true;
    return input.touchCount() > 0 && input.GetTouch(0).phase == TouchPhase::Moved;
}

}  // namespace

const TypeInfo& SinkHandler::Type() {
    static const TypeInfo t = Fields<T>("SinkHandler")
                                  .Op(SUDSY_NAME(PaintValChecking))
                                  .Op(SUDSY_NAME(PowderBottleFunDown))
                                  .Op(SUDSY_NAME(PowderBottleFunUp))
                                  .Op(SUDSY_NAME(StartSound))
                                  .Op(SUDSY_NAME(SceneComplete))
                                  .Op(SUDSY_NAME(BeforeAfterFun))
                                  .Build();
    return t;
}

void SinkHandler::Start() {
    vibrationCounter = 0;
    noOfTask = 2;
    incFactor = 0.5f;
    // Has to be set before the first physics step, because PaintValChecking reads CCMud without
    // testing it.
    CCMud = &frame::Require<CoverageCounterComponent>(MountVinegar, "MountVinegar");
    MountController = false;
    lastPointer_ = Input::Current().mousePosition();
    engine().Invoke(*this, "StartSound", 2);
}

void SinkHandler::StartSound() {
    StartAmbianceWater->Play();
}

void SinkHandler::FixedUpdate() {
    if (GalleryOpen()) return;
    // The flag goes up inside PaintValChecking, so the coverage is tested up to the step in which
    // the mound is soaked and no later.
    if (!MountController) PaintValChecking();

    // The first touch drives the pointer, and the pointer's presses and releases are latched for
    // the physics steps: each is seen in exactly one step whatever the frame rate, which the
    // touch's per-frame phases are not.
    const Input& input = Input::Current();
    const Vec2 pointer = input.mousePosition();
    const bool began = input.GetMouseButtonDown(0);
    const bool ended = input.GetMouseButtonUp(0);
    // A press and a release may both be latched in one step: the press starts the tips and the
    // release below then kills them, so the bottles end upright.
    if (began) {
        OnTouchBegan();
    } else if (!ended && input.GetMouseButton(0) && TouchMoving(input, lastPointer_)) {
        OnTouchMoved();
    }
    // A touch that ends (or is taken away) always puts the bottles back.
    if (ended) PowderBottleFunUp();
    // Stored in steps without a touch as well, and in the press step itself, so the jump from the
    // last touch to a new one does not count as movement.
    lastPointer_ = pointer;
}

void SinkHandler::OnTouchBegan() {
    // A press on a button is the button's, not the bottles'.
    if (EventSystem::Current().IsPointerOverGameObject()) return;
    frame::Require<AudioSource>(VinegarBottle, "VinegarBottle").SetEnabled(true);
    // The bottles tip for a press anywhere off the buttons, on the tap too; the ray below decides
    // whether the tap step runs as well.
    PowderBottleFunDown();
    const Camera* camera = Camera::main();
    if (camera == nullptr) throw MissingReference("the main camera");
    const Ray ray = camera->ScreenPointToRay(Input::Current().mousePosition());
    const auto hit = Physics::Raycast(ray, kTapRayLength);
    if (hit && hit->object != nullptr && hit->object->name == "tap") TapStep();
}

void SinkHandler::OnTouchMoved() {
    ++vibrationCounter;
    // The count runs on across touches: moving steps 5, 10 and 15 vibrate even if a release falls
    // between them.
    if (vibrationCounter % kVibrateEvery == 0) VibrationManager::Instance().SoftVibration();
}

void SinkHandler::PowderBottleFunDown() {
    powderTip_ = tween::LocalRotate(PowderBottle->transform(), kPowderTipped, kTipSeconds)
                     .SetEase(Ease::Linear)
                     .OnComplete(*this, [this] {
                         PowderPs->SetActive(true);
                         frame::Require<AudioSource>(PowderBottle, "PowderBottle").SetEnabled(true);
                     });
    vinegarTip_ = tween::LocalRotate(VinegarBottle->transform(), kVinegarTipped, kTipSeconds)
                      .SetEase(Ease::Linear)
                      .OnComplete(*this, [this] { VinegarPs->SetActive(true); });
}

void SinkHandler::PowderBottleFunUp() {
    // A release within the tip must not let the tips finish and pour with no touch.
    powderTip_.Kill();
    vinegarTip_.Kill();
    // This runs on a release whose press was on a button too, so it sets end states instead of
    // undoing a press. The bottles are set upright at once, with no tween that a quick new press
    // would have to stop.
    frame::Require<AudioSource>(VinegarBottle, "VinegarBottle").SetEnabled(false);
    PowderPs->SetActive(false);
    frame::Require<AudioSource>(PowderBottle, "PowderBottle").SetEnabled(false);
    PowderBottle->transform().SetEulerAngles(kPowderUpright);
    VinegarBottle->transform().SetEulerAngles(kVinegarUpright);
    VinegarPs->SetActive(false);
}

void SinkHandler::PaintValChecking() {
    const CoverageCounterComponent& mud = *CCMud;
    // Not counted yet reads 0 in every channel, which would pass a below-threshold test.
    if (!mud.hasCounted()) return;
    // The ratio stands first so that the once flag is spent in a step that passes the limit, not
    // in an earlier one. The flag also ends the polling in FixedUpdate.
    if (mud.greenRatio() < kSoakedBelow && frame::Once(MountController)) {
        frame::TaskStep(*fill, incFactor);
        Ting->SetEnabled(true);
        VinegarBottle->SetActive(false);
        // A constraint left on the camera would work against the camera step that follows the 3 s
        // swelling.
        if (auto* constraint = Cam->GetComponent<PositionConstraint>())
            engine().Destroy(constraint);
        tween::Scale(MountVinegar->transform(), kSwollen, kSwellSeconds)
            .SetEase(Ease::Linear)
            .OnComplete(*this, [this] {
                frame::CameraStep(*this,
                                  {.localPosition = kTapView,
                                   .localEulerAngles = kTapViewRotation,
                                   .duration = kToTapSeconds,
                                   .camera = &*Cam},
                                  [this] { ArriveAtTap(); });
            });
    }
    // At 0.58 the bubbles start and the first task still waits. A fall from 0.62 to 0.5 within one
    // step passes both limits in this call, which is then the last one from FixedUpdate, so this
    // test must not be skipped after the first task.
    if (mud.greenRatio() < kFizzBelow) BubbleFx->SetActive(true);
}

Collider& SinkHandler::TapCollider() {
    return frame::Require<Collider>(Tap, "Tap");
}

void SinkHandler::ArriveAtTap() {
    // The tap can answer from here on, about 3.5 s after the mound is soaked: 3 s of swelling and
    // 0.5 s of camera travel.
    TapCollider().SetEnabled(true);
    HandIndicator->SetActive(true);
    // A loop count of -1 repeats without end, so the pulse runs until TapStep kills it.
    tween::Scale(HandIndicator->transform(), kHandPulse, kHandPulseSeconds)
        .SetEase(Ease::Linear)
        .SetLoops(-1, LoopType::Yoyo);
    TapWater->SetActive(true);
    waterCircle->SetActive(true);
}

void SinkHandler::TapStep() {
    // Enabled is tested before the once flag, so a tap made too early leaves the flag unspent and
    // a later tap can still do the step.
    Collider& collider = TapCollider();
    // The disabled collider is the step's once guard; the flag also holds within one step.
    if (!collider.enabled() || !tapped_.Fire()) return;
    HandIndicator->SetActive(false);
    tween::Kill(*HandIndicator);
    collider.SetEnabled(false);
    tween::LocalRotate(Tap->transform(), Vec3(0), kTapTurnSeconds)
        .SetEase(Ease::Linear)
        .OnComplete(*this, [this] {
            SinkFillTapSOund->SetEnabled(true);
            frame::CameraStep(*this,
                              {.localPosition = kDrainView,
                               .localEulerAngles = kDrainViewRotation,
                               .duration = kToDrainSeconds,
                               .camera = &*Cam},
                              [this] { DrainMound(); });
        });
}

void SinkHandler::DrainMound() {
    WaterCleaning->SetActive(true);
    BubbleFx->SetActive(false);
    NewDrain->SetActive(true);
    DirtyPowder->SetActive(false);
    SinkFillTapSOund->SetEnabled(true);
    UnderWaterSink->SetEnabled(true);
    // The mound shrinks from 1.2 to nothing at an even rate: after 2.5 of the 5 s its scale is
    // 0.6. The completion of this tween ends the wash.
    tween::Scale(MountVinegar->transform(), Vec3(0), kDrainSeconds)
        .SetEase(Ease::Linear)
        .OnComplete(*this, [this] { DrainDone(); });
}

void SinkHandler::DrainDone() {
    DrainCleanSound->SetEnabled(true);
    TapWater->SetActive(false);
    SinkFillTapSOund->SetEnabled(false);
    BubbleFx->SetActive(false);
    WaterCleaning->SetActive(false);
    waterCircle->SetActive(false);
    frame::CameraStep(*this,
                      {.localPosition = kEndView,
                       .localEulerAngles = kEndRotation,
                       .duration = kToEndSeconds,
                       .camera = &*Cam},
                      [this] {
                          if (sceneComplete_.Fire()) engine().StartSequence(*this, SceneComplete());
                      });
}

Sequence SinkHandler::SceneComplete() {
    // Sets the bar to full outright instead of adding incFactor; the soaked mound has already
    // brought its 0.5.
    frame::TaskStepTo(*fill, 1);
    // Counted from the start of the sequence, the end effect comes at 3 s, the reveal at 5 s and
    // the hand-off at 10 s.
    co_await Wait(3);
    StartAmbianceWater->SetEnabled(false);
    DrainCleanSound->SetEnabled(false);
    frame::PlayEndEffect(endPs, EndSound);
    DrainPs->Play();
    co_await Wait(2);
    BeforeAfterFun();
    co_await Wait(5);
    frame::HandOff();
}

void SinkHandler::BeforeAfterFun() {
    frame::BeforeAfter(
        *this,
        {.scene = reveal, .revealPosition = kRevealPosition, .endView = kEndView, .camera = &*Cam});
}

// ---------------------------------------------------------------------------------------------

void RegisterSinkHandlerTypes(TypeRegistry& registry) {
    registry.Add(SinkHandler::Type());
}

}  // namespace sudsy
