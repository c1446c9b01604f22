/*
 * Gates the vacuuming round with flags and ends it when two conditions meet. Start keeps
 * updateController up while the camera flies in, and the flight's completion hands the drag, the
 * camera follow and the input to the player. From then on Update first tests for the end and then
 * reads presses, while collisions arrive separately through OnTriggerEnter and raise HitCount and
 * the bar. dustFun joins the two paths: it compares the floor's coverage and HitCount with their
 * limits and starts SceneComplete, which shuts input off again.
 */
#include "levels/appliance/RoomCleaningScript.h"

#include <algorithm>

#include "ads/vibration_manager.h"
#include "flow/level_complete.h"
#include "platform/audio/audio_source.h"
#include "platform/constraint/constraint.h"
#include "platform/core/log.h"
#include "platform/input/input.h"
#include "platform/paint/components/paint_components.h"
#include "platform/render/particles.h"
#include "platform/touch/touch.h"
#include "platform/tween/tween.h"
#include "platform/ui/ui.h"
#include "tools/clamps.h"

namespace sudsy {

namespace {

using T = RoomCleaningScript;

constexpr float kPaintDelay = 3;
constexpr float kFloorClean = 0.002f;
// Four fewer than the 32 steps the bar is divided into: from an empty bar, 28 objects reach 28 *
// 0.03125 = 0.875, and dustFun fills the rest.
constexpr int kObjectsNeeded = 28;
constexpr Vec3 kPlayView{-0.34f, 13, 14};
constexpr float kFollowSourceWeight = 0.5f;
constexpr float kFollowWeight = 0.43f;
constexpr float kToBinSeconds = 0.3f;
constexpr float kShrinkSeconds = 1;
constexpr Vec3 kBinScale{0.6f, 0.6f, 0.6f};
constexpr float kMinPitch = 0.8f, kMaxPitch = 1.5f;
constexpr Vec3 kEndView{-0.34f, 17.3f, 26};
constexpr Vec3 kRevealPosition{3.74f, -0.76f, 4.42f};
constexpr const char* kCollectable = "SmallObjects";
constexpr const char* kCollectedTag = "Player";

}  // namespace

const TypeInfo& RoomCleaningScript::Type() {
    static const TypeInfo t = Fields<T>("RoomCleaningScript")
                                  .Op(SUDSY_NAME(BoolFun))
                                  .Op(SUDSY_NAME(dustFun))
                                  .Op(SUDSY_NAME(SceneComplete))
                                  .Op(SUDSY_NAME(BeforeAfterFun))
                                  .Build();
    return t;
}

void RoomCleaningScript::Start() {
    noOfTask = 32;
    incFactor = 0.03125f;
    frame::Require<RigidbodyDragTranslate>(object(), "the vacuum").SetEnabled(false);
    VacumeContraint = ConstraintSource::Of(Vacum.Require().transform(), kFollowSourceWeight);
    DustController = false;
    Green.Require().SetActive(false);
    Red.Require().SetActive(false);
    updateController = true;
    HitCount = 0;
    barTarget = frame::Require<Image>(fill, "fill").fillAmount();
    CCRoom = engine().FindObjectOfType<CoverageCounterComponent>();
    frame::SchedulePaintEnabler(*this, "BoolFun", kPaintDelay);
    auto& constraint = frame::Require<PositionConstraint>(Cam, "Cam");
    // The vacuum joins as a source in the completion below, so the constraint does not pull the
    // camera toward it during the one-second flight to the play view.
    constraint.RemoveSource(0);
    tween::Move(Cam->transform(), kPlayView, 1).SetEase(Ease::Linear).OnComplete(*this, [this] {
        auto& follow = frame::Require<PositionConstraint>(Cam, "Cam");
        follow.AddSource(VacumeContraint);
        follow.constraintActive = true;
        follow.weight = kFollowWeight;
        frame::Require<RigidbodyDragTranslate>(object(), "the vacuum").SetEnabled(true);
        frame::Require<ClampScript>(object(), "the vacuum").SetEnabled(true);
        updateController = false;
    });
}

void RoomCleaningScript::BoolFun() {
    DustController = true;
}

void RoomCleaningScript::Update() {
    if (updateController) return;
    // This call may start the ending, which raises updateController again; the second test then
    // keeps a press in the same frame from restarting the motor that SceneComplete stopped.
    dustFun();
    if (updateController) return;
    const Input& input = Input::Current();
    // A press that starts on a button does not start the vacuum.
    if (input.GetMouseButtonDown(0) && !EventSystem::Current().IsPointerOverGameObject())
        Switch(true);
    // A release counts wherever the pointer is, so a press that began on the floor and ends over a
    // button still stops the motor.
    if (input.GetMouseButtonUp(0)) Switch(false);
}

void RoomCleaningScript::Switch(bool on) {
    Dust.Require().SetActive(on);
    Green->SetActive(on);
    Red.Require().SetActive(!on);
    tween::PlayById(on ? "A" : "B");
    tween::PauseById(on ? "B" : "A");
    AudioSource& motor = frame::Require<AudioSource>(object(), "the vacuum");
    if (on)
        motor.Play();
    else
        motor.Stop();
}

void RoomCleaningScript::dustFun() {
    // hasCounted is tested before the ratio, because a counter without a result could otherwise
    // pass for a clean floor.
    if (!DustController || !CCRoom || !CCRoom->hasCounted()) return;
    if (CCRoom->alphaRatio() >= kFloorClean || HitCount < kObjectsNeeded) return;
    // Lowered before the sequence starts, so the next call returns at the top and the ending is
    // started once.
    DustController = false;
    Image& bar = frame::Require<Image>(fill, "fill");
    tween::FillAmount(bar, bar.fillAmount() + incFactor + 1, 1);
    engine().StartSequence(*this, SceneComplete());
}

void RoomCleaningScript::OnTriggerEnter(Collider& other) {
    Object& item = other.object();
    // The tag changes at once: a second physics step in the same frame does not count it again.
    if (item.name != kCollectable || item.tag == kCollectedTag) return;
    Collect(item);
}

Object* RoomCleaningScript::RandomSlot() {
    if (ALlPositions.empty()) {
        if (frame::Once(emptyBinLogged)) Log("RoomCleaningScript: ALlPositions is empty");
        return nullptr;
    }
    // Range includes both ends: five slots give last = 4 and a draw from 0 to 4. A drawn slot
    // stays in the list, so several objects may share it.
    const int last = static_cast<int>(ALlPositions.size()) - 1;
    return ALlPositions[engine().random.Range(0, last)].get();
}

void RoomCleaningScript::Collect(Object& item) {
    VibrationManager::Instance().SoftVibration();
    // The bar stays short of full until the floor is clean too.
    barTarget = std::min(barTarget + incFactor, 1 - incFactor / 2);
    // From an empty bar, 31 objects give 0.96875; the 32nd would give 1 and is held at 1 -
    // 0.015625 = 0.984375. The sum lives in barTarget, so it does not depend on the fill the bar
    // shows at this moment.
    frame::TaskStepTo(frame::Require<Image>(fill, "fill"), barTarget);
    AudioSource& suck = frame::Require<AudioSource>(VaccumeSuck, "VaccumeSuck");
    suck.SetPitch(engine().random.Range(kMinPitch, kMaxPitch));
    suck.Play();
    item.tag = kCollectedTag;
    if (auto* collider = item.GetComponent<Collider>()) collider->SetEnabled(false);
    // Counted before a slot is sought: with an empty slot list the object still counts toward the
    // 28 and simply stays attached to the vacuum.
    ++HitCount;
    item.transform().SetParent(&transform());
    Object* slot = RandomSlot();
    if (slot == nullptr) return;
    // The move is killed with the item, so its completion always finds the item; two pointers
    // keep the callback in place, where a handle would put it on the heap.
    Transform* moved = &item.transform();
    tween::Move(*moved, slot->transform().position(), kToBinSeconds)
        .OnComplete(*this, [this, moved] {
            // The object shrinks over the next second while it jumps to a slot drawn anew, which
            // may differ from the one it flew to.
            tween::Scale(*moved, kBinScale, kShrinkSeconds);
            if (Object* again = RandomSlot()) moved->SetPosition(again->transform().position());
        });
}

Sequence RoomCleaningScript::SceneComplete() {
    frame::Require<AudioSource>(VacOff, "VacOff").Play();
    tween::PlayById("B");
    tween::PauseById("A");
    frame::Require<AudioSource>(object(), "the vacuum").Stop();
    updateController = true;
    // A constraint left in place would work against the camera step to the end view, so it goes
    // first. A missing camera or constraint is accepted here.
    if (auto* constraint = Cam ? Cam->GetComponent<PositionConstraint>() : nullptr)
        engine().Destroy(constraint);
    frame::Require<RigidbodyDragTranslate>(object(), "the vacuum").SetEnabled(false);
    engine().Destroy(&frame::RequireChild(object(), 0, "the vacuum's dust effect"));
    co_await Wait(3);
    frame::CameraStep(*this, {.localPosition = kEndView, .camera = Cam.get()}, [this] {
        // The effect's sound sits on its own object.
        Ref<AudioSource> sound;
        if (EndPs) sound = EndPs->object().GetComponent<AudioSource>();
        frame::PlayEndEffect(EndPs, sound);
    });
    // Counted from the start of the camera step, not its end. The reveal comes 5 s after the
    // ending began and the hand-off 10 s after.
    co_await Wait(2);
    BeforeAfterFun();
    co_await Wait(5);
    frame::HandOff();
}

void RoomCleaningScript::BeforeAfterFun() {
    frame::BeforeAfter(*this,
                       {.scene = reveal, .revealPosition = kRevealPosition, .endView = kEndView});
}

void RegisterRoomCleaningScriptTypes(TypeRegistry& registry) {
    registry.Add(RoomCleaningScript::Type());
}

}  // namespace sudsy
