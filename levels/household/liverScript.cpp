#include "levels/household/liverScript.h"

#include <algorithm>

#include "ads/vibration_manager.h"
#include "flow/level_complete.h"
#include "levels/household/hitObjCar.h"
#include "platform/audio/audio_source.h"
#include "platform/core/log.h"
#include "platform/input/input.h"
#include "platform/paint/components/paint_components.h"
#include "platform/render/particles.h"
#include "platform/render/renderer.h"
#include "platform/touch/touch.h"
#include "platform/tween/tween.h"
#include "platform/ui/ui.h"
#include "tools/clamps.h"

namespace sudsy {

namespace {

using T = liverScript;

constexpr float kLeaveDelay = 0.4f;
constexpr float kLeaveX = -6;
constexpr float kLeaveSeconds = 3;
constexpr float kRollerArrives = 0.1f;
constexpr float kHalfBar = 0.5f;
constexpr int kCleanSlots = 2;
constexpr Vec3 kEndView{0.292f, 1.79f, -0.95f};
constexpr Vec3 kRevealPosition{0, 0, 0};

// Slides a tool off to the left. Its drag and clamp go off first, where it has them, so neither
// fights the slide; a tool without one still leaves, and the level goes on.
Tween SendAway(Object& tool) {
    if (auto* clamp = tool.GetComponent<objLimit>()) clamp->SetEnabled(false);
    if (auto* drag = tool.GetComponent<PlaneDragGesture>()) drag->SetEnabled(false);
    Tween slide = tween::LocalMoveX(tool.transform(), kLeaveX, kLeaveSeconds);
    slide.SetDelay(kLeaveDelay).SetEase(Ease::Linear);
    return slide;
}

}  // namespace

int liverScript::objVal = 0;

const TypeInfo& liverScript::Type() {
    static const TypeInfo t = Fields<T>("liverScript")
                                  .Op(SUDSY_NAME(playVaccumS))
                                  .Op(SUDSY_NAME(stopS))
                                  .Op(SUDSY_NAME(active1))
                                  .Op(SUDSY_NAME(SceneComplete))
                                  .Op(SUDSY_NAME(BeforeAfterFun))
                                  .Build();
    return t;
}

void liverScript::Start() {
    canPress = true;
    objVal = 0;
    stopIt = false;
    itemsReached_ = false;
}

void liverScript::Update() {
    if (GalleryOpen()) return;
    const Input& input = Input::Current();
    if (input.GetMouseButtonDown(0)) toolPress_ = !EventSystem::Current().IsPointerOverGameObject();
    if (canPress) {
        if (input.GetMouseButton(0) && toolPress_) VibrationManager::Instance().SoftVibration();
        if (input.GetMouseButtonDown(0) && toolPress_ && !isactivityend) Pressed();
        if (input.GetMouseButtonUp(0)) Released();
    }
    if (input.GetMouseButtonUp(0)) toolPress_ = false;
    FirstPhaseTest();
    SecondPhaseTest();
}

void liverScript::Pressed() {
    // The roller counts only once it is shown: its own flag stays set while its tool is hidden.
    if (roller->activeInHierarchy()) {
        frame::Require<PresetTween>(roller, "roller").Play();
        part2->Play();
        stopIt = true;
        auto& drag = frame::Require<PlaneDragGesture>(rollerObj, "rollerObj");
        if (!drag.enabled()) drag.SetEnabled(true);
        if (!machine2S->isPlaying()) machine2S->Play();
    }
    if (!canvas->activeInHierarchy() && !playS->isPlaying()) {
        playS->Play();
        airPart->Play();
    }
}

void liverScript::Released() {
    if (roller->activeInHierarchy()) {
        frame::Require<PresetTween>(roller, "roller").Pause();
        part2->Stop();
        machine2S->Stop();
    }
    if (!canvas->activeInHierarchy()) {
        playS->Stop();
        airPart->Stop();
    }
}

void liverScript::FirstPhaseTest() {
    // Two items can land in one physics step, so the count is reached, not met exactly.
    if (!frame::Reached(objVal, kItems, itemsReached_)) return;
    playS->Stop();
    airPart->Stop();
    machine2S->Stop();
    canPress = false;
    objVal = kItemsDone;
    SendAway(machine2.Require()).OnComplete(*this, [this] { engine().Call(*this, "active1"); });
}

void liverScript::SecondPhaseTest() {
    if (!stopIt || !roller->activeInHierarchy() || fillImg->fillAmount() > kCleanAtOrBelow) return;
    canvas->SetActive(false);
    stopIt = false;
    SendAway(rollerObj.Require());
    machine2S->Stop();
    isactivityend = true;
    PutOnCleanMaterial();
    engine().Call(*this, "SceneComplete");
}

void liverScript::PutOnCleanMaterial() {
    if (!mat) {
        Log("liverScript: no clean material (mat) for the gear box");
        return;
    }
    auto& renderer = frame::Require<Renderer>(gearBox, "gearBox");
    // Only the slots the renderer has: a gear box with one material keeps one.
    const int slots = std::min(kCleanSlots, renderer.materialCount());
    for (int k = 0; k < slots; ++k) renderer.SetMaterial(k, mat);
    // NOTE: our layers draw over whatever material the renderer holds, so the dirt that is left
    // stops showing once the clean material is on (its texels and counts stay as they are).
    if (auto* layer = gearBox->GetComponent<PaintableLayer>()) layer->opacity = 0;
}

void liverScript::playVaccumS() {
    if (!playS->isPlaying()) playS->Play();
}

void liverScript::stopS() {
    playS->Stop();
}

Sequence liverScript::active1() {
    playS->Stop();
    frame::TaskStepTo(frame::Require<Image>(fill, "fill"), kHalfBar);
    co_await Wait(kRollerArrives);
    rollerObj->SetActive(true);
    frame::Require<PlaneDragGesture>(rollerObj, "rollerObj").SetEnabled(false);
    canvas->SetActive(true);
    canPress = true;
}

Sequence liverScript::SceneComplete() {
    frame::TaskStepTo(frame::Require<Image>(fill, "fill"), 1);
    Ref<AudioSource> shineSound;
    if (shineFx) shineSound = shineFx->object().GetComponent<AudioSource>();
    frame::PlayEndEffect(shineFx, shineSound);
    co_await Wait(2);
    BeforeAfterFun();
    co_await Wait(3);
    frame::HandOff();
}

void liverScript::BeforeAfterFun() {
    frame::BeforeAfter(*this,
                       {.scene = reveal, .revealPosition = kRevealPosition, .endView = kEndView});
}

void RegisterGearBoxTypes(TypeRegistry& registry) {
    registry.Add(liverScript::Type());
    RegisterHitObjCarTypes(registry);
}

}  // namespace sudsy
