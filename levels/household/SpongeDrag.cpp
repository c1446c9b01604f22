/*
 * Turns a downward drag into growth of FinalPlane's scale and ends the level when that scale
 * reaches 1. Update converts held time into wipe frames, and WipeFrame advances the patch and the
 * sponge together. The cleaning sound, progress bar and chime belong to the scene's potteryScript,
 * which has to exist before the first Update.
 */
#include "levels/household/SpongeDrag.h"

#include "levels/household/potteryScript.h"
#include "platform/audio/audio_source.h"
#include "platform/core/log.h"
#include "platform/input/input.h"
#include "platform/render/particles.h"
#include "platform/render/renderer.h"
#include "platform/tween/tween.h"
#include "platform/ui/ui.h"

namespace sudsy {

namespace {

constexpr float kWipeStep = 0.025f;
constexpr float kSpongeStepZ = -0.02f;
constexpr int kCleaningSoundEvery = 20;
constexpr Vec3 kEndView{0, 8.079f, -1.049f};
constexpr Vec3 kEndRotation{75, 0, 0};
constexpr Vec3 kRevealPosition{-0.03f, 0.03f, 0.02f};

}  // namespace

const TypeInfo& SpongeDrag::Type() {
    using T = SpongeDrag;
    static const TypeInfo t = Fields<T>("SpongeDrag")
                                  .Op(SUDSY_NAME(SceneComplete))
                                  .Op(SUDSY_NAME(BeforeAfterFun))
                                  .Build();
    return t;
}

void SpongeDrag::Start() {
    SceneController = false;
    Pscript = engine().FindObjectOfType<potteryScript>();
    Pscript.SetFieldName("Pscript (the scene's potteryScript)");
    pressOnUi_ = Input::Current().GetMouseButton(0);
}

void SpongeDrag::Update() {
    potteryScript& level = Pscript.Require();
    AudioSource& cleaning = *level.Cleaning;
    // The scale is tested first, so the latch is not used up before the patch is full.
    if (FinalPlane->transform().localScale().x >= 1 && frame::Once(SceneController)) {
        Log("Restart");
        // Volume 0 keeps the sound silent even if a finger still down makes WipeFrame play it
        // again.
        cleaning.SetVolume(0);
        engine().StartSequence(*this, SceneComplete());
    }
    const Input& input = Input::Current();
    if (input.GetMouseButtonDown(0)) pressOnUi_ = EventSystem::Current().IsPointerOverGameObject();
    if (input.GetMouseButton(0) && !pressOnUi_) {
        // May be 0 or several; all steps of one Update share the same mouse reading.
        const int frames = held_.Advance(engine().time.deltaTime);
        for (int k = 0; k < frames; ++k) WipeFrame(input.GetAxis("Mouse Y"));
    }
    if (input.GetMouseButtonUp(0)) cleaning.Stop();
}

void SpongeDrag::WipeFrame(float mouseY) {
    // Counted before the direction test: if frame 20 moves upwards, its sound is skipped and the
    // next chance is frame 40.
    ++count;
    if (mouseY >= 0) return;
    if (count % kCleaningSoundEvery == 0) Pscript->Cleaning->Play();
    Transform& patch = FinalPlane->transform();
    // A patch at exactly 1 may still take a step, so it can end slightly above 1.
    if (patch.localScale().x > 1) return;
    IncrementVal += kWipeStep;
    patch.SetLocalScale({IncrementVal, 1, IncrementVal});
    Transform& sponge = transform();
    sponge.SetPosition(sponge.position() + Vec3(0, 0, kSpongeStepZ));
}

// The bar and camera move at 2 s, the chime plays at 2.5 s, the reveal starts at 3.5 s and the
// hand-off follows at 5.5 s. The level reference is kept across the waits, so potteryScript must
// outlive the sequence.
Sequence SpongeDrag::SceneComplete() {
    potteryScript& level = Pscript.Require();
    // Touched only where present: the end must not stop half-way on a piece of decoration.
    if (auto* turning = CleanPlane ? CleanPlane->GetComponent<PresetTween>() : nullptr)
        turning->Pause();
    if (level.RollingSound) level.RollingSound->SetVolume(0);
    if (auto* look = object().GetComponent<Renderer>()) look->SetEnabled(false);
    co_await Wait(2);
    frame::TaskStep(*level.fill, level.incFactor);
    frame::CameraStep(
        *this, {.localPosition = kEndView, .localEulerAngles = kEndRotation, .camera = &*Cam},
        [this] { frame::PlayEndEffect(EndPs, Pscript->EndSound); });
    co_await Wait(0.5f);
    level.AfterChime->Play();
    co_await Wait(1);
    BeforeAfterFun();
    co_await Wait(2);
    frame::HandOff();
}

void SpongeDrag::BeforeAfterFun() {
    frame::BeforeAfter(
        *this,
        {.scene = reveal, .revealPosition = kRevealPosition, .endView = kEndView, .camera = &*Cam});
}

}  // namespace sudsy
