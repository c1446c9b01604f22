/*
 * Counts presses on the scene, shrinks the dirt object by the share of presses made, and runs the
 * ending once enough have been made. Start arms the delayed PaintEnabler, and Update does the
 * rest: presses count at once, while the completion test waits for paintController. The
 * is_SceneComplete flag ends the counting and guards the start of SceneComplete, which passes
 * through a camera callback to the reveal and then hands off.
 */
#include "levels/frame/test_level.h"

#include <algorithm>

#include "ads/vibration_manager.h"
#include "levels/frame/frame.h"
#include "platform/audio/audio_source.h"
#include "platform/input/input.h"
#include "platform/render/particles.h"
#include "platform/ui/ui.h"

namespace sudsy {

const TypeInfo& TestLevelScript::Type() {
    static const TypeInfo t = Fields<TestLevelScript>("TestLevelScript")
                                  .Op(SUDSY_NAME(PaintEnabler))
                                  .Op(SUDSY_NAME(SceneComplete))
                                  .Op(SUDSY_NAME(BeforeAfterFun))
                                  .Build();
    return t;
}

void TestLevelScript::Start() {
    paintController = false;
    is_SceneComplete = false;
    frame::SchedulePaintEnabler(*this, "PaintEnabler");
    incFactor = frame::IncFactor(noOfTask);
    reveal.BeforeAfterCanvas->SetActive(false);
    // The size set in the scene is kept because each press scales from it; scaling the current
    // size instead would compound the shrink.
    dirtScale = Dirt->transform().localScale();
}

void TestLevelScript::PaintEnabler() {
    paintController = true;
}

void TestLevelScript::Update() {
    if (GalleryOpen()) return;
    const Input& input = Input::Current();
    if (input.GetMouseButtonDown(0) && !EventSystem::Current().IsPointerOverGameObject() &&
        !is_SceneComplete) {
        // Strokes before the delay still count; only the test waits for it.
        ++scrubCount;
        VibrationManager::Instance().SoftVibration();
        // With 5 scrubs needed, the third press leaves 1 - 3/5 = 0.4 of the size. The floor of 0
        // matters when presses run past the needed number before the delay is over.
        const float left = std::max(
            0.0f, 1.0f - static_cast<float>(scrubCount) / static_cast<float>(scrubsNeeded));
        Dirt->transform().SetLocalScale(dirtScale * left);
    }
    // Once comes last, so the flag is not touched until the other two tests hold.
    if (paintController && scrubCount >= scrubsNeeded && frame::Once(is_SceneComplete)) {
        frame::TaskStep(*fill, incFactor);
        engine().StartSequence(*this, SceneComplete());
    }
}

Sequence TestLevelScript::SceneComplete() {
    Dirt->SetActive(false);
    co_await Wait(0.5f);
    frame::CameraStep(*this, {.localPosition = endView, .duration = 0.25f, .delay = 0.2f}, [this] {
        frame::PlayEndEffect(Shine_Vfx, EndSfx);
        BeforeAfterFun();
    });
    // The camera step is not awaited, so this wait runs beside its 0.2 s delay and 0.25 s move,
    // which leaves about 2 s for the reveal.
    co_await Wait(2.5f);
    frame::HandOff();
}

void TestLevelScript::BeforeAfterFun() {
    frame::BeforeAfter(*this,
                       {.scene = reveal, .revealPosition = revealPosition, .endView = endView});
}

void RegisterTestLevelTypes(TypeRegistry& registry) {
    registry.Add(TestLevelScript::Type());
}

}  // namespace sudsy
