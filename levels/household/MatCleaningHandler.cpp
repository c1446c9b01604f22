#include "levels/household/MatCleaningHandler.h"

#include <algorithm>
#include <string>

#include "ads/vibration_manager.h"
#include "flow/level_complete.h"
#include "platform/audio/audio_source.h"
#include "platform/core/log.h"
#include "platform/input/input.h"
#include "platform/render/renderer.h"
#include "platform/tween/tween.h"
#include "platform/ui/ui.h"
#include "tools/held_tool.h"
#include "tools/sponge.h"

namespace sudsy {

namespace {

using T = MatCleaningHandler;

// The clean material goes into the first two slots.
constexpr int kCleanSlots = 2;
constexpr Vec3 kRevealPosition{-0.1f, 0, 0};

// Walked in place, in the order a search of the children lists them, so that it needs no list.
template <class C>
void DisableAll(Object& root) {
    for (const auto& c : root.components())
        if (auto* t = dynamic_cast<C*>(c.get()); t != nullptr && c->alive()) t->SetEnabled(false);
    for (Transform* child : root.transform().children()) DisableAll<C>(child->object());
}

}  // namespace

const TypeInfo& MatCleaningHandler::Type() {
    static const TypeInfo t = Fields<T>("MatCleaningHandler")
                                  .Op(SUDSY_NAME(reloadScene))
                                  .Op(SUDSY_NAME(BeforeAfterFun))
                                  .Build();
    return t;
}

void MatCleaningHandler::Start() {
    frame::Require<Renderer>(carmat, "carmat");
    _chcounter = &frame::Require<CoverageCounterComponent>(carmat, "carmat");
    noOfTask = 1;
    incFactor = 1;
}

void MatCleaningHandler::Update() {
    if (GalleryOpen()) return;
    const float ratio = _chcounter->alphaRatio();
    Log(FloatText(ratio));
    // A counter that has not counted yet reads 0; one that has may truly reach 0 in one frame.
    if (!isend && _chcounter->hasCounted() && ratio <= kCleanAtMost) MatClean();
    Pointer();
}

void MatCleaningHandler::Pointer() {
    const Input& input = Input::Current();
    if (input.GetMouseButtonDown(0) && !isend &&
        !EventSystem::Current().IsPointerOverGameObject()) {
        spraying_ = true;
        spraysound->Play();
    }
    if (input.GetMouseButton(0) && spraying_ && !isend)
        VibrationManager::Instance().SoftVibration();
    if (input.GetMouseButtonUp(0)) {
        spraying_ = false;
        spraysound->Stop();
    }
}

void MatCleaningHandler::MatClean() {
    // Everything that can be missing is looked up before the once flag is set, so a broken scene
    // stops here and not halfway through the end.
    Renderer& renderer = frame::Require<Renderer>(carmat, "carmat");
    PaintableLayer& mud = frame::Require<PaintableLayer>(carmat, "carmat");
    Object& tool = spraytool.Require();
    isend = true;

    const int slots = std::min(kCleanSlots, renderer.materialCount());
    if (slots < kCleanSlots)
        Log("MatCleaningHandler: carmat has " + std::to_string(renderer.materialCount()) +
            " of its " + std::to_string(kCleanSlots) +
            " material slots; the clean material goes into those");
    for (int k = 0; k < slots; ++k) renderer.SetMaterial(k, newmat);
    // NOTE: our layers draw over the renderer's material, where the clean material was meant to
    // replace the muddy look; so the last of the mud stops showing (its texels and counts stay).
    mud.opacity = 0;

    SwitchOffTool();
    tween::LocalMoveX(tool.transform(), kToolAwayX, kToolAwaySeconds).OnComplete(*this, [this] {
        engine().StartSequence(*this, reloadScene());
    });
}

void MatCleaningHandler::SwitchOffTool() {
    // The gun leaves by its tween alone: nothing may pull it back under the pointer or paint on.
    Object& tool = spraytool.Require();
    DisableAll<HeldTool>(tool);
    DisableAll<Drag>(tool);
    DisableAll<PaintBrush>(tool);
}

Sequence MatCleaningHandler::reloadScene() {
    frame::ConfettiParams params;
    params.firstWait = 1;
    params.atStart = [this] {
        confetti->SetActive(true);
        frame::TaskStep(*fill, incFactor);
    };
    params.passes = 150;
    params.gap = 0;
    params.reveal = [this] { BeforeAfterFun(); };
    params.finalWait = 2;
    return frame::ConfettiLoop(std::move(params));
}

void MatCleaningHandler::BeforeAfterFun() {
    frame::BeforeAfter(*this, {.scene = reveal,
                               .revealPosition = kRevealPosition,
                               .cameraStep = frame::BeforeAfterParams::CameraStepKind::None});
}

void RegisterMatCleaningHandlerTypes(TypeRegistry& registry) {
    registry.Add(MatCleaningHandler::Type());
}

}  // namespace sudsy
