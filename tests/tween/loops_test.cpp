/*
 * Checks how tweens behave over time, counted in frames of a sixtieth of a second: loops, delays,
 * pauses, time scale, killing, restarting, and what becomes of them when objects, callback owners
 * or scenes go away. The tests make tweens, let the fixture step the engine, and have callbacks
 * write a frame number or a count into variables that are checked afterwards. A tween takes its
 * first step in the frame after it is made, so a one-second tween made before the first frame
 * lands at frame 60; the expected numbers rest on this.
 */
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "tests/tween/tween_fixture.h"

namespace sudsy::test {
namespace {

struct LoopCase {
    const char* name;
    int loops;
    LoopType type;
    // Frames are absolute and must rise, since the test steps by the difference. Yoyo at frame 75
    // is 1.25 loops in, a quarter of the way back, so 0.75; Incremental at 150 is 2.5 loops in and
    // reads 2.5.
    std::vector<std::pair<int, float>> samples;  // frame (1/60 s each), expected x
    int completeFrame;                           // -1: never
    // Compared only when completeFrame is not negative.
    float finalX;
};

// x from 0 to 1 over 1 s, linear.
const LoopCase kLoops[] = {
    {"RestartThreeTimes", 3, LoopType::Restart, {{30, 0.5f}, {90, 0.5f}, {165, 0.75f}}, 180, 1},
    {"YoyoTwiceComesBackToTheStart",
     2,
     LoopType::Yoyo,
     {{30, 0.5f}, {75, 0.75f}, {105, 0.25f}},
     120,
     0},
    {"YoyoThreeTimesEndsAtTheEnd", 3, LoopType::Yoyo, {{150, 0.5f}}, 180, 1},
    {"IncrementalAddsTheChangeEachLoop",
     3,
     LoopType::Incremental,
     {{90, 1.5f}, {150, 2.5f}},
     180,
     3},
    {"EndlessYoyo", -1, LoopType::Yoyo, {{645, 0.75f}, {705, 0.25f}}, -1, 0},
    {"EndlessRestart", -1, LoopType::Restart, {{645, 0.75f}, {1230, 0.5f}}, -1, 0},
};

void PrintTo(const LoopCase& c, std::ostream* os) {
    *os << c.name;
}

class Loops : public TweenTest, public ::testing::WithParamInterface<LoopCase> {};

TEST_P(Loops, RunTheirLoopsAndCompleteExactlyOnceAtTheEnd) {
    const LoopCase& c = GetParam();
    Object& o = engine.CreateObject("HandIndicator");
    // Keeping the frame numbers lets the test check both that there was a single completion and
    // when it came.
    std::vector<long> completions;
    tween::LocalMoveX(o.transform(), 1, 1)
        .SetEase(Ease::Linear)
        .SetLoops(c.loops, c.type)
        .OnComplete([&] { completions.push_back(engine.time.frameCount); });
    int frame = 0;
    for (const auto& [at, x] : c.samples) {
        Frames(at - frame);
        frame = at;
        EXPECT_NEAR(o.transform().localPosition().x, x, 1e-4) << "frame " << at;
    }
    // Running on to frame 2000, far past the latest completion at 180, would expose a second one.
    Frames(2000 - frame);
    if (c.completeFrame < 0) {
        EXPECT_TRUE(completions.empty());
        EXPECT_EQ(runner().active(), 1);
    } else {
        ASSERT_EQ(completions.size(), 1u);
        EXPECT_EQ(completions[0], c.completeFrame);
        EXPECT_EQ(o.transform().localPosition().x, c.finalX);
        EXPECT_EQ(runner().active(), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Types, Loops, ::testing::ValuesIn(kLoops),
                         [](const auto& p) { return std::string(p.param.name); });

// Starts a tween and a wait of the same length in Start, and notes the frames they end in.
class Racer : public ComponentOf<Racer> {
    SUDSY_COMPONENT(Racer)
public:
    long startFrame = -1, tweenFrame = -1, waitFrame = -1;
    // Both are started in the same frame, so their end frames can be compared directly. Start runs
    // in frame 1 and 0.25 s is 15 frames, so both end in 16.
    void Start() override {
        startFrame = engine().time.frameCount;
        tween::LocalMoveY(transform(), 3, 0.25f).OnComplete(*this, [this] {
            tweenFrame = engine().time.frameCount;
        });
        engine().StartSequence(*this, Run());
    }
    // The coroutine suspends at Wait and goes on in the frame the wait ends.
    Sequence Run() {
        co_await Wait(0.25f);
        waitFrame = engine().time.frameCount;
    }
};
const TypeInfo& Racer::Type() {
    static const TypeInfo t = TypeBuilder<Racer>("Racer").Build();
    return t;
}

TEST_F(TweenTest, ATweenLandsInTheSameFrameAsAWaitOfTheSameLength) {
    auto& r = engine.CreateObject("coin").AddComponent<Racer>();
    Frames(40);
    EXPECT_EQ(r.startFrame, 1);
    EXPECT_EQ(r.waitFrame, 16);
    EXPECT_EQ(r.tweenFrame, 16);
    EXPECT_EQ(r.transform().localPosition().y, 3);
}

TEST_F(TweenTest, ADelayWritesNothingAndTheStartIsReadWhenItEnds) {
    Object& o = engine.CreateObject("Drop2");
    long doneAt = -1;
    tween::LocalMoveX(o.transform(), 20, 0.25f)
        .SetDelay(0.2f)
        .SetEase(Ease::Linear)
        .OnComplete([&] { doneAt = engine.time.frameCount; });
    Frames(5);
    o.transform().SetLocalPosition({10, 0, 0});  // moved by something else during the delay
    Frames(6);
    // Frame 11 is still inside the 12-frame delay, so the x set by hand must stand untouched.
    EXPECT_EQ(o.transform().localPosition().x, 10);
    Frames(1 + 7);  // the delay ends at frame 12; 7.5 frames is half of the tween
    // Frame 19 is 7 steps into 15, counted from the 10 set during the delay and not from the x
    // present when the tween was made: 10 + 4.67 = 14.67.
    EXPECT_NEAR(o.transform().localPosition().x, 10 + 10 * (7.0f / 15), 1e-3);
    Frames(20);
    EXPECT_EQ(doneAt, 27);  // 12 frames of delay, then 15
    EXPECT_EQ(o.transform().localPosition().x, 20);
}

TEST_F(TweenTest, TimeScaleZeroStopsTweensAndHalfSpeedDoublesTheirFrames) {
    Object& o = engine.CreateObject("galleryPannel");
    Object& u = engine.CreateObject("overlay");
    int done = 0, unscaledDone = 0;
    tween::LocalMoveX(o.transform(), 1, 1).SetEase(Ease::Linear).OnComplete([&] { ++done; });
    tween::LocalMoveX(u.transform(), 1, 1).SetUnscaledTime().OnComplete([&] { ++unscaledDone; });
    Frames(30);
    engine.time.timeScale = 0;
    Frames(300);
    // Thirty frames gave 0.5, and the 300 at scale zero add no scaled time.
    EXPECT_NEAR(o.transform().localPosition().x, 0.5f, 1e-4);
    EXPECT_EQ(done, 0);
    EXPECT_EQ(unscaledDone, 1) << "an unscaled tween ignores the time scale";
    engine.time.timeScale = 0.5f;
    // Half a second is left, which takes 60 frames at half speed, so one frame short of that must
    // not complete.
    Frames(59);
    EXPECT_EQ(done, 0);
    Frames(1);
    EXPECT_EQ(done, 1);
}

TEST_F(TweenTest, PauseHoldsTheValueAndPlayResumesWhereItStopped) {
    Object& o = engine.CreateObject("Brush");
    long doneAt = -1;
    Tween t = tween::LocalMoveX(o.transform(), 1, 1).SetEase(Ease::Linear).OnComplete([&] {
        doneAt = engine.time.frameCount;
    });
    Frames(30);
    t.Pause();
    EXPECT_FALSE(t.IsPlaying());
    Frames(45);
    EXPECT_NEAR(o.transform().localPosition().x, 0.5f, 1e-4);
    t.TogglePause();
    EXPECT_TRUE(t.IsPlaying());
    Frames(100);
    EXPECT_EQ(doneAt, 105);  // 60 frames of play around 45 paused ones (30 + 45 + 30)
    t.Play();                // playing a finished, dropped tween does nothing
    EXPECT_FALSE(t.IsActive());
}

TEST_F(TweenTest, KillStopsWhereItIsAndKillWithCompleteLandsAndCallsBackOnce) {
    Object& a = engine.CreateObject("a");
    Object& b = engine.CreateObject("b");
    int aDone = 0, bDone = 0;
    Tween ta =
        tween::LocalMoveX(a.transform(), 1, 1).SetEase(Ease::Linear).OnComplete([&] { ++aDone; });
    Tween tb = tween::LocalMoveX(b.transform(), 1, 1).OnComplete([&] { ++bDone; });
    Frames(30);
    ta.Kill();
    // Kill(true) puts b at its end at once and runs its callback; the second call finds the tween
    // gone and must not run it again. The plain Kill above leaves a at the half it had reached.
    tb.Kill(true);
    tb.Kill(true);
    Frames(60);
    EXPECT_NEAR(a.transform().localPosition().x, 0.5f, 1e-4);
    EXPECT_EQ(aDone, 0);
    EXPECT_EQ(b.transform().localPosition().x, 1);
    EXPECT_EQ(bDone, 1);
    EXPECT_FALSE(ta.IsActive());
    EXPECT_FALSE(tb.IsActive());
}

TEST_F(TweenTest, CompleteJumpsToTheEndEvenBeforeTheFirstStepButNotForEndlessLoops) {
    Object& o = engine.CreateObject("o");
    o.transform().SetLocalPosition({2, 0, 0});
    int done = 0;
    Tween t = tween::LocalMoveX(o.transform(), 5, 1).SetRelative().OnComplete([&] { ++done; });
    t.Complete();  // made this frame, start never read by a step: read now
    // The 5 is added to the 2 the object stands at, and the end is written within the call, with
    // no frame run.
    EXPECT_EQ(o.transform().localPosition().x, 7);
    EXPECT_EQ(done, 1);
    Tween spin = tween::LocalRotate(o.transform(), {0, 360, 0}, 1, RotateMode::FullTurn)
                     .SetLoops(-1, LoopType::Incremental);
    Frames(10);
    // Endless loops have no end to jump to, so the call leaves the spin playing.
    spin.Complete();
    EXPECT_TRUE(spin.IsPlaying());
}

TEST_F(TweenTest, AKeptTweenCanBeRestartedRewoundAndCompletesAgain) {
    Object& o = engine.CreateObject("roler");
    int done = 0;
    // Without SetAutoKill(false) the tween would be dropped when it finishes at frame 60, and
    // Restart would have nothing to replay.
    Tween t =
        tween::LocalMoveZ(o.transform(), 6.51f, 1).SetAutoKill(false).OnComplete([&] { ++done; });
    Frames(70);
    EXPECT_TRUE(t.IsActive());
    EXPECT_TRUE(t.IsComplete());
    t.Restart();
    EXPECT_EQ(o.transform().localPosition().z, 0) << "back at its start at once";
    Frames(30);
    EXPECT_GT(o.transform().localPosition().z, 0);
    // This cuts the second run off halfway, so that run does not call back; done reaches 2 from
    // the first run and the one after Play.
    t.Rewind();
    EXPECT_EQ(o.transform().localPosition().z, 0);
    Frames(30);
    EXPECT_EQ(o.transform().localPosition().z, 0) << "a rewound tween is paused";
    t.Play();
    Frames(60);
    EXPECT_EQ(o.transform().localPosition().z, 6.51f);
    EXPECT_EQ(done, 2);
}

TEST_F(TweenTest, ACallbackChainStartsEachStepFromThePreviousEndInTheNextFrame) {
    Object& shutter = engine.CreateObject("Shutter");
    long firstAt = -1, secondAt = -1;
    float secondStart = 0;
    tween::LocalMoveY(shutter.transform(), 2000, 2).SetEase(Ease::OutBack).OnComplete([&] {
        firstAt = engine.time.frameCount;
        // Made inside the callback at frame 120, this tween takes its first step in frame 121; 6
        // frames of delay and 30 of movement end it at 156.
        tween::LocalMoveY(shutter.transform(), 2500, 0.5f)
            .SetDelay(0.1f)
            .SetEase(Ease::InBack)
            .OnComplete([&] { secondAt = engine.time.frameCount; });
        // The value is already exactly 2000 here: the first tween writes its end before calling
        // back, though OutBack overshoots on the way, and making the second one writes nothing.
        secondStart = shutter.transform().localPosition().y;
    });
    Frames(200);
    EXPECT_EQ(firstAt, 120);
    EXPECT_EQ(secondStart, 2000);
    EXPECT_EQ(secondAt, 120 + 6 + 30);
    EXPECT_EQ(shutter.transform().localPosition().y, 2500);
}

TEST_F(TweenTest, OfTwoTweensOnOnePropertyTheNewerOneWins) {
    Object& cam = engine.CreateObject("MyCamera");
    tween::LocalMoveX(cam.transform(), 10, 1);
    Frames(1);
    tween::LocalMoveX(cam.transform(), -10, 1).SetEase(Ease::Linear);
    // The first tween is made at frame 0 and the second at frame 1, so they end at 60 and 61. With
    // the order of writing reversed, x would be 10 here.
    Frames(59);  // the first lands in this frame; the second writes after it
    EXPECT_LT(cam.transform().localPosition().x, 0);
    Frames(1);
    EXPECT_EQ(cam.transform().localPosition().x, -10);
}

TEST_F(TweenTest, CompletionCallbacksOfOneFrameRunInTheOrderTheTweensWereMade) {
    std::vector<std::string> order;
    for (const char* name : {"first", "second", "third"}) {
        Object& o = engine.CreateObject(name);
        // name is captured by value because the loop variable is gone by the time the callback
        // runs; order is declared outside the loop and lives on.
        tween::Scale(o.transform(), 2, 0.5f).OnComplete([&order, name] { order.push_back(name); });
    }
    Frames(40);
    EXPECT_EQ(order, (std::vector<std::string>{"first", "second", "third"}));
}

TEST_F(TweenTest, ATweenOnADestroyedObjectDoesNothingAndIsDropped) {
    Object& sponge = engine.CreateObject("sponge");
    int done = 0;
    Tween t = tween::LocalMove(sponge.transform(), {5, 5, 5}, 1).OnComplete([&] { ++done; });
    Frames(10);
    // Ten of sixty frames have run, so the target goes while the tween is under way; being dropped
    // does not count as completing.
    engine.Destroy(&sponge);
    Frames(100);
    EXPECT_FALSE(t.IsActive());
    EXPECT_EQ(done, 0);
    EXPECT_EQ(runner().active(), 0);
    t.Restart();  // handles of dropped tweens are safe to use
    t.Complete();
    EXPECT_EQ(done, 0);
}

// Owns completion callbacks; its `door` is never set.
class Owner : public ComponentOf<Owner> {
    SUDSY_COMPONENT(Owner)
public:
    Ref<Object> door;
    int calls = 0;
};
const TypeInfo& Owner::Type() {
    static const TypeInfo t = TypeBuilder<Owner>("Owner").Field("door", &Owner::door).Build();
    return t;
}

TEST_F(TweenTest, AnOwnedCallbackIsSkippedOnceItsOwnerIsDestroyedButTheTweenStillLands) {
    Object& plate = engine.CreateObject("Plate");
    Object& controller = engine.CreateObject("PlateCleaning");
    auto& owner = controller.AddComponent<Owner>();
    bool called = false;
    tween::LocalMoveX(plate.transform(), 2.38f, 1).OnComplete(owner, [&] { called = true; });
    Frames(10);
    engine.Destroy(&controller);
    Frames(60);
    EXPECT_FALSE(called);
    EXPECT_EQ(plate.transform().localPosition().x, 2.38f);
}

TEST_F(TweenTest, AMissingReferenceInACallbackStopsOnlyThatCallbackWithOneLogLine) {
    Object& o = engine.CreateObject("closeDoor");
    auto& owner = o.AddComponent<Owner>();
    // Gives the reference the name that both log lines print.
    owner.door.SetFieldName("door");
    Object& other = engine.CreateObject("other");
    int otherDone = 0;
    // With an owner the log can name the component and its object; the callback without one below
    // logs just the field name. calls staying 0 shows that a callback stops at the missing
    // reference, before the increment.
    tween::LocalMoveX(o.transform(), 1, 0.5f).OnComplete(owner, [&owner] {
        owner.door->SetActive(true);
        ++owner.calls;
    });
    tween::LocalMoveX(o.transform(), 1, 0.5f).OnComplete([&owner] { owner.door->SetActive(true); });
    tween::LocalMoveX(other.transform(), 1, 0.5f).OnComplete([&] { ++otherDone; });
    Frames(60);
    EXPECT_EQ(owner.calls, 0);
    EXPECT_EQ(otherDone, 1);
    EXPECT_EQ(log.Count("MissingReference: Owner.door on 'closeDoor'"), 1);
    EXPECT_EQ(log.Count("MissingReference in a tween completion: door"), 1);
}

TEST_F(TweenTest, KillPauseAndPlayByTargetReachEveryTweenOfThatObjectOnly) {
    Object& tool = engine.CreateObject("Vacume");
    Object& cam = engine.CreateObject("Cam");
    tween::LocalMoveX(tool.transform(), 1, 1);
    tween::Scale(tool.transform(), 2, 1);
    Tween camMove = tween::LocalMoveX(cam.transform(), 1, 1);
    Frames(10);
    // The result counts the tweens reached, here the move and the scale; the camera's tween runs
    // on.
    EXPECT_EQ(tween::Pause(tool), 2);
    const Vec3 held = tool.transform().localPosition();
    Frames(10);
    EXPECT_EQ(tool.transform().localPosition(), held);
    EXPECT_EQ(tween::Play(tool), 2);
    EXPECT_EQ(tween::Kill(&tool), 2);
    Frames(60);
    EXPECT_EQ(runner().active(), 0);
    EXPECT_EQ(cam.transform().localPosition().x, 1);
}

TEST_F(TweenTest, TweensEndWithTheirSceneButOnesOnASurvivingObjectGoOn) {
    engine.RegisterScene("A", [](Engine& e, std::string&) {
        e.CreateObject("Dirt");
        return true;
    });
    engine.RegisterScene("B", [](Engine&, std::string&) { return true; });
    ASSERT_TRUE(engine.LoadSceneNow("A"));
    Object& keeper = engine.CreateObject("GameManager");
    engine.DontDestroyOnLoad(keeper);
    float loose = 0;
    Tween sceneTween = tween::Scale(engine.Find("Dirt")->transform(), 0, 1);
    // An empty link ties this tween to no object, so it must end with the scene change; if it ran
    // on, loose would keep changing after the load.
    Tween freeTween = tween::To<float>(
        {}, [&] { return loose; }, [&](const float& v) { loose = v; }, 1, 1);
    Tween kept = tween::LocalMoveX(keeper.transform(), 3, 1);
    Frames(10);
    ASSERT_TRUE(engine.LoadSceneNow("B"));
    EXPECT_FALSE(sceneTween.IsActive());
    EXPECT_FALSE(freeTween.IsActive());
    EXPECT_TRUE(kept.IsActive());
    const float looseAtLoad = loose;
    // The keeper's tween had 50 frames left at the load, which these 60 cover.
    Frames(60);
    EXPECT_EQ(loose, looseAtLoad);
    EXPECT_EQ(keeper.transform().localPosition().x, 3);
}

}  // namespace
}  // namespace sudsy::test
