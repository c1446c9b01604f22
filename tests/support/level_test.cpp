/*
 * Lets a test act as the player of a booted level. BootScene comes first, since the gestures and
 * waits all work on the game it stores; they send pointer events and step whole frames, so nothing
 * moves between calls. TearDown then checks the recorded log and closes the game.
 */
#include "tests/support/level_test.h"

#include <unistd.h>

#include <algorithm>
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
    // Clears any mask from an earlier call, so a share of 1 covers the whole layer.
    layer.mask = {};
    if (share < 1) {
        layer.mask.shape = MaskShape::UvRect;
        layer.mask.center = {0.5f, 0.5f};
        // The side is the square root of the share: 0.25 gives a half size of 0.25, a square from
        // 0.25 to 0.75.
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
    // Still null when the boot failed, as TearDown runs then too.
    if (game_) game_->Shutdown();
    game_.reset();
    SetLogToStderr(true);
}

void LevelSceneTest::ScaledSeconds(double seconds) {
    // Scene time must be advancing, or the loop never ends; use Seconds while the gallery holds
    // time still.
    const double until = engine().time.sceneTime + seconds;
    while (engine().time.sceneTime < until) Frames(1);
}

Vec2 LevelSceneTest::ButtonPoint(const std::string& name) {
    auto p = UiElementCenter(engine(), name);
    EXPECT_TRUE(p.has_value()) << name;
    // A missing element has already failed the test, but the caller carries on with the point (0,
    // 0).
    return p.value_or(Vec2{0});
}

void LevelSceneTest::Tap(const std::string& name) {
    const Vec2 at = ButtonPoint(name);
    input().PointerDown(at);
    Frames(1);
    input().PointerUp(at);
    Frames(1);
}

void LevelSceneTest::ScrubScreen(double seconds, int rows) {
    const Vec2 size = input().screenSize();
    // Clear of the top bar (the skip and gallery buttons reach down to about 0.74 of the
    // height) and of the bottom buttons.
    const float top = size.y * 0.73f;
    const float bottom = size.y * 0.18f;
    // At least one frame per row: 2 seconds at 60 frames a second over 12 rows gives 120 frames,
    // 10 to a row.
    const int frames = std::max(rows, static_cast<int>(std::ceil(seconds / dt_)));
    auto at = [&](int k) {
        const float t = static_cast<float>(k) / static_cast<float>(frames);
        const float row = t * static_cast<float>(rows);
        // At the last frame row equals rows, so the clamp keeps the pointer at the end of the last
        // row.
        const int r = std::min(rows - 1, static_cast<int>(row));
        float across = row - static_cast<float>(r);
        // Odd rows run right to left, so each row starts on the side where the one before ended.
        if (r % 2 == 1) across = 1 - across;
        const float y = top + (bottom - top) * static_cast<float>(r) / std::max(1, rows - 1);
        return Vec2{size.x * (0.05f + 0.9f * across), y};
    };
    input().PointerDown(at(0));
    Frames(1);
    for (int k = 1; k <= frames; ++k) {
        input().PointerMove(at(k));
        Frames(1);
    }
    input().PointerUp(at(frames));
    Frames(1);
}

void LevelSceneTest::OpenGallery() {
    LevelCompleteScript::i.Require().GalleryButton();
    Seconds(0.4);  // the panel scales in, then time stops
    ASSERT_TRUE(LevelCompleteScript::i->isgalleryActive);
}

}  // namespace sudsy::test
