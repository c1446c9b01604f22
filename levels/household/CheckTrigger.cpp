/*
 * Plays the pour as one chain, started by the first contact with the dirty plate. OnTriggerEnter
 * sets poured_, takes away what could move the bottle or trigger it again, and sends the drops
 * down. From there each stage starts in the completion callback of the one before: fall, splat,
 * DropsLanded, camera move, plate turn, and last the sponge with its scrub volume.
 */
#include "levels/household/CheckTrigger.h"

#include "levels/frame/frame.h"
#include "levels/household/PlateCleaning.h"
#include "platform/audio/audio_source.h"
#include "platform/core/log.h"
#include "platform/touch/touch.h"
#include "platform/tween/tween.h"

namespace sudsy {

namespace {

constexpr Vec3 kDropTilt{313, 0, 0};
constexpr Vec3 kDropsLand{0.05f, 1.066f, 0.277f};
constexpr Vec3 kDropSplat{0.35f, 0.35f, 0.01f};
constexpr Vec3 kScrubView{0.3f, 5.01f, -2.5f};
constexpr Vec3 kScrubViewRotation{80, 180, 0};
constexpr float kScrubVolume = 0.3f;

Tween Linear(Tween t) {
    t.SetEase(Ease::Linear);
    return t;
}

// The drag on the bottle or on its nearest parent that has one; a scene may have none.
RigidbodyDragTranslate* FindDrag(Transform* t) {
    for (; t != nullptr; t = t->parent())
        if (auto* drag = t->object().GetComponent<RigidbodyDragTranslate>()) return drag;
    return nullptr;
}

}  // namespace

const TypeInfo& CheckTrigger::Type() {
    static const TypeInfo t = Fields<CheckTrigger>("CheckTrigger").Build();
    return t;
}

void CheckTrigger::Start() {
    Pc = engine().FindObjectOfType<PlateCleaning>();
    Pc.SetFieldName("Pc (the scene's PlateCleaning)");
}

void CheckTrigger::OnTriggerEnter(Collider& other) {
    // The name is tested first, so touching some other collider does not use up the single pour.
    if (other.object().name != "DirtyPlate" || !frame::Once(poured_)) return;
    Hand2->SetActive(false);
    DropSound->Play();
    Log("Entered");
    if (auto* box = object().GetComponent<BoxCollider>()) engine().Destroy(box);
    if (auto* body = object().GetComponent<Rigidbody>()) engine().Destroy(body);
    if (auto* drag = FindDrag(&transform())) drag->SetEnabled(false);

    Linear(tween::LocalRotate(Drop->transform(), kDropTilt, 0.1f));
    Linear(tween::LocalMove(Drop2->transform(), kDropsLand, 1.3f)).SetDelay(0.2f);
    Linear(tween::LocalMove(Drop3->transform(), kDropsLand, 1.8f)).SetDelay(0.1f);
    // This drop leads the chain. Its fall and splat take 1 + 1 = 2 s, while the others land after
    // 0.2 + 1.3 = 1.5 s and 0.1 + 1.8 = 1.9 s, so both are down before DropsLanded hides them.
    // Keep that margin when changing a time.
    Linear(tween::LocalMove(Drop->transform(), kDropsLand, 1)).OnComplete(*this, [this] {
        Linear(tween::Scale(Drop->transform(), kDropSplat, 1)).OnComplete(*this, [this] {
            DropsLanded();
        });
    });
}

void CheckTrigger::DropsLanded() {
    Drop2->SetActive(false);
    Drop3->SetActive(false);
    frame::Require<BoxCollider>(Plate, "Plate").SetEnabled(false);
    // As the plate's child, the splat turns with the plate below.
    Drop->transform().SetParent(&Plate->transform());
    Bottle->SetActive(false);
    Linear(tween::LocalMove(Cam->transform(), kScrubView, 1));
    // Both camera tweens last 1 s, so the callback on this one stands for the end of both.
    Linear(tween::LocalRotate(Cam->transform(), kScrubViewRotation, 1)).OnComplete(*this, [this] {
        tween::LocalRotate(Plate->transform(), Vec3(0), 0.1f).OnComplete(*this, [this] {
            // The sponge appears about 3.1 s after contact: fall 1, splat 1, camera 1 and plate
            // 0.1.
            Sponge->SetActive(true);
            Pc->SetScrubVolume(kScrubVolume);
        });
    });
}

void RegisterCheckTriggerTypes(TypeRegistry& registry) {
    registry.Add(CheckTrigger::Type());
}

}  // namespace sudsy
