/*
 * Runs the engine frame by frame and checks that waits, delayed calls, physics steps and the frame
 * time follow the engine's clock. Waiter notes the frame count each time one of its sequences
 * resumes, and the tests compare those counts with frames worked out by hand from steps of 1/60 s.
 * Recorder plays the same part for calls and physics steps. The last test needs no engine: it
 * draws from two random generators with the same seed.
 */
#include <gtest/gtest.h>

#include "tests/core/engine_fixture.h"

namespace sudsy::test {
namespace {

// Counts frames until a wait of `seconds` resumes, under a time scale.
class Waiter : public ComponentOf<Waiter> {
    SUDSY_COMPONENT(Waiter)
public:
    float seconds = 1;
    // Stays -1 until Run gets past its wait, so -1 after a test means the wait never finished.
    long resumedAt = -1;
    long frames[3] = {-1, -1, -1};
    // Run starts with every Waiter, so a test of Chain has this second sequence pending beside it.
    void Start() override { engine().StartSequence(*this, Run()); }
    Sequence Run() {
        co_await Wait(seconds);
        resumedAt = engine().time.frameCount;
    }
    Sequence Chain() {
        co_await Wait(0);  // shorter than a frame: lasts until the next frame
        frames[0] = engine().time.frameCount;
        co_await NextFrame();
        frames[1] = engine().time.frameCount;
        // Awaiting a nested sequence holds Chain here until Inner has ended, so frames[2] includes
        // Inner's whole wait.
        co_await Inner();
        frames[2] = engine().time.frameCount;
    }
    Sequence Inner() { co_await Wait(0.05f); }
};
const TypeInfo& Waiter::Type() {
    // Registers Chain under its name, which is what lets a test start it with engine.Call.
    static const TypeInfo t = TypeBuilder<Waiter>("Waiter").Op("Chain", &Waiter::Chain).Build();
    return t;
}

struct ScaleCase {
    float timeScale;
    float wait;
    long expectedFrame;  // frame count at which the wait resumes (started in frame 1)
};

class WaitUnderTimeScale : public EngineTest, public ::testing::WithParamInterface<ScaleCase> {};

TEST_P(WaitUnderTimeScale, ResumesInTheFirstFrameWithEnoughScaledTime) {
    const ScaleCase c = GetParam();
    engine.time.timeScale = c.timeScale;
    Object& o = engine.CreateObject("w");
    auto& w = o.AddComponent<Waiter>();
    w.seconds = c.wait;
    // Twice the slowest case that finishes (frame 201), so a -1 at scale 0 is not just a run that
    // was too short.
    Frames(400);
    EXPECT_EQ(w.resumedAt, c.expectedFrame);
}

INSTANTIATE_TEST_SUITE_P(Scales, WaitUnderTimeScale,
                         ::testing::Values(ScaleCase{1.0f, 1.0f, 61},     // 60 frames after frame 1
                                           ScaleCase{0.3f, 1.0f, 201},    // 200 frames of 0.005 s
                                           ScaleCase{0.0f, 1.0f, -1},     // never
                                           ScaleCase{1.0f, 0.001f, 2}));  // the next frame

TEST_F(EngineTest, SequencesChainWaitsNextFramesAndNestedSequences) {
    Object& o = engine.CreateObject("w");
    auto& w = o.AddComponent<Waiter>();
    // Keeps Run waiting far beyond these 11 frames, so only Chain makes progress.
    w.seconds = 1000;
    Frames(1);
    engine.Call(w, "Chain");  // started by name between frames (frame count 1)
    Frames(10);
    EXPECT_EQ(w.frames[0], 2);
    EXPECT_EQ(w.frames[1], 3);
    EXPECT_EQ(w.frames[2], 6);  // 0.05 s: three frames of 1/60
}

TEST_F(EngineTest, SequencesEndWithTheirObject) {
    Object& o = engine.CreateObject("w");
    auto& w = o.AddComponent<Waiter>();
    // Held here so the component can still be read once the engine has let it go.
    const std::shared_ptr<Component> keep = o.components()[0];
    Frames(1);
    EXPECT_EQ(engine.RunningSequences(w), 1);
    engine.Destroy(&o);
    // The default wait of 1 s would end after 60 frames, so 100 frames prove the sequence was
    // dropped, not merely still waiting.
    Frames(100);
    EXPECT_EQ(w.resumedAt, -1);
}

TEST_F(EngineTest, DelayedCallsByNameRespectScaledTime) {
    Object& o = engine.CreateObject("a");
    auto& r = o.AddComponent<Recorder>();
    engine.Invoke(r, "Ping", 0.5f);
    engine.time.timeScale = 0;
    // At scale 0 these 60 frames add nothing to the 0.5 s delay, though a full second of real time
    // passes.
    Frames(60);
    EXPECT_EQ(r.calls, 0);
    engine.time.timeScale = 0.3f;
    Frames(99);  // 0.495 s
    EXPECT_EQ(r.calls, 0);
    // The hundredth frame of 0.005 s brings the scaled time to 0.5 s, and the call comes.
    Frames(1);
    EXPECT_EQ(r.calls, 1);
    // Another scaled second, twice the delay, shows that the call does not repeat.
    Frames(200);
    EXPECT_EQ(r.calls, 1);
}

TEST_F(EngineTest, CallsByNameTakeArgumentsAndReportUnknownOnes) {
    Object& o = engine.CreateObject("btn");
    auto& r = o.AddComponent<Recorder>();
    EXPECT_TRUE(engine.Call(r, "Say", std::string("hi")));
    EXPECT_EQ(Journal().back(), "r.Say hi");
    EXPECT_FALSE(engine.Call(r, "Nope"));
    EXPECT_TRUE(log.Contains("has no operation 'Nope'"));
    EXPECT_FALSE(engine.Call(r, "Say", 3));
    EXPECT_TRUE(log.Contains("cannot take the argument 3"));
}

TEST_F(EngineTest, PhysicsStepsFollowScaledTime) {
    Object& o = engine.CreateObject("a");
    o.AddComponent<Recorder>();
    // Counts the steps since the last call: the journal is cleared each time so the three phases
    // don't add up.
    auto steps = [&] {
        int n = 0;
        for (const auto& j : Journal()) n += j == "r.FixedUpdate";
        Journal().clear();
        return n;
    };
    Frames(60);  // 1 s: 50 steps of 0.02
    EXPECT_EQ(steps(), 50);
    engine.time.timeScale = 0.3f;
    Frames(100);  // 0.5 s scaled: 25 steps
    EXPECT_EQ(steps(), 25);
    engine.time.timeScale = 0;
    Frames(100);
    EXPECT_EQ(steps(), 0);
}

TEST_F(EngineTest, FrameTimeIsCappedAtAThirdOfASecond) {
    engine.Frame(5.0f);
    EXPECT_FLOAT_EQ(engine.time.deltaTime, 1.0f / 3.0f);
}

TEST(RandomRanges, WholeNumbersIncludeBothEndsAndSeedsRepeat) {
    Random a(7), b(7);
    bool sawLo = false, sawHi = false;
    for (int i = 0; i < 2000; ++i) {
        const int x = a.Range(0, 10);
        ASSERT_EQ(x, b.Range(0, 10));
        ASSERT_GE(x, 0);
        ASSERT_LE(x, 10);
        sawLo |= x == 0;
        sawHi |= x == 10;
        const float f = a.Range(0.9f, 1.2f);
        ASSERT_GE(f, 0.9f);
        ASSERT_LE(f, 1.2f);
        // The result is not needed, but b must make the same draws as a, or the whole numbers
        // would differ from the next round on.
        b.Range(0.9f, 1.2f);
    }
    // With 11 possible values, 2000 draws all but surely hit both ends, and the fixed seed makes
    // the outcome repeat.
    EXPECT_TRUE(sawLo && sawHi);
}

}  // namespace
}  // namespace sudsy::test
