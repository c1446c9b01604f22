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
    using T = TestLevelScript;
    static const TypeInfo t = TypeBuilder<T>("TestLevelScript")
                                  .Field("fill", &T::fill)
                                  .Field("BeforeAfterCanvas", &T::BeforeAfterCanvas)
                                  .Field("HalfDirtyMesh", &T::HalfDirtyMesh)
                                  .Field("BeforeText", &T::BeforeText)
                                  .Field("AfterText", &T::AfterText)
                                  .Field("Woosh", &T::Woosh)
                                  .Field("InterfaceSFx", &T::InterfaceSFx)
                                  .Field("Shine_Vfx", &T::Shine_Vfx)
                                  .Field("EndSfx", &T::EndSfx)
                                  .Field("Dirt", &T::Dirt)
                                  .Field("noOfTask", &T::noOfTask)
                                  .Field("scrubsNeeded", &T::scrubsNeeded)
                                  .Field("endView", &T::endView)
                                  .Field("revealPosition", &T::revealPosition)
                                  .Op("PaintEnabler", &T::PaintEnabler)
                                  .Op("SceneComplete", &T::SceneComplete)
                                  .Op("BeforeAfterFun", &T::BeforeAfterFun)
                                  .Build();
    return t;
}

void TestLevelScript::Start() {
    paintController = false;
    is_SceneComplete = false;
    frame::SchedulePaintEnabler(*this, "PaintEnabler");
    incFactor = frame::IncFactor(noOfTask);
    BeforeAfterCanvas->SetActive(false);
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
        const float left = std::max(
            0.0f, 1.0f - static_cast<float>(scrubCount) / static_cast<float>(scrubsNeeded));
        Dirt->transform().SetLocalScale(dirtScale * left);
    }
    if (paintController && scrubCount >= scrubsNeeded && frame::Once(is_SceneComplete)) {
        frame::TaskStep(*fill, incFactor);
        engine().StartSequence(*this, SceneComplete());
    }
}

Sequence TestLevelScript::SceneComplete() {
    Dirt->SetActive(false);
    co_await Wait(0.5f);
    frame::CameraMove move;
    move.localPosition = endView;
    frame::CameraStep(*this, move, [this] {
        frame::PlayEndEffect(Shine_Vfx, EndSfx);
        BeforeAfterFun();
    });
    co_await Wait(2.5f);
    frame::HandOff();
}

void TestLevelScript::BeforeAfterFun() {
    frame::BeforeAfterParams reveal = frame::RevealOf(*this);
    reveal.revealPosition = revealPosition;
    reveal.endView = endView;
    frame::BeforeAfter(*this, reveal);
}

void RegisterTestLevelTypes(TypeRegistry& registry) {
    registry.Add(TestLevelScript::Type());
}

}  // namespace sudsy
