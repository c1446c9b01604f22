// The leftover-dirt hint in real levels: off in a headless run unless asked for, and when asked,
// a ring over the level's dirt that keeps clear of the level's buttons.
#include <gtest/gtest.h>

#include "app/game.h"
#include "levels/frame/frame.h"
#include "platform/core/log.h"
#include "platform/ui/ui.h"

namespace sudsy {
namespace {

constexpr float kDt = 1.0f / 30;

// Returns null after recording the failure, so callers must assert on the result before using the
// game.
std::unique_ptr<Game> Boot(const std::string& scene, bool hints) {
    Options options;
    options.mode = Options::Mode::Headless;
    options.headless = true;
    options.scene = scene;
    options.dt = kDt;
    options.hints = hints;
    auto game = std::make_unique<Game>(options);
    std::string error;
    if (!game->Boot(error)) {
        ADD_FAILURE() << scene << ": " << error;
        return nullptr;
    }
    return game;
}

// Steps whole frames and drops any fraction: 0.05 s at 30 frames a second is 1.5 frames, so one
// runs.
void Idle(Game& game, float seconds) {
    for (int i = 0; i < static_cast<int>(seconds / kDt); ++i) game.Frame(kDt);
}

class LeftoverHintInALevel : public ::testing::TestWithParam<const char*> {
protected:
    // Logging is silenced for the test and restored in the destructor, which also runs when an
    // assertion returns early.
    LeftoverHintInALevel() { SetLogToStderr(false); }
    ~LeftoverHintInALevel() override { SetLogToStderr(true); }
};

TEST_P(LeftoverHintInALevel, ShowsOnlyWhenAskedAndKeepsClearOfTheButtons) {
    {
        // The inner scope destroys this game before the second one boots, so the two never exist
        // together.
        auto plain = Boot(GetParam(), false);
        ASSERT_NE(plain, nullptr);
        Idle(*plain, frame::kHintIdleSeconds + 2);
        EXPECT_EQ(plain->engine().Find("LeftoverHint"), nullptr) << "a headless run has none";
    }
    auto game = Boot(GetParam(), true);
    ASSERT_NE(game, nullptr);
    Idle(*game, frame::kHintIdleSeconds + 2);
    Engine& engine = game->engine();
    Object* ring = engine.Find("LeftoverHint/Ring");
    ASSERT_NE(ring, nullptr) << "an untouched level gets its hint";
    // Lay out the UI first, so the rectangles read below match the elements' current state.
    LayoutUi(engine);
    const ScreenRect r = *ElementScreenRect(*ring);
    const Vec2 screen = Input::Current().screenSize();
    const Vec2 center = (r.min + r.max) * 0.5f;
    EXPECT_TRUE(center.x > 0 && center.y > 0 && center.x < screen.x && center.y < screen.y);
    const float radius = (r.max.x - r.min.x) * 0.5f;
    for (const auto& object : engine.objects()) {
        if (!object->activeInHierarchy() || object->GetComponent<Button>() == nullptr) continue;
        const auto b = ElementScreenRect(*object);
        if (!b || b->max.x <= b->min.x || b->max.y <= b->min.y) continue;  // popped in later
        // Clamping the centre gives the button's nearest point. With the centre at (100, 100) and
        // a button from (130, 90) to (200, 140), that is (130, 100), 30 away, so a radius of 25
        // passes and 30 fails. A centre inside the button gives 0 and fails.
        const Vec2 nearest = glm::clamp(center, b->min, b->max);
        EXPECT_GT(glm::length(nearest - center), radius) << object->name << " is under the ring";
    }
}

// Test names may not hold spaces, so "wind screen" becomes "wind_screen".
std::string LevelName(const ::testing::TestParamInfo<const char*>& info) {
    std::string n = info.param;
    for (char& c : n) c = c == ' ' ? '_' : c;
    return n;
}

INSTANTIATE_TEST_SUITE_P(Levels, LeftoverHintInALevel,
                         ::testing::Values("wind screen", "Tile Floor", "Stove"), LevelName);

}  // namespace
}  // namespace sudsy
