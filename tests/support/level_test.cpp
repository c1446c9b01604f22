#include "tests/support/level_test.h"

#include <unistd.h>

#include <filesystem>

#include "flow/level_complete.h"
#include "flow/run_state.h"
#include "platform/core/log.h"
#include "platform/paint/components/paint_components.h"
#include "platform/prefs/prefs.h"
#include "platform/ui/ui.h"

namespace sudsy::test {

std::unique_ptr<Game> BootLevel(const std::string& scene, const RunState& state,
                                std::string& error) {
    auto game = BootLevel(scene, state.dt, state.fills, error);
    if (!game) return nullptr;
    if (state.diamonds != 0) Prefs::Current().SetInt(keys::kDiamonds, state.diamonds);
    if (state.reward) GameManager::i.Require().reward = true;
    return game;
}

void FillAlpha(PaintableLayer& layer, float alpha, float share) {
    layer.color.a = alpha;
    layer.pattern = PatternKind::Solid;
    layer.mask = {};
    if (share < 1) {
        layer.mask.shape = MaskShape::UvRect;
        layer.mask.center = {0.5f, 0.5f};
        layer.mask.halfSize = Vec2(std::sqrt(share) * 0.5f);
        layer.outside = {1, 1, 1, 0};
    }
    layer.Refill();
}

void LevelSceneTest::BootScene(const std::string& scene, const RunState& state) {
    dt_ = state.dt;
    std::string error;
    game_ = BootLevel(scene, state, error);
    ASSERT_NE(game_, nullptr) << error;
}

void LevelSceneTest::TearDown() {
    ExpectNoHandlerErrors(recorder_.events());
    if (game_) game_->Shutdown();
    game_.reset();
    SetLogToStderr(true);
}

void LevelSceneTest::ScaledSeconds(double seconds) {
    const double until = engine().time.sceneTime + seconds;
    while (engine().time.sceneTime < until) Frames(1);
}

Vec2 LevelSceneTest::ButtonPoint(const std::string& name) {
    auto p = UiElementCenter(engine(), name);
    EXPECT_TRUE(p.has_value()) << name;
    return p.value_or(Vec2{0});
}

void LevelSceneTest::OpenGallery() {
    LevelCompleteScript::i.Require().GalleryButton();
    Seconds(0.4);  // the panel scales in, then time stops
    ASSERT_TRUE(LevelCompleteScript::i->isgalleryActive);
}

}  // namespace sudsy::test
