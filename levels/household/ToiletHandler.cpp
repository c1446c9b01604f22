/*
 * Runs the toilet level as a gated chain: pour until enough liquid is down, brush for a set number
 * of held steps, rinse until little liquid is left, then play the ending. Each physics step first
 * tests the thresholds in paintVal and then reads the pointer, so the tools answer to the stage
 * just reached. The flags set in paintVal open the next stage, and each stage passed moves the
 * progress bar by a third. Start looks up the coverage counter before the delayed waitForpaint
 * lets any of this begin.
 */
#include "levels/household/ToiletHandler.h"

#include <string>

#include "ads/vibration_manager.h"
#include "levels/frame/frame.h"
#include "platform/audio/audio_source.h"
#include "platform/constraint/constraint.h"
#include "platform/core/log.h"
#include "platform/input/input.h"
#include "platform/paint/components/paint_components.h"
#include "platform/render/particles.h"
#include "platform/render/renderer.h"
#include "platform/tween/tween.h"
#include "platform/ui/ui.h"

namespace sudsy {

namespace {

constexpr Vec3 kEndView{-11.46f, 18.1f, -60.4f};
constexpr Vec3 kEndRotation{31, 0, 0};
constexpr Vec3 kRevealPosition{-0.3f, 0, 0};
constexpr Vec3 kBottlePoured{-180, 0, 0};
constexpr int kBubbleCount = 30;
// Counted in physics steps of holding the brush: a tick at 14, 28, 42 and so on, the foam burst at
// 50.
constexpr int kTickEvery = 14;
constexpr int kBurstAt = 50;
constexpr int kBrushSteps = 250;
// The ratio has to climb past 0.26 and later drop under 0.145; the gap keeps the end of the
// pouring from passing as a finished rinse.
constexpr float kLiquidAbove = 0.26f;
constexpr float kRinseBelow = 0.145f;

// The tools carry an audio source that is switched on and off rather than played.
void Switch(const Ref<Object>& tool, const char* field, bool on) {
    frame::Require<AudioSource>(tool, field).SetEnabled(on);
}

}  // namespace

const TypeInfo& ToiletHandler::Type() {
    using T = ToiletHandler;
    // Start schedules waitForpaint by its name, so the entry here and the string there have to
    // change together.
    static const TypeInfo t = Fields<T>("ToiletHandler")
                                  .Op(SUDSY_NAME(waitForpaint))
                                  .Op(SUDSY_NAME(paintVal))
                                  .Op(SUDSY_NAME(SceneComplete))
                                  .Op(SUDSY_NAME(BeforeAfterFun))
                                  .Build();
    return t;
}

void ToiletHandler::Start() {
    Object* dirt = engine().Find("Dirt");
    CC = dirt != nullptr ? dirt->GetComponent<CoverageCounterComponent>() : nullptr;
    CC.SetFieldName("CC (the counter of \"Dirt\")");
    if (!CC) Log("ToiletHandler: no coverage counter on an object named \"Dirt\"");
    if (AllBubbles.size() < kBubbleCount)
        Log("ToiletHandler: AllBubbles has " + std::to_string(AllBubbles.size()) +
            " entries; the level uses " + std::to_string(kBubbleCount));
    Paintingbool = false;
    waterCleaningBool = false;
    updateBool = false;
    BrushBool = false;
    BubbleBreak = false;
    BrushClean = false;
    frame::SchedulePaintEnabler(*this, "waitForpaint");
    // Three steps of a third fill the bar; values the scene stored in these two fields are
    // replaced.
    incFactor = 0.33333334f;
    noOfTask = 3;
}

CoverageCounterComponent* ToiletHandler::counter() const {
    return CC.get();
}

void ToiletHandler::waitForpaint() {
    Paintingbool = true;
}

void ToiletHandler::FixedUpdate() {
    Log(std::to_string(BrushCounter));
    // Until waitForpaint has run, neither the thresholds nor the pointer are looked at.
    if (!Paintingbool) return;
    // Tested before the pointer, so a finger still held when the brush comes in counts its first
    // brush step in this same physics step.
    paintVal();
    // The frame's button state, sampled per step: a frame with two steps sees a press twice.
    const Input& input = Input::Current();
    if (input.GetMouseButton(0) && BrushBool) CountBrushStep();
    if (input.GetMouseButtonDown(0)) OnPress();
    if (input.GetMouseButtonUp(0)) OnRelease();
}

void ToiletHandler::CountBrushStep() {
    ++limit;
    ++BrushCounter;
    if (limit % kTickEvery == 0) {
        VibrationManager::Instance().SoftVibration();
        const int r = engine().random.Range(0, kBubbleCount - 1);
        frame::RequireItem(AllBubbles, r, "AllBubbles").startSize =
            ParticleRange(engine().random.Range(0.2f, 2.0f));
        AudioSource& scrub = frame::Require<AudioSource>(Brush, "Brush");
        scrub.SetPitch(engine().random.Range(0.6f, 0.9f));
        scrub.SetEnabled(true);
    }
    // The count is asked first, so Once is not reached before step 50.
    if (BrushCounter >= kBurstAt && frame::Once(BubbleBreak)) Bubbles->object().SetActive(true);
}

// Starts the bottle's and the shower's effects together without asking for the stage; paintVal
// decides which tool's object is active. Only the brush motion waits for its own stage.
void ToiletHandler::OnPress() {
    VibrationManager::Instance().ContinueVibaration(0.2f, 0.2f, 0.2f);
    ShowerPS->object().SetActive(true);
    Switch(Shower, "Shower", true);
    // The stream and the pouring sound wait for the turn to complete, so they do not start from an
    // upright bottle.
    tween::LocalRotate(Bottle->transform(), kBottlePoured, 0.01f)
        .SetEase(Ease::Linear)
        .OnComplete(*this, [this] {
            harpic->object().SetActive(true);
            Switch(Bottle, "Bottle", true);
        });
    if (BrushBool) frame::Require<PresetTween>(Brush, "Brush").Play();
}

// Switches off the tools of every stage, the brush's sound included, which CountBrushStep turned
// on rather than OnPress.
void ToiletHandler::OnRelease() {
    ShowerPS->object().SetActive(false);
    harpic->object().SetActive(false);
    Bottle->transform().SetLocalEulerAngles(Vec3(0));
    frame::Require<PresetTween>(Brush, "Brush").Pause();
    Switch(Bottle, "Bottle", false);
    Switch(Shower, "Shower", false);
    Switch(Brush, "Brush", false);
}

void ToiletHandler::TaskChime() {
    frame::Require<AudioSource>(object(), "ToiletHandler's own chime").Play();
}

void ToiletHandler::paintVal() {
    if (CC->alphaRatio() > kLiquidAbove && frame::Once(updateBool)) {
        TaskChime();
        Bottle->SetActive(false);
        Brush->SetActive(true);
        BrushBool = true;
        frame::TaskStep(*fill, incFactor);
    }
    if (BrushCounter > kBrushSteps && frame::Once(BrushClean)) {
        TaskChime();
        Brush->SetActive(false);
        Shower->SetActive(true);
        waterCleaningBool = true;
        frame::TaskStep(*fill, incFactor);
    }
    // The flag matters as much as the ratio: without it, a low ratio from before the pouring would
    // pass as a finished rinse.
    if (waterCleaningBool && CC->alphaRatio() < kRinseBelow) {
        frame::TaskStep(*fill, incFactor);
        TaskChime();
        engine().StartSequence(*this, SceneComplete());
        // Cleared so that the next step, with the ratio still low, does not start a second ending.
        waterCleaningBool = false;
    }
}

Sequence ToiletHandler::SceneComplete() {
    // A constraint left on the camera would pull against the move to the end view.
    if (auto* constraint = Cam->GetComponent<PositionConstraint>()) engine().Destroy(constraint);
    if (auto* renderer = Dirty->GetComponent<Renderer>()) renderer->SetEnabled(false);
    Shower->SetActive(false);
    co_await Wait(2);
    frame::CameraStep(*this,
                      {.localPosition = kEndView,
                       .localEulerAngles = kEndRotation,
                       .duration = 0.5f,
                       .camera = &*Cam},
                      [this] {
                          EndPs->Play();
                          frame::Require<AudioSource>(EndPs, "EndPs").Play();
                      });
    // The camera step is not awaited, so its 0.5 s move runs inside this wait.
    co_await Wait(2);
    BeforeAfterFun();
    co_await Wait(3);
    frame::HandOff();
}

void ToiletHandler::BeforeAfterFun() {
    frame::BeforeAfter(
        *this,
        {.scene = reveal, .revealPosition = kRevealPosition, .endView = kEndView, .camera = &*Cam});
}

void RegisterToiletHandlerTypes(TypeRegistry& registry) {
    registry.Add(ToiletHandler::Type());
}

}  // namespace sudsy
