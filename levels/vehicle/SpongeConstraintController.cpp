/*
 * Update turns presses into the working flag and switches the spin, sound and particles;
 * LateUpdate uses that flag to move the sponge towards the seat point under the pointer. Both read
 * the level's state through SeatCleaningController::instance and do nothing while it is empty.
 * Movement and sound wait for isspongemove, whereas the spin and the particles start with the
 * first accepted press.
 */
#include "levels/vehicle/SpongeConstraintController.h"

#include <algorithm>

#include "ads/vibration_manager.h"
#include "levels/frame/frame.h"
#include "levels/vehicle/SeatCleaningController.h"
#include "platform/audio/audio_source.h"
#include "platform/input/input.h"
#include "platform/physics/physics.h"
#include "platform/render/camera.h"
#include "platform/render/particles.h"
#include "platform/tween/tween.h"
#include "platform/ui/ui.h"

namespace sudsy {

namespace {

using T = SpongeConstraintController;

constexpr const char* kSeatName = "seat";
constexpr Vec3 kSpinTo{0, 360, 0};
constexpr float kSpinSeconds = 0.05f;

}  // namespace

const TypeInfo& SpongeConstraintController::Type() {
    static const TypeInfo t = Fields<T>("SpongeConstraintController").Build();
    return t;
}

// One full turn in 0.05 s is 20 turns a second. Linear easing and incremental loops join the turns
// without a pause or a jump back, and -1 repeats them endlessly.
void SpongeConstraintController::StartSpin() {
    Transform* head = pivot->transform().GetChild(0);
    if (head == nullptr) throw MissingReference("pivot (child 0)");
    tween::LocalRotate(*head, kSpinTo, kSpinSeconds, RotateMode::FullTurn)
        .SetEase(Ease::Linear)
        .SetLoops(-1, LoopType::Incremental);
}

void SpongeConstraintController::Update() {
    const SeatCleaningController* level = SeatCleaningController::instance.get();
    if (level == nullptr) return;
    const Input& input = Input::Current();
    if (input.GetMouseButtonDown(0) && !EventSystem::Current().IsPointerOverGameObject()) {
        working = true;
        if (!level->isend) {
            // Guarded by isRot, since each further press would otherwise stack another endless
            // tween on the head.
            if (frame::Once(isRot)) StartSpin();
            if (level->isspongemove && !foamspraysound->isPlaying()) foamspraysound->Play();
            dustparticle->Play();
        }
    }
    if (input.GetMouseButtonUp(0)) {
        working = false;
        if (!level->isend) {
            dustparticle->Stop();
            foamspraysound->Stop();
        }
    }
}

void SpongeConstraintController::LateUpdate() {
    const SeatCleaningController* level = SeatCleaningController::instance.get();
    if (level == nullptr || !level->isspongemove) return;
    const Input& input = Input::Current();
    if (!working || !input.GetMouseButton(0)) return;
    VibrationManager::Instance().SoftVibration();
    const std::optional<RaycastHit> hit =
        Physics::Raycast(gameCam->ScreenPointToRay(input.mousePosition()));
    // This name test is also what ends the following: the level clears the seats' names once they
    // are clean, and LateUpdate does not look at isend.
    if (!hit || hit->object == nullptr || hit->object->name != kSeatName) return;
    Transform& t = transform();
    t.SetRotation(FromToRotation({0, 1, 0}, hit->normal));
    // At 60 frames a second the share is 30 / 60 = 0.5, half the remaining way. Frames longer than
    // 1/30 s are capped at 1, so the sponge lands on the point instead of overshooting it.
    const float share = std::clamp(speed * engine().time.deltaTime, 0.0f, 1.0f);
    // The hit point is in world space and is used as a local target, which relies on the sponge's
    // parent space matching the world's.
    const Vec3 old = t.localPosition();
    t.SetLocalPosition(old + (hit->point - old) * share);
}

void RegisterSpongeConstraintControllerTypes(TypeRegistry& registry) {
    registry.Add(SpongeConstraintController::Type());
}

}  // namespace sudsy
