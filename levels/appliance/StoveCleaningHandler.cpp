/*
 * Ends the stove level on a single count of the film left on the hob. FixedUpdate turns the
 * latched press, the touch phase and the latched release into Began, Moved, Stationary and Ended,
 * and runs DirtTest last in the step. held_ ties scrubbing to a press that started off the
 * buttons, and isFirstTouch holds the test back until there was such a press. Once the count
 * passes, isDrag drops, FixedUpdate only logs, and the camera's return leads through CameraBack to
 * SceneComplete.
 */
#include "levels/appliance/StoveCleaningHandler.h"

#include <string>

#include "ads/vibration_manager.h"
#include "flow/level_complete.h"
#include "platform/audio/audio_source.h"
#include "platform/core/log.h"
#include "platform/input/input.h"
#include "platform/paint/components/paint_components.h"
#include "platform/render/particles.h"
#include "platform/render/renderer.h"
#include "platform/tween/tween.h"
#include "platform/ui/ui.h"
#include "tools/clamps.h"
#include "tools/sponge.h"

namespace sudsy {

namespace {

using T = StoveCleaningHandler;

constexpr float kSpongeAwayX = -20;
constexpr float kSpongeAwaySeconds = 1;
constexpr float kCameraBackSeconds = 1;
constexpr int kVibrateEvery = 5;
// Both intervals count physics steps with movement, so 20 of them give four vibrations and one
// draw of a sound.
constexpr int kSoundEvery = 20;
constexpr Vec3 kRevealPosition{-0.1211f, 6.3103147f, 0.025755655f};

}  // namespace

const TypeInfo& StoveCleaningHandler::Type() {
    static const TypeInfo t = Fields<T>("StoveCleaningHandler")
                                  .Op(SUDSY_NAME(SceneComplete))
                                  .Op(SUDSY_NAME(BeforeAfterFun))
                                  .Build();
    return t;
}

void StoveCleaningHandler::Start() {
    counter = 0;
    isDrag = true;
    const Transform& cam = frame::MainCameraObject().transform();
    // Saved for the ending: DirtTest sends the camera back to this pose, and BeforeAfterFun passes
    // the position on as the end view.
    camStartPos = cam.position();
    camStartRot = cam.eulerAngles();
    sound = true;
    factor = kStartCount;
    Log(std::to_string(factor));
    if (static_cast<int>(cleaning.size()) < kScrubSounds) {
        // The pick draws among five; a pick past the list plays nothing and the level plays on.
        Log("StoveCleaningHandler on " + object().name + ": cleaning holds " +
            std::to_string(cleaning.size()) + " sounds, the level needs " +
            std::to_string(kScrubSounds));
    }
}

void StoveCleaningHandler::FixedUpdate() {
    Log(std::to_string(p->alphaCount()));
    if (!isDrag) return;
    // Presses and releases are latched for the physics steps, so each is seen in exactly one step
    // at any frame rate; a touch's per-frame phase can fall in a frame without a step.
    const Input& input = Input::Current();
    if (input.GetMouseButtonDown(0) && !EventSystem::Current().IsPointerOverGameObject()) Began();
    if (held_ && input.touchCount() > 0) {
        const TouchPhase phase = input.GetTouch(0).phase;
        if (phase == TouchPhase::Moved) Moved();
        if (phase == TouchPhase::Stationary) Stationary();
    }
    // Handled after the press and the movement, so a tap that begins and ends within one step
    // still leaves held_ down.
    if (input.GetMouseButtonUp(0)) Ended();
    DirtTest();
}

void StoveCleaningHandler::Began() {
    held_ = true;
    isFirstTouch = true;
    shineFx->Play();
    // Ended does not switch the brush off again, so it stays enabled between presses.
    paint->SetEnabled(true);
}

void StoveCleaningHandler::Moved() {
    ++counter;
    if (counter % kVibrateEvery == 0) VibrationManager::Instance().SoftVibration();
    if (counter % kSoundEvery == 0 && sound) {
        const int r = engine().random.Range(0, kScrubSounds - 1);
        // The index is tested before the entry, or a short list would be read past its end. With
        // three sounds, draws of 3 and 4 stay silent.
        if (r < static_cast<int>(cleaning.size()) && cleaning[r]) cleaning[r]->Play();
    }
}

void StoveCleaningHandler::Stationary() {
    // The next sound comes when counter reaches another multiple of 20, not as soon as the finger
    // moves again.
    StopCleaningSounds();
}

void StoveCleaningHandler::Ended() {
    held_ = false;
    shineFx->Stop();
    StopCleaningSounds();
}

void StoveCleaningHandler::StopCleaningSounds() {
    for (auto& source : cleaning)
        if (source) source->Stop();
}

void StoveCleaningHandler::DirtTest() {
    // The limit itself does not pass: 21200 texels keep the level going and 21199 end it, when
    // 15521 of the 36720, about 42 percent, are gone.
    const CoverageCounterComponent& counted = *p;
    // A counter that has not counted yet reads 0, which is no clean hob.
    if (!isFirstTouch || !counted.hasCounted() || counted.alphaCount() >= kCleanBelow) return;
    // Everything the ending needs is taken first: once the flags are down nothing may stop it.
    Image& bar = *fill;
    Object& sponge = *Sponge;
    Transform& cam = frame::MainCameraObject().transform();
    frame::TaskStepTo(bar, 1);
    isDrag = false;
    isFirstTouch = false;
    sound = false;
    held_ = false;
    StopCleaningSounds();
    // The camera's constraint goes before its tweens start, as the sponge's drag and clamp do
    // below. Left in place they would work against the tweens, and the clamp could hold the sponge
    // short of x = -20.
    frame::RemoveCameraConstraint();
    if (paintable)
        if (auto* renderer = paintable->GetComponent<Renderer>()) renderer->SetEnabled(false);
    Log("SceneComplete");
    DestroyLeanClamp(sponge);
    tween::LocalMoveX(sponge.transform(), kSpongeAwayX, kSpongeAwaySeconds);
    tween::LocalMove(cam, camStartPos, kCameraBackSeconds);
    // Move and turn both take 1 s and start together, so the completion of the turn stands for the
    // whole return.
    tween::LocalRotate(cam, camStartRot, kCameraBackSeconds).OnComplete(*this, [this] {
        CameraBack();
    });
}

void StoveCleaningHandler::CameraBack() {
    if (!sceneComplete_.Fire()) return;
    if (taskFx)
        frame::PlayEndEffect(taskFx,
                             Ref<AudioSource>(taskFx->object().GetComponent<AudioSource>()));
    // A missing effect costs the sparkle but not the ending: the reveal still follows after 2 s
    // and the hand-off after 6 s.
    engine().StartSequence(*this, SceneComplete());
}

void StoveCleaningHandler::DestroyLeanClamp(Object& obj) {
    if (auto* drag = obj.GetComponent<Drag>()) engine().Destroy(drag);
    if (auto* clamp = obj.GetComponent<LocalPosClamp>()) engine().Destroy(clamp);
}

Sequence StoveCleaningHandler::SceneComplete() {
    co_await Wait(2);
    BeforeAfterFun();
    co_await Wait(4);
    frame::HandOff();
}

void StoveCleaningHandler::BeforeAfterFun() {
    frame::BeforeAfter(
        *this, {.scene = reveal, .revealPosition = kRevealPosition, .endView = camStartPos});
}

// ---------------------------------------------------------------------------------------------

void RegisterStoveCleaningHandlerTypes(TypeRegistry& registry) {
    registry.Add(StoveCleaningHandler::Type());
}

}  // namespace sudsy
