// The spike collecting level: the end on the count reaching its target however many nails stick
// in one step, each nail caught once and by name only, the end's timings, a press on a button
// that leaves the magnet alone, the scene's nails all in reach and in view, and the bot.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "levels/vehicle/SpikesCollision.h"
#include "platform/audio/audio_source.h"
#include "platform/input/input.h"
#include "platform/physics/physics.h"
#include "platform/render/camera.h"
#include "platform/touch/touch.h"
#include "platform/ui/ui.h"
#include "tests/support/level_run.h"
#include "tests/support/level_test.h"
#include "tools/clamps.h"

namespace sudsy::test {
namespace {

constexpr const char* kScene = "Spike Collecting";
constexpr int kTarget = 113;
const Vec3 kEndView{0.73f, 5.48f, 6.42f};

class SpikeCollecting : public test::LevelTest<SpikesCollision> {
protected:
    void Boot(float dt = 1.0f / 60.0f) {
        LevelTest::Boot(kScene, {.dt = dt});
        Frames(2);
    }

    Object& Magnet() { return level->object(); }
    PlaneDragGesture& Gesture() { return *level->LeanObj->GetComponent<PlaneDragGesture>(); }
    float Bar() { return level->fill->fillAmount(); }

    // The nails still lying on the road.
    std::vector<Object*> Loose() {
        std::vector<Object*> out;
        for (Collider* c : engine().FindObjectsOfType<Collider>())
            if (c->object().name == "Spikes" && c->enabled()) out.push_back(&c->object());
        return out;
    }
    // Lays `n` loose nails under the magnet in one frame: the next physics step meets them all.
    void Drop(int n) {
        std::vector<Object*> loose = Loose();
        ASSERT_GE(static_cast<int>(loose.size()), n);
        for (int k = 0; k < n; ++k) loose[k]->transform().SetPosition(UnderMagnet());
    }
    Vec3 UnderMagnet() { return Magnet().transform().position() - Vec3(0, 0.42f, 0); }
    // Enough frames for a physics step at any frame rate.
    void Step() { Seconds(0.05); }

    Vec2 ScreenOf(Vec3 world) {
        const Vec3 p = Camera::main()->WorldToScreenPoint(world);
        return {p.x, p.y};
    }
    // The scene time of the frame whose count first reached the target.
    double EndStart() {
        for (const nlohmann::json& e : Of("log")) {
            const std::string text = e.value("text", "");
            if (!text.empty() && text.find_first_not_of("0123456789") == std::string::npos &&
                std::stoi(text) >= kTarget)
                return e.value("scene_time", -1.0);
        }
        return -1;
    }
};

// The end comes once the count is at or past one more than the bar's 112 shares, however many
// nails stick in the step that gets it there.
struct CountCase {
    const char* name;
    int first;   // nails caught in one step
    int second;  // nails caught in a later step
    bool ends;
};

void PrintTo(const CountCase& c, std::ostream* os) {
    *os << c.name;
}

class SpikeCollectingCount : public SpikeCollecting,
                             public ::testing::WithParamInterface<CountCase> {};

TEST_P(SpikeCollectingCount, TheEndStartsOnceTheCountReachesOneHundredAndThirteen) {
    const CountCase& c = GetParam();
    Boot();
    Drop(c.first);
    Step();
    Drop(c.second);
    Step();
    EXPECT_EQ(level->spikesCount, c.first + c.second);
    EXPECT_EQ(level->ending(), c.ends);
    EXPECT_EQ(Gesture().enabled(), !c.ends);
    Seconds(0.3);
    // 112 shares of 1/112 already fill the bar; the end tops it up.
    if (c.first + c.second >= 112) {
        EXPECT_FLOAT_EQ(Bar(), 1);
    }
    Seconds(9);
    EXPECT_EQ(Of("handoff").size(), c.ends ? 1u : 0u);
    EXPECT_EQ(Plays("EndSparkle"), c.ends ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Counts, SpikeCollectingCount,
                         ::testing::Values(CountCase{"aFullBarIsNotTheEnd", 112, 0, false},
                                           CountCase{"theHundredAndThirteenthEndsIt", 112, 1, true},
                                           CountCase{"threeInTheLastStepGoPastIt", 111, 3, true},
                                           CountCase{"moreAfterTheEndStillCount", 113, 5, true},
                                           CountCase{"allInOneStep", 120, 0, true}),
                         [](const ::testing::TestParamInfo<CountCase>& p) {
                             return std::string(p.param.name);
                         });

TEST_F(SpikeCollecting, ACaughtNailSticksOnceWithAClinkAndATick) {
    Boot();
    Object* nail = Loose().front();
    const int soft = Haptics("soft");
    nail->transform().SetPosition(UnderMagnet());
    Step();
    EXPECT_EQ(level->spikesCount, 1);
    EXPECT_EQ(nail->transform().parent(), &Magnet().transform());
    EXPECT_FALSE(nail->GetComponent<Collider>()->enabled());
    EXPECT_EQ(Haptics("soft") - soft, 1);
    EXPECT_EQ(Plays("Magnet"), 1);
    const float pitch = Magnet().GetComponent<AudioSource>()->pitch();
    EXPECT_GE(pitch, 0.5f);
    EXPECT_LE(pitch, 1.3f);
    Seconds(0.3);
    EXPECT_FLOAT_EQ(Bar(), 0.008928572f);

    // Away along the bare far edge and back: the nail travels along and is not counted again.
    const Vec3 home = Magnet().transform().position();
    Magnet().transform().SetPosition(home + Vec3(1.5f, 0, 0));
    Step();
    Magnet().transform().SetPosition(home);
    Step();
    EXPECT_EQ(level->spikesCount, 1);
    EXPECT_EQ(Plays("Magnet"), 1);
}

TEST_F(SpikeCollecting, ANailMetByTwoOfTheMagnetsTriggersInOneStepCountsOnce) {
    Boot();
    auto& second = Magnet().AddComponent<BoxCollider>();
    second.isTrigger = true;
    second.size = Vec3(1.0f, 0.8f, 0.95f);
    second.center = Vec3(0, -0.3f, 0);
    Drop(1);
    Step();
    EXPECT_EQ(level->spikesCount, 1);
    EXPECT_EQ(Plays("Magnet"), 1);
}

// Only objects named exactly "Spikes" are caught.
TEST_F(SpikeCollecting, OnlyObjectsNamedSpikesAreCaught) {
    Boot();
    const struct {
        const char* name;
        bool caught;
    } cases[] = {{"Spikes", true},  {"Spikes (1)", false}, {"SpikesBox", false},
                 {"spikes", false}, {"Spike", false},      {"Nail", false}};
    int expected = 0;
    for (const auto& c : cases) {
        Object& o = engine().CreateObject(c.name);
        o.AddComponent<BoxCollider>().size = Vec3(0.1f, 0.3f, 0.1f);
        o.transform().SetPosition(UnderMagnet());
        Step();
        expected += c.caught ? 1 : 0;
        EXPECT_EQ(level->spikesCount, expected) << c.name;
        EXPECT_EQ(o.transform().parent() == &Magnet().transform(), c.caught) << c.name;
    }
}

TEST_F(SpikeCollecting, TheEndMovesTheCameraPlaysTheEffectRevealsAndHandsOffOnTime) {
    Boot();
    Drop(kTarget);
    Step();
    ASSERT_TRUE(level->ending());
    const double start = EndStart();
    ASSERT_GE(start, 0);
    Seconds(1.1);
    const Transform& cam = level->Cam->transform();
    EXPECT_LT(glm::length(cam.localPosition() - kEndView), 1e-3f);
    EXPECT_LT(glm::length(cam.localEulerAngles() - Vec3(25, 180, 0)), 1e-2f);
    Seconds(9);
    const double frame = dt() + 1e-4;
    EXPECT_NEAR(
        FirstEventTime(events(), "audio", {{"name", "EndSparkle"}, {"action", "play"}}) - start, 2,
        frame);
    // The reveal starts at 4 s: its camera step of 0.25 s after 0.2 s, then the half's 0.2 s.
    EXPECT_NEAR(FirstEventTime(events(), "audio", {{"name", "Woosh"}, {"action", "play"}}) - start,
                4.65, 2 * frame);
    EXPECT_NEAR(FirstEventTime(events(), "handoff", {}) - start, 9, frame);
    EXPECT_EQ(Of("handoff").size(), 1u);
    EXPECT_LT(
        glm::length(level->reveal.HalfDirtyMesh->transform().localPosition() - Vec3(0, -0.028f, 0)),
        1e-4f);
}

// A press that starts on a button does not drag the magnet; one on the road does, and after the
// end no release brings the gesture back.
TEST_F(SpikeCollecting, APressOnAButtonLeavesTheMagnetWhereItIs) {
    Boot();
    const Vec3 home = Magnet().transform().position();
    const Vec2 button = ButtonPoint("Skip");
    input().PointerDown(button);
    Frames(1);
    input().PointerMove(button + Vec2(300, -600));
    Frames(3);
    EXPECT_LT(glm::length(Magnet().transform().position() - home), 1e-4f);
    input().PointerUp(button + Vec2(300, -600));
    Frames(1);
    EXPECT_TRUE(Gesture().enabled());

    const Vec2 road = ScreenOf(home);
    input().PointerDown(road);
    Frames(1);
    input().PointerMove(road + Vec2(0, -300));
    Frames(3);
    EXPECT_GT(glm::length(Magnet().transform().position() - home), 0.5f);
    input().PointerUp(road + Vec2(0, -300));
    Frames(1);

    Drop(kTarget);
    Step();
    ASSERT_TRUE(level->ending());
    input().PointerDown(button);
    Frames(1);
    input().PointerUp(button);
    Frames(1);
    EXPECT_FALSE(Gesture().enabled());
}

// Every nail lies where the magnet's trigger reaches, within its clamp, and shows on the portrait
// screen between the top buttons and the banner; there are more than the end needs.
TEST_F(SpikeCollecting, EveryNailIsInReachAndInView) {
    Boot();
    const auto& clamp = *Magnet().GetComponent<LocalPosClamp>();
    const auto& trigger = *Magnet().GetComponent<BoxCollider>();
    const Vec3 reach = trigger.size * 0.5f;
    const Vec2 size = input().screenSize();
    const std::vector<Object*> nails = Loose();
    EXPECT_GT(static_cast<int>(nails.size()), kTarget);
    for (Object* nail : nails) {
        const Vec3 p = nail->transform().position();
        EXPECT_GE(p.x, clamp.minX - reach.x);
        EXPECT_LE(p.x, clamp.maxX + reach.x);
        EXPECT_GE(p.z, clamp.minZ - reach.z);
        EXPECT_LE(p.z, clamp.maxZ + reach.z);
        EXPECT_LE(p.y, clamp.minY + trigger.center.y + reach.y);
        const Vec2 s = ScreenOf(p);
        EXPECT_GT(s.x, size.x * 0.05f);
        EXPECT_LT(s.x, size.x * 0.95f);
        EXPECT_GT(s.y, size.y * 0.12f);
        EXPECT_LT(s.y, size.y * 0.72f);
    }
    // And the magnet starts clear of them: nothing is caught before the player moves it.
    Seconds(0.5);
    EXPECT_EQ(level->spikesCount, 0);
}

TEST_F(SpikeCollecting, APlayerWhoScrubsTheWholeScreenFinishesIt) {
    Boot();
    ScrubScreen(6);
    ScrubScreen(6);
    EXPECT_TRUE(level->ending()) << level->spikesCount << " nails";
    Seconds(9.5);
    EXPECT_EQ(Of("handoff").size(), 1u);
}

class SpikeCollectingBot : public ::testing::TestWithParam<float> {};

TEST_P(SpikeCollectingBot, TheBotPlaysToExactlyOneHandOff) {
    LevelRunOptions options;
    options.scene = kScene;
    options.dt = GetParam();
    const LevelRun run = PlayLevel(options);
    ASSERT_TRUE(HandedOffOnce(run));
}

INSTANTIATE_TEST_SUITE_P(FrameRates, SpikeCollectingBot,
                         ::testing::Values(1.0f / 30.0f, 1.0f / 60.0f, 1.0f / 144.0f));

}  // namespace
}  // namespace sudsy::test
