// The stove level: the film's starting count, the threshold that waits for a press on the hob
// and for the counter's first count, presses and releases seen at any frame rate, the scrubbing
// feedback and its short sound list, the ending with and without a camera constraint, and the
// playthroughs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "levels/appliance/StoveCleaningHandler.h"
#include "platform/audio/audio_source.h"
#include "platform/constraint/constraint.h"
#include "platform/input/input.h"
#include "platform/paint/components/paint_components.h"
#include "platform/physics/physics.h"
#include "platform/render/camera.h"
#include "platform/render/particles.h"
#include "platform/render/renderer.h"
#include "platform/ui/ui.h"
#include "tests/support/level_run.h"
#include "tests/support/level_test.h"
#include "tools/clamps.h"
#include "tools/sponge.h"

namespace sudsy {
namespace {

constexpr const char* kScene = "Stove";
constexpr float kRates[] = {1.0f / 30, 1.0f / 60, 1.0f / 90, 1.0f / 120, 1.0f / 144};

class StoveLevel : public test::LevelTest<StoveCleaningHandler> {
protected:
    void BootAt(float frameTime = 1.0f / 60) {
        Boot(kScene, {.dt = frameTime});
        Frames(2);
    }

    PaintableLayer& Film() { return *level->p->target(); }
    // Rewrites the film so that exactly a `cols` x `rows` block of texels is greasy (or, inverted,
    // everything but that block), with texel centres well inside the block's edges.
    void FilmBlock(int cols, int rows, bool invert) {
        PaintableLayer& film = Film();
        const float w = static_cast<float>(film.width), h = static_cast<float>(film.height);
        film.pattern = PatternKind::Solid;
        film.color.a = 1;
        film.mask = {};
        film.mask.shape = MaskShape::UvRect;
        film.mask.center = {(4 + cols * 0.5f) / w, (4 + rows * 0.5f) / h};
        film.mask.halfSize = {cols * 0.5f / w, rows * 0.5f / h};
        film.mask.invert = invert;
        film.outside = {1, 1, 1, 0};
        film.Refill();
    }
    float Bar() { return level->fill->fillAmount(); }
    Vec2 HobPoint(Vec3 world = {0, 6.31f, 0}) {
        return Vec2(Camera::main()->WorldToScreenPoint(world));
    }
    int ScrubPlays() {
        int plays = 0;
        for (int k = 0; k < StoveCleaningHandler::kScrubSounds; ++k)
            plays += Plays("Scrub" + std::to_string(k));
        return plays;
    }
    bool AnyScrubPlaying() {
        for (const auto& source : level->cleaning)
            if (source && source->isPlaying()) return true;
        return false;
    }
    // Holds the pointer on the hob and moves it a little every frame for `seconds`.
    void ScrubHob(double seconds, bool release = true) {
        const Vec2 from = HobPoint({-1.2f, 6.31f, 0});
        const Vec2 to = HobPoint({1.2f, 6.31f, 0});
        const int frames = static_cast<int>(seconds / dt());
        input().PointerDown(from);
        Frames(1);
        for (int k = 1; k <= frames; ++k) {
            const float t = static_cast<float>(k % 60) / 60;
            input().PointerMove(from + (to - from) * (k / 60 % 2 ? 1 - t : t));
            Frames(1);
        }
        if (release) {
            input().PointerUp(input().mousePosition());
            Frames(1);
        }
    }
    void PressAndRelease(Vec2 at) {
        input().PointerDown(at);
        Frames(2);
        input().PointerUp(at);
        Frames(2);
    }
};

TEST_F(StoveLevel, TheFilmStartsAtTheLoggedCountWithTheBrushOffAndThePointerPassingTheSponge) {
    BootAt();
    ASSERT_TRUE(level->p->hasCounted());
    EXPECT_EQ(level->p->alphaCount(), static_cast<uint32_t>(StoveCleaningHandler::kStartCount));
    EXPECT_EQ(level->factor, StoveCleaningHandler::kStartCount);
    EXPECT_TRUE(Logged("36720"));
    EXPECT_FALSE(level->paint->enabled());
    // The drag ray through the sponge finds the film beneath it, not the sponge.
    const Vec2 sponge = HobPoint(level->Sponge->transform().position());
    const auto hit = Physics::Raycast(Camera::main()->ScreenPointToRay(sponge));
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->object, &level->paintable.Require());
}

struct FilmCase {
    const char* name;
    int cols, rows;
    bool invert;
    uint32_t count;
    bool press;
    bool passes;
};

class StoveThreshold : public StoveLevel, public ::testing::WithParamInterface<FilmCase> {};

// 216 x 170 texels: a 200 x 106 block is 21200; all but 187 x 83 is 21199.
INSTANTIATE_TEST_SUITE_P(
    Cases, StoveThreshold,
    ::testing::Values(FilmCase{"clean, never pressed", 0, 0, false, 0, false, false},
                      FilmCase{"at the mark, pressed", 200, 106, false, 21200, true, false},
                      FilmCase{"a texel under, pressed", 187, 83, true, 21199, true, true},
                      FilmCase{"clean, pressed", 0, 0, false, 0, true, true}),
    [](const ::testing::TestParamInfo<FilmCase>& p) {
        std::string n = p.param.name;
        for (char& c : n)
            if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
        return n;
    });

TEST_P(StoveThreshold, TheHobIsCleanBelowTheMarkOnceAPressHasCome) {
    const FilmCase c = GetParam();
    BootAt();
    FilmBlock(c.cols, c.rows, c.invert);
    Frames(2);
    ASSERT_EQ(level->p->alphaCount(), c.count);
    // The sponge rests on the film: with no strength its press leaves the count as it was set.
    level->paint->strength = 0;
    if (c.press) PressAndRelease(HobPoint());
    Seconds(0.5);
    EXPECT_EQ(level->p->alphaCount(), c.count);
    EXPECT_EQ(!level->isDrag, c.passes);
    EXPECT_NEAR(Bar(), c.passes ? 1 : 0, 1e-4);
    EXPECT_EQ(Logged("SceneComplete"), c.passes);
}

TEST_F(StoveLevel, APressBeforeTheFirstCountIsNoCleanHob) {
    // At 30 frames a second the first frame has a physics step before any count.
    Boot(kScene, {.dt = 1.0f / 30});
    input().PointerDown(HobPoint());
    Frames(1);
    input().PointerUp(HobPoint());
    Frames(3);
    EXPECT_TRUE(level->firstTouch());
    EXPECT_TRUE(level->isDrag);
    EXPECT_NEAR(Bar(), 0, 1e-4);
}

class StoveAtFrameRate : public StoveLevel, public ::testing::WithParamInterface<float> {};

INSTANTIATE_TEST_SUITE_P(FrameTimes, StoveAtFrameRate, ::testing::ValuesIn(kRates));

TEST_P(StoveAtFrameRate, ATapStartsTheSpongeAndItsReleaseStopsTheFoam) {
    BootAt(GetParam());
    // Down and up in one frame: both edges reach the steps, the press first.
    input().PointerDown(HobPoint());
    input().PointerUp(HobPoint());
    Seconds(0.1);
    EXPECT_TRUE(level->firstTouch());
    EXPECT_TRUE(level->paint->enabled());
    EXPECT_FALSE(level->scrubbing());
    EXPECT_FALSE(level->shineFx->isPlaying());
}

TEST_P(StoveAtFrameRate, AHeldPressFoamsUntilItsRelease) {
    BootAt(GetParam());
    input().PointerDown(HobPoint());
    Seconds(0.1);
    EXPECT_TRUE(level->scrubbing());
    EXPECT_TRUE(level->shineFx->isPlaying());
    input().PointerUp(HobPoint());
    Seconds(0.1);
    EXPECT_FALSE(level->scrubbing());
    EXPECT_FALSE(level->shineFx->isPlaying());
}

TEST_F(StoveLevel, APressOnAButtonDoesNotStartTheSponge) {
    BootAt();
    input().PointerDown(ButtonPoint("Skip"));
    Seconds(0.3);
    EXPECT_FALSE(level->firstTouch());
    EXPECT_FALSE(level->paint->enabled());
    EXPECT_FALSE(level->shineFx->isPlaying());
    input().PointerUp(ButtonPoint("Skip"));
    Frames(2);
}

TEST_F(StoveLevel, ScrubbingVibratesEveryFifthMovingStepAndSoundsAtMostEveryTwentieth) {
    BootAt();
    ScrubHob(2);
    ASSERT_GE(level->counter, 80);
    EXPECT_EQ(Haptics("soft"), level->counter / 5);
    EXPECT_EQ(ScrubPlays(), level->counter / 20);
}

TEST_F(StoveLevel, ARestingTouchSilencesTheScrubbingButKeepsTheFoam) {
    BootAt();
    ScrubHob(1, false);
    const int moving = level->counter;
    Seconds(0.5);
    EXPECT_EQ(level->counter, moving) << "a resting touch is not counted";
    EXPECT_FALSE(AnyScrubPlaying());
    EXPECT_TRUE(level->shineFx->isPlaying());
    input().PointerUp(input().mousePosition());
    Frames(2);
    EXPECT_FALSE(level->shineFx->isPlaying());
}

TEST_F(StoveLevel, AShortSoundListPlaysWhatItHasAndTheLevelPlaysOn) {
    BootAt();
    level->cleaning.resize(2);
    ScrubHob(4);
    EXPECT_GE(level->counter, 180);
    EXPECT_EQ(Plays("Scrub2") + Plays("Scrub3") + Plays("Scrub4"), 0);
    EXPECT_GT(Plays("Scrub0") + Plays("Scrub1"), 0);
    EXPECT_TRUE(level->isDrag);
}

// Without a camera constraint the ending runs all the same.
class StoveEnding : public StoveLevel, public ::testing::WithParamInterface<bool> {};

INSTANTIATE_TEST_SUITE_P(WithAndWithoutConstraint, StoveEnding, ::testing::Bool());

TEST_P(StoveEnding, TheSpongeLeavesTheFilmGoesAndTheLevelHandsOffOnceOnTime) {
    BootAt();
    Object& cam = Camera::main()->object();
    if (!GetParam()) engine().Destroy(cam.GetComponent<PositionConstraint>());
    FilmBlock(0, 0, false);
    Frames(2);
    PressAndRelease(HobPoint());
    ASSERT_FALSE(level->isDrag);
    const double passed = test::FirstEventTime(events(), "log", {{"text", "SceneComplete"}});
    ASSERT_GE(passed, 0);
    Seconds(8);
    EXPECT_EQ(cam.GetComponent<PositionConstraint>(), nullptr);
    EXPECT_FALSE(level->paintable->GetComponent<Renderer>()->enabled());
    EXPECT_EQ(level->Sponge->GetComponent<Drag>(), nullptr);
    EXPECT_EQ(level->Sponge->GetComponent<LocalPosClamp>(), nullptr);
    EXPECT_NEAR(level->Sponge->transform().localPosition().x, -20, 1e-3);
    EXPECT_NEAR(Bar(), 1, 1e-4);
    EXPECT_FALSE(level->sound);
    // Camera back at 1 s with the sparkle, the reveal at 3 s, the screen at 7 s.
    const double sparkle = test::FirstEventTime(events(), "audio", {{"name", "TaskFx"}});
    const double handoff = test::FirstEventTime(events(), "handoff", nlohmann::json::object());
    EXPECT_NEAR(sparkle - passed, 1, 0.05);
    EXPECT_NEAR(handoff - passed, 7, 0.05);
    EXPECT_EQ(Count("handoff", nlohmann::json::object()), 1);
    EXPECT_EQ(Plays("Woosh"), 1);
}

TEST_F(StoveLevel, APlayerWhoJustScrubsTheScreenFinishes) {
    BootAt();
    Seconds(0.5);
    for (int k = 0; k < 3 && level->isDrag; ++k) ScrubScreen(8);
    ASSERT_FALSE(level->isDrag) << level->p->alphaCount();
    Seconds(8);
    EXPECT_EQ(Count("handoff", nlohmann::json::object()), 1);
}

class StoveBot : public ::testing::TestWithParam<float> {};

TEST_P(StoveBot, PlaysThroughToOneHandOff) {
    const test::LevelRun run = test::PlayLevel({.scene = kScene, .dt = GetParam()});
    ASSERT_TRUE(test::HandedOffOnce(run));
}

INSTANTIATE_TEST_SUITE_P(FrameTimes, StoveBot, ::testing::Values(1.0f / 30, 1.0f / 144));

}  // namespace
}  // namespace sudsy
