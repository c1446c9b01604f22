#include "levels/vehicle/SeatCleaningController.h"

#include <algorithm>
#include <string>

#include "ads/vibration_manager.h"
#include "flow/level_complete.h"
#include "levels/frame/frame.h"
#include "platform/audio/audio_source.h"
#include "platform/input/input.h"
#include "platform/paint/components/paint_components.h"
#include "platform/render/renderer.h"
#include "platform/touch/touch.h"
#include "platform/tween/tween.h"
#include "platform/ui/ui.h"

namespace sudsy {

namespace {

using T = SeatCleaningController;

constexpr int kBeads = 16;
constexpr const char* kBeadTag = "bead";
constexpr size_t kBeadsKept = 64;
constexpr int kVacuumLook = 0;
constexpr int kMouth = 2;
constexpr int kBin = 3;
constexpr float kToBinSeconds = 0.1f;
constexpr float kToMouthSeconds = 0.15f;

constexpr float kSeatThresholds[3] = {0.78f, 0.8f, 0.69f};

// The vacuum stays over the seats, at one height.
constexpr float kVacuumXMin = 3.960869f, kVacuumXMax = 5.12f;
constexpr float kVacuumY = 1.042f;
constexpr float kVacuumZMin = -1.373096f, kVacuumZMax = -0.16f;

constexpr float kVacuumLeaveY = 20;
constexpr float kVacuumLeaveSeconds = 1.2f;
constexpr Vec3 kSpongeView{4.65f, 3.7f, 0.8f};
constexpr Vec3 kSpongeReady{4.588f, 0.73f, -0.695f};
constexpr float kSpongeLeaveY = 20;
constexpr Vec3 kEndView{4.68f, 2.8f, 0.47f};
constexpr Vec3 kRevealPosition{0, 0, 0};

// The clean material goes into these slots, where a seat has them.
constexpr int kCleanSlots = 2;

}  // namespace

Ref<SeatCleaningController> SeatCleaningController::instance = [] {
    Ref<SeatCleaningController> r;
    r.SetFieldName("SeatCleaningController.instance");
    return r;
}();

const TypeInfo& SeatCleaningController::Type() {
    static const TypeInfo t = Fields<T>("SeatCleaningController")
                                  .Op(SUDSY_NAME(moveOffBead))
                                  .Op(SUDSY_NAME(reloadScene))
                                  .Op(SUDSY_NAME(BeforeAfterFun))
                                  .Build();
    return t;
}

void SeatCleaningController::Awake() {
    // Every bead of the scene may be pulled; the list has room for them from the load.
    pulled.reserve(kBeadsKept);
}

void SeatCleaningController::Start() {
    if (!instance) instance = this;
    paintchannelcounter = &frame::Require<CoverageCounterComponent>(
        frame::RequireItem(seats, 0, "seats"), "seats[0]");
    paintchannelcounter1 = &frame::Require<CoverageCounterComponent>(
        frame::RequireItem(seats, 1, "seats"), "seats[1]");
    paintchannelcounter2 = &frame::Require<CoverageCounterComponent>(
        frame::RequireItem(seats, 2, "seats"), "seats[2]");
}

void SeatCleaningController::OnTriggerEnter(Collider& other) {
    if (GalleryOpen()) return;
    Object& bead = other.object();
    if (bead.tag != kBeadTag) return;
    // Pulled once: a bead in flight can leave and enter the trigger again.
    if (std::any_of(pulled.begin(), pulled.end(),
                    [&](const Ref<Object>& b) { return b.get() == &bead; }))
        return;
    pulled.emplace_back(&bead);
    VibrationManager::Instance().MediumVibration();
    PullIn(bead);
}

void SeatCleaningController::PullIn(Object& bead) {
    // The world positions are the local targets as they are: the beads sit at the scene's root.
    Object& bin = frame::RequireChild(object(), kBin, "the vacuum's bin");
    Ref<Object> held(&bead);
    tween::LocalMove(bead.transform(), bin.transform().position(), kToBinSeconds)
        .OnComplete(*this, [this, held] {
            if (!held) return;
            Object& mouth = frame::RequireChild(object(), kMouth, "the vacuum's mouth");
            tween::LocalMove(held->transform(), mouth.transform().position(), kToMouthSeconds)
                .OnComplete(*this, [this, held] {
                    if (!held) return;
                    Object& into = frame::RequireChild(object(), kBin, "the vacuum's bin");
                    Object& at = frame::RequireChild(object(), kMouth, "the vacuum's mouth");
                    held->transform().SetParent(&into.transform());
                    held->transform().SetPosition(at.transform().position());
                });
        });
}

void SeatCleaningController::Update() {
    if (GalleryOpen()) return;
    const Input& input = Input::Current();
    // Press and release each on their own: a tap within one frame starts and stops the sound.
    if (input.GetMouseButtonDown(0) && !EventSystem::Current().IsPointerOverGameObject() &&
        isbeadincomplete && !vacumsound->isPlaying())
        vacumsound->Play();
    if (input.GetMouseButtonUp(0)) vacumsound->Stop();

    // Live from the first frame: a counter that has not counted yet ends nothing, one that reads
    // 0 after counting (a seat scrubbed fully clean) does.
    const CoverageCounterComponent* counters[3] = {
        paintchannelcounter.get(), paintchannelcounter1.get(), paintchannelcounter2.get()};
    bool clean = true;
    for (int k = 0; k < 3; ++k) {
        if (counters[k] == nullptr) throw MissingReference("seats[" + std::to_string(k) + "]");
        clean =
            clean && counters[k]->hasCounted() && counters[k]->alphaRatio() <= kSeatThresholds[k];
    }
    if (clean) {
        foamspray->Stop();
        if (frame::Once(isend)) SeatsClean();
    }

    Object& bin = frame::RequireChild(object(), kBin, "the vacuum's bin");
    if (frame::Reached(bin.transform().childCount(), kBeads, isbeadend)) BeadsCollected();

    // The leaving vacuum is not held down: its drag is gone with the bead task.
    if (!isspongemove && !isbeadend) {
        Transform& t = transform();
        const Vec3 p = t.position();
        t.SetPosition({std::clamp(p.x, kVacuumXMin, kVacuumXMax), kVacuumY,
                       std::clamp(p.z, kVacuumZMin, kVacuumZMax)});
    }
}

void SeatCleaningController::SeatsClean() {
    // The sponge follows only objects named "seat".
    for (Ref<Object>& seat : seats)
        if (seat) seat->name.clear();
    frame::Require<DragTranslate>(sponge, "sponge").SetEnabled(false);
    tween::LocalMoveY(sponge->transform(), kSpongeLeaveY, 1);
    for (Ref<Object>& seat : seats) {
        if (!seat) continue;
        Renderer& renderer = frame::Require<Renderer>(*seat, "seats");
        for (int slot = 0; slot < std::min(kCleanSlots, renderer.materialCount()); ++slot)
            renderer.SetMaterial(slot, newseatmat);
        // NOTE: our layers draw over the renderer's materials, so the rest of the dirt stops
        // showing for the clean material to be seen (its texels and counts stay as they are).
        if (auto* layer = seat->GetComponent<PaintableLayer>()) layer->opacity = 0;
    }
    engine().StartSequence(*this, reloadScene());
}

void SeatCleaningController::BeadsCollected() {
    isbeadincomplete = false;
    vacumsound->Stop();
    frame::RequireChild(object(), kVacuumLook, "the vacuum's look").SetActive(false);
    if (auto* drag = object().GetComponent<PlaneDragGesture>()) engine().Destroy(drag);
    frame::RequireChild(object(), kBin, "the vacuum's bin").SetActive(false);
    engine().Invoke(*this, "moveOffBead", 1);
}

void SeatCleaningController::moveOffBead() {
    const Vec3 at = transform().position();
    tween::LocalMove(transform(), {at.x, kVacuumLeaveY, at.z}, kVacuumLeaveSeconds)
        .OnComplete(*this, [this] {
            frame::Require<Renderer>(object(), "the vacuum").SetEnabled(false);
            tween::LocalMove(frame::MainCameraObject().transform(), kSpongeView, 1)
                .OnComplete(*this, [this] {
                    frame::Require<Renderer>(object(), "the vacuum").SetEnabled(false);
                    tween::LocalMove(sponge->transform(), kSpongeReady, 1)
                        .OnComplete(*this, [this] {
                            isspongemove = true;
                            sponge->SetActive(true);
                            frame::Require<DragTranslate>(sponge, "sponge").SetEnabled(true);
                            for (Ref<Object>& sibling : spongesiblings)
                                if (sibling) sibling->SetActive(true);
                        });
                });
        });
}

Sequence SeatCleaningController::reloadScene() {
    frame::ConfettiParams params;
    params.firstWait = 1;
    params.atStart = [this] {
        confetti->SetActive(true);
        confettisound->Play();
    };
    params.passes = 150;
    params.gap = 0.12f;
    params.reveal = [this] { BeforeAfterFun(); };
    params.finalWait = 2;
    return frame::ConfettiLoop(std::move(params));
}

void SeatCleaningController::BeforeAfterFun() {
    frame::BeforeAfter(*this,
                       {.scene = reveal, .revealPosition = kRevealPosition, .endView = kEndView});
}

void RegisterSeatCleaningControllerTypes(TypeRegistry& registry) {
    registry.Add(SeatCleaningController::Type());
}

}  // namespace sudsy
