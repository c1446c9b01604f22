#include "levels/appliance/one_tool_level.h"

#include "ads/vibration_manager.h"
#include "flow/level_complete.h"
#include "platform/audio/audio_source.h"
#include "platform/constraint/constraint.h"
#include "platform/core/log.h"
#include "platform/input/input.h"
#include "platform/paint/components/paint_components.h"
#include "platform/render/particles.h"
#include "platform/render/renderer.h"
#include "platform/ui/ui.h"

namespace sudsy {

void OneToolLevel::Start() {
    TakeCounters();
    Cleanerbool = false;
    Waitbool = false;
    frame::SchedulePaintEnabler(*this, "BoolFun", kPaintDelay);
    parts().sound->SetVolume(1);
    incFactor = 1;
    noOfTask = 1;
}

void OneToolLevel::TakeCounters() {
    CC = engine().FindObjectOfType<CoverageCounterComponent>();
}

void OneToolLevel::BoolFun() {
    Waitbool = true;
}

void OneToolLevel::Update() {
    if (row_.everyFrame) Run();
}

void OneToolLevel::FixedUpdate() {
    if (!row_.everyFrame) Run();
}

void OneToolLevel::Run() {
    if (GalleryOpen()) return;
    const bool logRatio = row_.log == OneToolRow::RatioLog::EveryRun ||
                          (row_.log == OneToolRow::RatioLog::WhileDirty && !Cleanerbool);
    if (logRatio) Log(FloatText(AlphaRatio(CC)));
    if (!Cleanerbool) cleanValChecking();
    TouchInput();
}

bool OneToolLevel::HasCounted(const Ref<CoverageCounterComponent>& counter) {
    return counter.Require().hasCounted();
}

float OneToolLevel::AlphaRatio(const Ref<CoverageCounterComponent>& counter) {
    return counter.Require().alphaRatio();
}

bool OneToolLevel::Clean() const {
    // A counter that has not counted yet reads 0, which is not clean.
    return HasCounted(CC) && AlphaRatio(CC) < row_.cleanBelow;
}

void OneToolLevel::cleanValChecking() {
    if (!Waitbool || Cleanerbool || !Clean()) return;
    Cleanerbool = true;
    if (row_.chime) Ting->Play();
    frame::TaskStep(*fill, incFactor);
    HideDirt();
    const Parts p = parts();
    p.sound->SetVolume(0);
    p.tool->SetActive(false);
    engine().StartSequence(*this, SceneComplete());
}

void OneToolLevel::HideDirt() {
    frame::Require<MeshRenderer>(parts().dirty, "dirty mesh").SetEnabled(false);
}

void OneToolLevel::TouchInput() {
    // Presses and releases are latched for the physics steps, so each is seen once whatever the
    // frame rate; a touch's own phases last a frame, which a step can miss or see twice.
    // A step after frames without one can see a release and a press at once; the button held
    // now tells which came last, so a quick lift and press again keeps the tool on.
    const Input& input = Input::Current();
    const bool began =
        input.GetMouseButtonDown(0) && !EventSystem::Current().IsPointerOverGameObject();
    const bool ended = input.GetMouseButtonUp(0);
    const bool pressedAgain = ended && input.IsMouseButtonDownNow(0);
    if (pressedAgain && touching_) TouchEnded();
    if (began) TouchBegan();
    if (ended && !pressedAgain && touching_) TouchEnded();
    if (touching_ && input.touchCount() > 0 && input.GetTouch(0).phase == TouchPhase::Moved) {
        ++counter;
        if (counter % kVibrationEvery == 0) VibrationManager::Instance().SoftVibration();
    }
}

void OneToolLevel::TouchBegan() {
    touching_ = true;
    using V = OneToolRow::BeganVibration;
    if (row_.beganVibration == V::BeforeEffect) VibrationManager::Instance().SoftVibration();
    const Parts p = parts();
    p.sound->SetEnabled(true);
    p.effect->SetActive(true);
    if (row_.beganVibration == V::AfterEffect) VibrationManager::Instance().SoftVibration();
}

void OneToolLevel::TouchEnded() {
    touching_ = false;
    const Parts p = parts();
    p.sound->SetEnabled(false);
    p.effect->SetActive(false);
    VibrationManager::Instance().StopVibration();
}

Sequence OneToolLevel::SceneComplete() {
    // A camera without a constraint just moves.
    if (auto* constraint = Cam->GetComponent<PositionConstraint>()) engine().Destroy(constraint);
    co_await Wait(row_.firstWait);
    frame::CameraStep(*this,
                      {.localPosition = row_.endView,
                       .duration = row_.cameraSeconds,
                       .ease = Ease::OutBack,
                       .camera = &*Cam},
                      [this] { frame::PlayEndEffect(EndPs, EndSound); });
    co_await Wait(row_.waitAfterCamera);
    BeforeAfterFun();
    co_await Wait(row_.finalWait);
    frame::HandOff();
}

void OneToolLevel::BeforeAfterFun() {
    frame::BeforeAfter(*this, {.scene = reveal,
                               .revealPosition = row_.revealPosition,
                               .endView = row_.revealView,
                               .camera = &*Cam});
}

}  // namespace sudsy
