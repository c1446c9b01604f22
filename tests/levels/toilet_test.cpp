// The toilet level: its work on the physics step (press and release sampled per step, the brush
// counted in steps, its ticks and foam burst), its tests' gates, and the bot's playthrough.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <memory>
#include <string>

#include "app/game.h"
#include "app/options.h"
#include "levels/household/ToiletHandler.h"
#include "platform/core/log.h"
#include "platform/core/trace.h"
#include "platform/input/input.h"
#include "platform/paint/components/paint_components.h"
#include "platform/render/particles.h"
#include "platform/ui/ui.h"
#include "tests/support/level_test.h"

namespace sudsy {
namespace {

namespace fs = std::filesystem;

bool IsCountLine(const nlohmann::json& e) {
    if (e["event"] != "log") return false;
    const std::string text = e["text"];
    return !text.empty() && std::all_of(text.begin(), text.end(),
                                        [](unsigned char c) { return std::isdigit(c) != 0; });
}

std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The real scene, booted headless with no bot; the test drives the pointer itself.
class ToiletLevel : public test::LevelTest<ToiletHandler> {
protected:
    void SetUp() override {
        Boot("Toilet");
        level_ = level;
    }

    struct FrameCounts {
        int steps = 0;       // brush-count log lines: one per physics step
        int pressVibes = 0;  // continuous vibrations: one per press handled
        int softVibes = 0;
    };
    // One frame; what the level did in it.
    FrameCounts Frame(float dt) {
        const size_t before = events().size();
        LevelTest::Frame(dt);
        FrameCounts c;
        for (size_t i = before; i < events().size(); ++i) {
            const auto& e = events()[i];
            if (IsCountLine(e)) ++c.steps;
            if (e["event"] == "haptic" && e["request"] == "continuous") ++c.pressVibes;
            if (e["event"] == "haptic" && e["request"] == "pattern" &&
                Lower(e["pattern"].get<std::string>()) == "soft")
                ++c.softVibes;
        }
        return c;
    }
    // Runs frames of `dt` until `seconds` have passed; the physics steps run.
    int Run(float seconds, float dt = 0.02f) {
        int steps = 0;
        for (float t = 0; t < seconds - 1e-4f; t += dt) steps += Frame(dt).steps;
        return steps;
    }
    void Press() { input().PointerDown(kPoint); }
    void Release() { input().PointerUp(kPoint); }
    // Holds until `steps` physics steps have run with the pointer down (one step per frame at
    // 0.02 s, counted to be sure), then lets go in the following frame.
    void HoldSteps(int steps) {
        Press();
        int held = 0;
        while (held < steps) held += Frame(0.02f).steps;
        ASSERT_EQ(held, steps) << "a frame ran two steps";
        Release();
        Frame(0.02f);
    }
    // Fills the bowl's liquid layer at once, as a long pour would.
    void Pour() {
        Object* dirt = engine().Find("Dirt");
        ASSERT_NE(dirt, nullptr);
        auto* layer = dirt->GetComponent<PaintableLayer>();
        ASSERT_NE(layer, nullptr);
        layer->color.a = 1;
        layer->Refill();
    }
    // Past the first second, the liquid poured and counted: the brush is in use.
    void ToBrushPhase() {
        Run(1.1f);
        Pour();
        Run(0.1f);
        ASSERT_TRUE(level_->brushInUse());
    }
    float Fill() {
        return engine().Find("LevelCanvas/TaskBar/fill")->GetComponent<Image>()->fillAmount();
    }

    static constexpr Vec2 kPoint{540, 900};
    ToiletHandler* level_ = nullptr;
};

TEST_F(ToiletLevel, LogsTheBrushCountOnEveryPhysicsStepFromTheFirst) {
    // Half a second at 0.02 s a frame, long before the paint-enabling flag is set.
    int logged = 0;
    for (int i = 0; i < 25; ++i) logged += Frame(0.02f).steps;
    EXPECT_GE(logged, 24);
    EXPECT_LE(logged, 26);
    EXPECT_FALSE(level_->paintingEnabled());
}

TEST_F(ToiletLevel, NothingHappensInTheFirstSecondNotEvenInput) {
    Press();
    const FrameCounts c = Frame(0.02f);
    EXPECT_EQ(c.steps, 1);
    EXPECT_EQ(c.pressVibes, 0);
    EXPECT_FALSE(level_->ShowerPS->object().activeSelf());
    Release();
    Frame(0.02f);
}

// Press and release are read in physics steps: each is handled once, by the first step after
// it, whether the frame rate is above the step rate (frames without a step) or below it (frames
// with two).
struct SamplingCase {
    const char* name;
    float dt;
};

class ToiletSampling : public ToiletLevel, public ::testing::WithParamInterface<SamplingCase> {};

TEST_P(ToiletSampling, EachPressIsHandledOnceByTheFirstStepAfterIt) {
    Run(1.1f);
    const float dt = GetParam().dt;
    for (int i = 0; i < 8; ++i) {
        Press();
        int steps = 0, vibes = 0;
        while (steps == 0) {
            const FrameCounts c = Frame(dt);
            steps += c.steps;
            vibes += c.pressVibes;
        }
        EXPECT_EQ(vibes, 1) << "press " << i;
        EXPECT_TRUE(level_->ShowerPS->object().activeSelf()) << "press " << i;
        Release();
        Frame(dt);
        for (int k = 0; k < 4; ++k) vibes += Frame(dt).pressVibes;
        EXPECT_EQ(vibes, 1) << "press " << i << " is handled once";
        EXPECT_FALSE(level_->ShowerPS->object().activeSelf()) << "release " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(FrameTimes, ToiletSampling,
                         ::testing::Values(SamplingCase{"HalfAStep", 0.01f},
                                           SamplingCase{"At144Hertz", 1.0f / 144.0f},
                                           SamplingCase{"SixtyHertz", 1.0f / 60.0f},
                                           SamplingCase{"TwoSteps", 0.04f}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(ToiletLevel, APressTipsTheBottleAndPoursUntilRelease) {
    Run(1.1f);
    Press();
    Frame(0.02f);
    Frame(0.02f);  // the 0.01 s tip lands in the next frame
    EXPECT_TRUE(level_->harpic->object().activeSelf());
    EXPECT_TRUE(level_->ShowerPS->object().activeSelf());
    Release();
    Frame(0.02f);
    EXPECT_FALSE(level_->harpic->object().activeSelf());
    EXPECT_FALSE(level_->ShowerPS->object().activeSelf());
    const Vec3 upright = (*level_->Bottle).transform().localEulerAngles();
    EXPECT_NEAR(upright.x, 0, 1e-3f);
}

TEST_F(ToiletLevel, AnEmptyBowlPassesNeitherTheLiquidNorTheRinseTest) {
    // The counter reads 0 (and then a true 0 of liquid): above 0.26 cannot pass, and the rinse
    // test, which 0 would pass, is closed until the brush task opens it.
    Run(3);
    EXPECT_TRUE(level_->paintingEnabled());
    EXPECT_FALSE(level_->liquidDone());
    EXPECT_FALSE(level_->rinseOpen());
    EXPECT_FLOAT_EQ(Fill(), 0);
    EXPECT_TRUE((*level_->Bottle).activeSelf());
}

TEST_F(ToiletLevel, TheLiquidTaskSwapsTheBottleForTheBrush) {
    ToBrushPhase();
    EXPECT_TRUE(level_->liquidDone());
    EXPECT_FALSE((*level_->Bottle).activeSelf());
    EXPECT_TRUE((*level_->Brush).activeSelf());
    Run(0.3f);
    EXPECT_NEAR(Fill(), 0.33333334f, 1e-6f);
}

TEST_F(ToiletLevel, TheBrushCountsHeldStepsAcrossPressesAndBurstsFoamOnTheFiftieth) {
    ToBrushPhase();
    Object& burst = level_->Bubbles->object();
    HoldSteps(30);
    Run(0.2f);
    EXPECT_EQ(level_->BrushCounter, 30);
    HoldSteps(19);
    Run(0.2f);
    EXPECT_EQ(level_->BrushCounter, 49);
    EXPECT_FALSE(burst.activeSelf());
    HoldSteps(1);
    EXPECT_TRUE(burst.activeSelf());
}

TEST_F(ToiletLevel, TheBrushTaskEndsAfterTheTwoHundredFiftyFirstHeldStep) {
    ToBrushPhase();
    HoldSteps(200);
    HoldSteps(50);
    Run(0.5f);
    EXPECT_EQ(level_->BrushCounter, 250);
    EXPECT_FALSE(level_->brushDone());
    HoldSteps(1);
    Run(0.04f);
    EXPECT_TRUE(level_->brushDone());
    EXPECT_TRUE(level_->rinseOpen());
    EXPECT_FALSE((*level_->Brush).activeSelf());
    EXPECT_TRUE((*level_->Shower).activeSelf());
}

// Every 14th counted step: a soft vibration and a new size for one foam bubble.
struct TickCase {
    int steps;
    int ticks;
};

class ToiletTicks : public ToiletLevel, public ::testing::WithParamInterface<TickCase> {};

TEST_P(ToiletTicks, ASoftVibrationOnEveryFourteenthCountedStep) {
    ToBrushPhase();
    int soft = 0;
    Press();
    for (int held = 0; held < GetParam().steps;) {
        const FrameCounts c = Frame(0.02f);
        held += c.steps;
        soft += c.softVibes;
    }
    Release();
    Frame(0.02f);
    EXPECT_EQ(soft, GetParam().ticks);
    EXPECT_EQ(level_->limit, GetParam().steps);
}

INSTANTIATE_TEST_SUITE_P(Steps, ToiletTicks,
                         ::testing::Values(TickCase{13, 0}, TickCase{14, 1}, TickCase{27, 1},
                                           TickCase{28, 2}, TickCase{70, 5}),
                         [](const auto& p) { return "After" + std::to_string(p.param.steps); });

TEST_F(ToiletLevel, ATickGivesABubbleANewStartSize) {
    ToBrushPhase();
    HoldSteps(14);
    int resized = 0;
    for (const auto& bubble : level_->AllBubbles) {
        const ParticleRange size = bubble->startSize;
        if (size.min > 0) {
            ++resized;
            EXPECT_GE(size.min, 0.2f);
            EXPECT_LE(size.min, 2.0f);
        }
    }
    EXPECT_EQ(resized, 1);
}

TEST(ToiletBot, PlaysThroughToOneHandOffSevenSecondsAfterTheRinse) {
    test::LevelRunOptions options;
    options.scene = "Toilet";
    const test::LevelRun run = test::PlayLevel(options);
    ASSERT_TRUE(test::HandedOffOnce(run));
    // The third chime of the controller's own source ends the rinse; the completion waits 2 s,
    // 2 s and 3 s.
    std::vector<double> chimes;
    for (const auto& e : run.Events("audio"))
        if (e["action"] == "play" && e["name"] == "ToiletHandler")
            chimes.push_back(e["scene_time"].get<double>());
    ASSERT_EQ(chimes.size(), 3u);
    // Each of the three waits ends in the first frame after its time: up to a frame late.
    EXPECT_GE(run.handoffSceneTime - chimes[2], 7.0 - 1e-3);
    EXPECT_LE(run.handoffSceneTime - chimes[2], 7.0 + 3.5 / 60);
    // A person's minute or two: the bot is done well within that.
    EXPECT_LT(run.handoffSceneTime, 60);
}

}  // namespace
}  // namespace sudsy
