/*
 * Splits the work between frames and physics steps: Update follows press and release in rubbing_,
 * while FixedUpdate first tests the coverage and then bends the cloth by the pointer's motion. The
 * end test is armed by two conditions, CCBool from the delayed PaintBool and a counter that has
 * counted. updateBool marks the ending as begun, and SceneComplete then plays it out. Start finds
 * the counter and the cloth's audio source that the later calls use.
 */
#include "levels/vehicle/SteeringScript.h"

#include "ads/vibration_manager.h"
#include "platform/audio/audio_source.h"
#include "platform/core/log.h"
#include "platform/input/input.h"
#include "platform/paint/components/paint_components.h"
#include "platform/render/particles.h"
#include "platform/render/renderer.h"
#include "platform/ui/ui.h"

namespace sudsy {

namespace {

using T = SteeringScript;

constexpr float kFirstWait = 2;
constexpr float kCameraSeconds = 0.5f;
constexpr float kRevealAfter = 2;
constexpr float kHandOffAfter = 3;

}  // namespace

// Start schedules PaintBool by its name as a string, so renaming the method means changing that
// string too.
const TypeInfo& SteeringScript::Type() {
    static const TypeInfo t = Fields<T>("SteeringScript")
                                  .Op(SUDSY_NAME(PaintBool))
                                  .Op(SUDSY_NAME(SceneComplete))
                                  .Op(SUDSY_NAME(BeforeAfterFun))
                                  .Build();
    return t;
}

void SteeringScript::Start() {
    noOfTask = 1;
    incFactor = 1;
    CCBool = false;
    blendval_1 = 0;
    blendval_2 = kLeftStart;
    frame::SchedulePaintEnabler(*this, "PaintBool");
    CC = engine().FindObjectOfType<CoverageCounterComponent>();
    CC.SetFieldName("CC (the scene's first coverage counter)");
    if (!CC) Log("SteeringScript: no coverage counter in the scene");
    updateBool = false;
    Au = Clothh->GetComponent<AudioSource>();
    Au.SetFieldName("Au (the audio source of Clothh)");
    reveal.BeforeAfterCanvas->SetActive(false);
}

void SteeringScript::PaintBool() {
    CCBool = true;
}

void SteeringScript::Update() {
    const Input& input = Input::Current();
    // A press that starts on a button is the button's, not the cloth's.
    if (input.GetMouseButtonDown(0) && !EventSystem::Current().IsPointerOverGameObject()) {
        rubbing_ = true;
        Au->Play();
        ShinePs->Play();
    }
    if (input.GetMouseButtonUp(0) && rubbing_) {
        rubbing_ = false;
        ShinePs->Stop();
        Au->Stop();
    }
}

void SteeringScript::FixedUpdate() {
    EndTest();
    // rubbing_ is cleared in Update, so the button is read here as well in case a physics step
    // comes between the release and that frame's Update.
    if (rubbing_ && Input::Current().GetMouseButton(0)) Rub();
}

// Once armed, a ratio of 0.007 starts the ending and 0.009 does not; before PaintBool has run,
// neither does.
void SteeringScript::EndTest() {
    const float ratio = CC->alphaRatio();
    Log(FloatText(ratio));
    // A counter reads 0 until its first count, which is no clean wheel.
    if (!frame::PassBelow(ratio, kCleanBelow, CCBool && CC->hasCounted(), updateBool)) return;
    engine().StartSequence(*this, SceneComplete());
}

void SteeringScript::Rub() {
    const Input& input = Input::Current();
    const float horizontal = input.GetAxis("Mouse X");
    const float vertical = input.GetAxis("Mouse Y");
    if (horizontal > 0) {
        Tick();
        // Weights run 2, 4 and so on to 24. Past that the counter still grows but Bend is skipped,
        // so the cloth holds at 24.
        blendval_1 += kBendStep;
        if (blendval_1 <= kRightMost) Bend(blendval_1);
        // Each direction resets the other's counter, so a change of direction starts its range
        // afresh: the first step right after a left bend of 51 sets the weight to 2.
        blendval_2 = kLeftStart;
    } else if (horizontal < 0) {
        Tick();
        blendval_1 = 0;
        // Starting from 25, the steps give 27, 29 and so on; 49 still passes the test and becomes
        // 51, where the bend stops.
        if (blendval_2 < kLeftGrowsBelow) {
            blendval_2 += kBendStep;
            Bend(blendval_2);
        }
    }
    // Separate from the sideways branches, so a diagonal motion ticks twice in one step.
    if (vertical != 0) Tick();
}

void SteeringScript::Tick() {
    Ps->Play();
    VibrationManager::Instance().SoftVibration();
}

void SteeringScript::Bend(int weight) {
    frame::Require<SkinnedMeshRenderer>(Clothh, "Clothh")
        .SetBlendShapeWeight(0, static_cast<float>(weight));
}

// Measured from the start, the camera moves at 2 s, the reveal comes at 4 s and the hand-off at 7
// s. The 0.5 s camera move is over well before the reveal.
Sequence SteeringScript::SceneComplete() {
    // With incFactor at 1, this single task is worth the whole bar.
    frame::TaskStep(*fill, incFactor);
    frame::RemoveCameraConstraint(0, &*Cam);
    frame::Require<Renderer>(DirtySteering, "DirtySteering").SetEnabled(false);
    Clothh->SetActive(false);
    co_await Wait(kFirstWait);
    frame::CameraStep(
        *this, {.localPosition = endView, .duration = kCameraSeconds, .camera = &*Cam},
        [this] { frame::PlayEndEffect(EndPs, EndPs->object().GetComponent<AudioSource>()); });
    // Counted from the camera move's start, not its arrival.
    co_await Wait(kRevealAfter);
    BeforeAfterFun();
    co_await Wait(kHandOffAfter);
    frame::HandOff();
}

void SteeringScript::BeforeAfterFun() {
    frame::BeforeAfter(
        *this,
        {.scene = reveal, .revealPosition = revealPosition, .endView = endView, .camera = &*Cam});
}

void RegisterSteeringScriptTypes(TypeRegistry& registry) {
    registry.Add(SteeringScript::Type());
}

}  // namespace sudsy
