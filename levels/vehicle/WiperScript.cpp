/*
 * Watches the wiper layer's coverage and plays the level's ending when almost nothing is left.
 * Start finds the counter through the wiper's brush and the WindScreenScript whose sounds, flag
 * and plan object the ending uses. Update starts the SceneLoading sequence once, and that moves
 * the camera, plays the effect, shows the before/after view and hands the level off.
 */
#include "levels/vehicle/WiperScript.h"

#include "levels/frame/frame.h"
#include "levels/vehicle/WindScreenScript.h"
#include "platform/audio/audio_source.h"
#include "platform/core/log.h"
#include "platform/paint/components/paint_components.h"
#include "platform/render/particles.h"
#include "platform/tween/tween.h"

namespace sudsy {

namespace {
constexpr Vec3 kEndView{-0.29f, 5.72f, 5};
constexpr Vec3 kEndRotation{21, 180, 0};
}  // namespace

const TypeInfo& WiperScript::Type() {
    using T = WiperScript;
    static const TypeInfo t = Fields<T>("WiperScript")
                                  .Op(SUDSY_NAME(SceneLoading))
                                  .Op(SUDSY_NAME(BeforeAfterFun))
                                  .Build();
    return t;
}

void WiperScript::Start() {
    // The wiper layer's own counter, on the first layer the wiper's brush paints: the first
    // counter in the scene is the foam layer's while a wiper handed out early is shown.
    const auto* brush = WiperObj->GetComponent<PaintBrush>();
    // Tested in this order so that the list is read only when the brush exists and its first entry
    // only when there is one.
    if (brush == nullptr || brush->layers.empty() || !brush->layers[0])
        throw MissingReference("WiperObj (its brush's first layer)");
    CCWiper =
        &frame::Require<CoverageCounterComponent>(brush->layers[0]->object(), "the wiper layer");
    WSS = engine().FindObjectOfType<WindScreenScript>();
    SceneController = false;
}

void WiperScript::Update() {
    const float ratio = CCWiper->alphaRatio();
    // A counter that has not counted yet reads 0 and never passes.
    if (ratio < 0.0033f && ratio > 0 && !SceneController) {
        // Muted and not merely stopped: WindScreenScript still has its squeak flag set and plays
        // this source again while the pointer is held and moving.
        WSS->WiperSqueaks->SetVolume(0);
        WiperObj->SetActive(false);
        Log(FloatText(ratio));
        engine().StartSequence(*this, SceneLoading());
        // Keeps the ending to a single run, since the ratio stays under the mark on later frames.
        SceneController = true;
    }
}

// Seconds from the start: camera at 2, effect at 3, before/after at 5, hand-off at 10. S3 is set
// first, so the bar fills during the opening wait.
Sequence WiperScript::SceneLoading() {
    WSS->S3 = true;
    WSS->Ting->Play();
    co_await Wait(2);
    frame::CameraStep(*this,
                      {.localPosition = kEndView,
                       .localEulerAngles = kEndRotation,
                       .duration = 0.5f,
                       .camera = &*Cam},
                      [this] { WSS->HidePlan->SetActive(true); });
    co_await Wait(1);
    frame::PlayEndEffect(EndPs, WSS->EndSound);
    co_await Wait(2);
    BeforeAfterFun();
    co_await Wait(5);
    frame::HandOff();
}

// Ends on the same kEndView that SceneLoading moved to. A delay of 0.2 and a move of 0.5 fit well
// within the 5 seconds waited before the hand-off.
void WiperScript::BeforeAfterFun() {
    frame::BeforeAfter(*this, {.scene = reveal,
                               .revealPosition = {0, 0, 0},
                               .endView = kEndView,
                               .cameraDelay = 0.2f,
                               .cameraSeconds = 0.5f,
                               .camera = Cam.get()});
}

void RegisterWiperScriptTypes(TypeRegistry& registry) {
    registry.Add(WiperScript::Type());
}

}  // namespace sudsy
