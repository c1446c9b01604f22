/*
 * Runs the vacuum level from the player's pointer to the end sequence. Update keeps the gun inside
 * its box and ties sound, vibration and camera zoom to the pointer, while OnParticleCollision
 * turns hits on dust into progress through RemoveDust. When the count reaches kDustPieces,
 * StartEnd sets isGameOver, which stops Update, and starts a chain in which the end of one tween
 * launches the next: gun away, side view, closeDoor, back to the rest view, then reloadScene with
 * the confetti.
 */
#include "levels/vehicle/AcOuterCleaningController.h"

#include "ads/vibration_manager.h"
#include "flow/level_complete.h"
#include "platform/audio/audio_source.h"
#include "platform/core/log.h"
#include "platform/input/input.h"
#include "platform/physics/physics.h"
#include "platform/render/particles.h"
#include "platform/tween/tween.h"
#include "platform/ui/ui.h"
#include "tools/tool_util.h"

namespace sudsy {

namespace {

using T = AcOuterCleaningController;

// The gun's world box, and the camera's rest view that every release returns to.
constexpr Vec3 kGunMin{3.49f, 3.406008f, 6.23f};
constexpr Vec3 kGunMax{69.7f, 7, 7.2f};
constexpr Vec3 kRestView{8.280001f, 5.165f, 0.39999986f};
constexpr float kZoomZ = 3;
constexpr float kZoomSeconds = 0.2f;

// One piece's share of the bar: 1 / 33 = 0.030303, so kDustPieces steps fill it. A new piece count
// needs a new value here too.
constexpr float kIncFactor = 0.030303031f;
constexpr Vec3 kFanTorque{0, 0, 25};

constexpr float kGunAwayX = 20;
constexpr float kGunAwaySeconds = 2;
constexpr Vec3 kSideViewAngles{0, 22, 0};
constexpr Vec3 kSideView{5.32f, 4.8f, 1.2f};
constexpr float kDoorSeconds = 2;
constexpr float kBackSeconds = 0.5f;

}  // namespace

const TypeInfo& AcOuterCleaningController::Type() {
    static const TypeInfo t = Fields<T>("AcOuterCleaningController")
                                  .Op(SUDSY_NAME(closeDoor))
                                  .Op(SUDSY_NAME(reloadScene))
                                  .Op(SUDSY_NAME(BeforeAfterFun))
                                  .Build();
    return t;
}

void AcOuterCleaningController::Awake() {
    incFactor = kIncFactor;
    noOfTask = kDustPieces;
    isGameOver = false;
    // A puff for every piece, made while playing from storage taken now.
    if (particletemplate) engine().KeepRoomForCopies(*particletemplate, kDustPieces);
}

void AcOuterCleaningController::Update() {
    // Once isGameOver is set, a late release must not start the zoom-out below while the end chain
    // is moving the view.
    if (GalleryOpen() || isGameOver) return;
    Transform& gun = vaccumegun.Require().transform();
    // Clamped axis by axis: a gun at x 80 goes back to 69.7 while its y and z stay as they are, so
    // it slides along the wall of the box.
    gun.SetPosition(glm::clamp(gun.position(), kGunMin, kGunMax));

    const Input& input = Input::Current();
    // Press comes before release, so a click that begins and ends in one frame has pressOnUi_ set
    // before the release reads it.
    if (input.GetMouseButtonDown(0)) {
        // A press on a button is not a press on the gun.
        pressOnUi_ = EventSystem::Current().IsPointerOverGameObject();
        if (!pressOnUi_) {
            tween::LocalMoveZ(frame::MainCameraObject().transform(), kZoomZ, kZoomSeconds);
            if (!vaccumsound->isPlaying()) vaccumsound->Play();
        }
    }
    if (input.GetMouseButtonUp(0)) {
        vaccumsound->Stop();
        if (!pressOnUi_)
            tween::LocalMove(frame::MainCameraObject().transform(), kRestView, kZoomSeconds);
        // Cleared last, because the test above still needs the answer from the press.
        pressOnUi_ = false;
    }
    if (input.GetMouseButton(0) && !pressOnUi_) VibrationManager::Instance().SoftVibration();
}

void AcOuterCleaningController::OnParticleCollision(Object& other) {
    if (GalleryOpen()) return;
    if (other.name == "fan") {
        // The torque goes to the body of the fan field, not to the object that was hit. The name
        // only decides that a hit counts as one on the fan.
        frame::Require<Rigidbody>(fan, "fan").AddRelativeTorque(kFanTorque);
        VibrationManager::Instance().MediumVibration();
        return;
    }
    // A piece already taken this frame is on its way out.
    if (other.tag == "dust" && other.activeSelf()) RemoveDust(other);
}

void AcOuterCleaningController::RemoveDust(Object& dust) {
    ++dustcounter;
    frame::TaskStep(*fill, incFactor);
    VibrationManager::Instance().MediumVibration();
    tool_util::Spawn(particletemplate.Require(), dust.transform().position(), Quat(1, 0, 0, 0));
    // Deactivating is what makes the activeSelf test refuse further particles in the same frame,
    // so a piece struck five times still counts once. The puff above has to read the position
    // before the piece goes.
    dust.SetActive(false);
    engine().Destroy(&dust);
    // Checked last, so the 33rd piece has had its bar step, puff and removal before the end
    // begins.
    if (frame::Reached(dustcounter, kDustPieces, endStarted)) StartEnd();
}

void AcOuterCleaningController::StartEnd() {
    // Started after the last step, so the bar ends at 1 whichever lands first.
    tween::FillAmount(*fill, 1, frame::kTaskStepSeconds);
    // The emitter may carry no renderer; the end must start all the same.
    if (auto* r = object().GetComponent<ParticleSystemRenderer>()) r->SetEnabled(false);
    vaccumsound->Stop();
    isGameOver = true;

    Object& end = cam2.Require();
    end.transform().SetPosition(cam1.Require().transform().position());
    end.tag = "MainCamera";
    // cam2 is switched on at cam1's position before cam1 goes off, so there is no moment without a
    // camera.
    end.SetActive(true);
    cam1->SetActive(false);

    Object* tempparent = engine().Find("tempparent");
    if (tempparent == nullptr) throw MissingReference("tempparent (the object by that name)");
    // A child follows its parent's transform, so it has to change parents before the tween below
    // starts.
    frame::RequireChild(*vaccumegun, 0, "vaccumegun")
        .transform()
        .SetParent(&tempparent->transform());

    tween::LocalMoveX(vaccumegun->transform(), kGunAwayX, kGunAwaySeconds)
        .OnComplete(*this, [this] {
            // Turn and move run together, and the chain continues from the move because it is the
            // longer one: 2 s against 0.2 s.
            tween::LocalRotate(cam2->transform(), kSideViewAngles, kZoomSeconds);
            tween::LocalMove(cam2->transform(), kSideView, kGunAwaySeconds)
                .OnComplete(*this, [this] { closeDoor(); });
        });
}

// Each tween waits for the one before, so reloadScene starts 2 + 0.5 + 0.5 = 3 s after the door
// appears.
void AcOuterCleaningController::closeDoor() {
    door.Require().SetActive(true);
    tween::LocalRotate(door->transform(), {0, 360, 0}, kDoorSeconds).OnComplete(*this, [this] {
        doorclosesound->Play();
        tween::LocalRotate(cam2->transform(), {0, 0, 0}, kBackSeconds).OnComplete(*this, [this] {
            tween::LocalMove(cam2->transform(), kRestView, kBackSeconds).OnComplete(*this, [this] {
                engine().StartSequence(*this, reloadScene());
            });
        });
    });
}

// Loads no scene itself: it fills in the parameters and returns the confetti loop's sequence,
// which StartSequence runs. The reveal is reached through the callback, not by a direct call.
Sequence AcOuterCleaningController::reloadScene() {
    frame::ConfettiParams params;
    params.atStart = [this] {
        confetti->SetActive(true);
        confettisound->Play();
    };
    params.passes = 200;
    params.gap = 0.1f;
    params.reveal = [this] { BeforeAfterFun(); };
    params.finalWait = 3;
    return frame::ConfettiLoop(std::move(params));
}

void AcOuterCleaningController::BeforeAfterFun() {
    // The end view is the rest view that closeDoor has just brought cam2 back to.
    frame::BeforeAfter(*this, {.scene = reveal, .revealPosition = {0, 0, 0}, .endView = kRestView});
}

void RegisterAcOuterCleaningControllerTypes(TypeRegistry& registry) {
    registry.Add(AcOuterCleaningController::Type());
}

}  // namespace sudsy
