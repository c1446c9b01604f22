/*
 * Turns trigger contacts into a nail count and ends the level from the frame update.
 * OnTriggerEnter filters the contacts and passes each accepted one to Collect, which raises
 * spikesCount; Update compares that count with its target and starts the SceneComplete sequence.
 * isSceneComplete marks the ending as begun, and KeepGestureOffUi reads it so that a late release
 * cannot give the drag back to the player.
 */
#include "levels/vehicle/SpikesCollision.h"

#include <string>

#include "ads/vibration_manager.h"
#include "platform/audio/audio_source.h"
#include "platform/core/log.h"
#include "platform/input/input.h"
#include "platform/render/particles.h"
#include "platform/touch/touch.h"
#include "platform/tween/tween.h"
#include "platform/ui/ui.h"

namespace sudsy {

namespace {

using T = SpikesCollision;

// Compared for equality with the object's name, so a nail with anything appended to its name is
// not caught.
constexpr const char* kSpike = "Spikes";
constexpr float kMinPitch = 0.5f, kMaxPitch = 1.3f;
constexpr float kTopUpSeconds = 0.25f;
constexpr Vec3 kEndView{0.73f, 5.48f, 6.42f};
constexpr Vec3 kEndAngles{25, 180, 0};
constexpr Vec3 kRevealPosition{0, -0.028f, 0};
// A caught nail springs up against the magnet's underside (in the collector's space).
constexpr float kHoldHeight = -0.2f;
constexpr float kSpringSeconds = 0.12f;

}  // namespace

const TypeInfo& SpikesCollision::Type() {
    static const TypeInfo t = Fields<T>("SpikesCollision")
                                  .Op(SUDSY_NAME(SceneComplete))
                                  .Op(SUDSY_NAME(BeforeAfterFun))
                                  .Build();
    return t;
}

void SpikesCollision::Start() {
    // Both values are set again here, so whatever they held before Start is lost. 112 shares of
    // 0.008928572 make one full bar, and the end test in Update then asks for 113 nails.
    noOfTask = 112;
    incFactor = 0.008928572f;
}

void SpikesCollision::Update() {
    Log(std::to_string(spikesCount));
    KeepGestureOffUi();
    // Several nails can stick in one step, so the end waits for the count to reach its target
    // rather than to equal it.
    if (frame::Reached(spikesCount, noOfTask + 1, isSceneComplete)) {
        Image& bar = frame::Require<Image>(fill, "fill");
        // Aiming one whole bar above the present fill reaches full from whatever share is showing.
        tween::FillAmount(bar, bar.fillAmount() + 1, kTopUpSeconds);
        engine().StartSequence(*this, SceneComplete());
    }
}

void SpikesCollision::KeepGestureOffUi() {
    const Input& input = Input::Current();
    if (input.GetMouseButtonDown(0) && EventSystem::Current().IsPointerOverGameObject()) {
        pressOnUi = true;
        if (!isSceneComplete)
            frame::Require<PlaneDragGesture>(LeanObj, "LeanObj").SetEnabled(false);
    }
    // Tests that the button is up rather than waiting for the release event, so a tap pressed and
    // released within one frame turns the gesture off and on again in the same call.
    if (pressOnUi && !input.GetMouseButton(0)) {
        pressOnUi = false;
        // SceneComplete has switched the gesture off for good by then, and a release during the
        // ending must not undo that.
        if (!isSceneComplete) frame::Require<PlaneDragGesture>(LeanObj, "LeanObj").SetEnabled(true);
    }
}

void SpikesCollision::OnTriggerEnter(Collider& other) {
    // A caught nail's collider is off at once, so a second step or a second trigger of the
    // collector in the same frame does not count it again.
    if (other.object().name != kSpike || !other.enabled()) return;
    Collect(other.object(), other);
}

void SpikesCollision::Collect(Object& spike, Collider& collider) {
    frame::TaskStep(frame::Require<Image>(fill, "fill"), incFactor);
    VibrationManager::Instance().SoftVibration();
    AudioSource& pickUp = frame::Require<AudioSource>(object(), "the collector");
    pickUp.SetPitch(engine().random.Range(kMinPitch, kMaxPitch));
    pickUp.Play();
    ++spikesCount;
    collider.SetEnabled(false);
    // The parent has to change before the tween starts, because kHoldHeight is a height in the
    // collector's space. The tween drives y alone, leaving local x and z to the parenting.
    spike.transform().SetParent(&transform());
    tween::LocalMoveY(spike.transform(), kHoldHeight, kSpringSeconds);
}

// The waits add up from the start of the sequence: end effect at 2 s, reveal at 4 s, hand-off at 9
// s.
Sequence SpikesCollision::SceneComplete() {
    frame::Require<PlaneDragGesture>(LeanObj, "LeanObj").SetEnabled(false);
    frame::CameraStep(
        *this,
        {.localPosition = kEndView, .localEulerAngles = kEndAngles, .camera = &Cam.Require()});
    co_await Wait(2);
    // Stays empty when there is no end effect, which avoids reaching through a null reference for
    // its object.
    Ref<AudioSource> sound;
    if (ENdPs) sound = ENdPs->object().GetComponent<AudioSource>();
    frame::PlayEndEffect(ENdPs, sound);
    co_await Wait(2);
    BeforeAfterFun();
    co_await Wait(5);
    frame::HandOff();
}

void SpikesCollision::BeforeAfterFun() {
    frame::BeforeAfter(*this,
                       {.scene = reveal, .revealPosition = kRevealPosition, .endView = kEndView});
}

void RegisterSpikesCollisionTypes(TypeRegistry& registry) {
    registry.Add(SpikesCollision::Type());
}

}  // namespace sudsy
