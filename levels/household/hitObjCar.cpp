/*
 * Collects loose items for the vacuum: a tagged item is retagged, attached to the collector,
 * pulled to its centre and added to the shared count that liverScript tests against nine.
 */
#include "levels/household/hitObjCar.h"

#include "ads/vibration_manager.h"
#include "levels/household/liverScript.h"
#include "platform/audio/audio_source.h"
#include "platform/core/engine.h"
#include "platform/tween/tween.h"

namespace sudsy {

namespace {
constexpr float kPullSeconds = 0.05f;
constexpr float kMinPitch = 1.1f, kMaxPitch = 1.3f;
}  // namespace

const TypeInfo& hitObjCar::Type() {
    static const TypeInfo t = Fields<hitObjCar>("hitObjCar").Build();
    return t;
}

void hitObjCar::OnTriggerEnter(Collider& other) {
    Object& item = other.object();
    if (item.tag != kLoose) return;
    VibrationManager::Instance().SoftVibration();
    // Retagged at once: a second physics step in the same frame does not count it again.
    item.tag = kCollected;
    item.transform().SetParent(&transform());
    // Local zero is the collector itself, so the item still lands there while the vacuum moves.
    tween::LocalMove(item.transform(), Vec3(0), kPullSeconds).SetEase(Ease::Linear);
    ++liverScript::objVal;
    // Items arriving while the sound plays are counted without restarting it.
    if (!hitS->isPlaying()) {
        hitS->SetPitch(engine().random.Range(kMinPitch, kMaxPitch));
        hitS->Play();
    }
}

void RegisterHitObjCarTypes(TypeRegistry& registry) {
    registry.Add(hitObjCar::Type());
}

}  // namespace sudsy
