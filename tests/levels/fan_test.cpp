// The fan level: the dust count that ends the blowing task once it reaches its target, the air
// that blows only while the screen is held in the blowing task (read in physics steps at any frame
// rate), the wiping threshold that waits for a press, the switch that fires once, and the bot's
// playthrough.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "levels/appliance/FanCleaningHandler.h"
#include "levels/appliance/ParticleCollisionScript.h"
#include "platform/constraint/constraint.h"
#include "platform/input/input.h"
#include "platform/paint/components/paint_components.h"
#include "platform/ui/ui.h"
#include "tests/support/level_run.h"
#include "tests/support/level_test.h"
#include "tools/clamps.h"

namespace sudsy {
namespace {

// Drives the level through its public state and two inputs: collisions handed straight to the
// air's script, and pointer presses. The tests follow the three tasks in order through isAir,
// isPaint and isSwitch, and the bar gains one third for each finished task.
class FanLevel : public test::LevelTest<FanCleaningHandler> {
protected:
    void BootAt(float frameTime = 1.0f / 60) {
        Boot("Fan", {.dt = frameTime});
        Frames(1);
    }

    // The script sits on the same object as the air's particle system, so a test can report a hit
    // without waiting for a particle to land.
    ParticleCollisionScript& Air() {
        return *level->airFx->object().GetComponent<ParticleCollisionScript>();
    }
    // Dust is recognised by its tag alone. The raw pointers are good only until a hit piece is
    // destroyed, so gather a new list after running frames.
    std::vector<Object*> DustPieces() {
        std::vector<Object*> pieces;
        for (const auto& o : engine().objects())
            if (o->alive() && o->tag == "Finish") pieces.push_back(o.get());
        return pieces;
    }
    // All hits land in one frame, each on a different piece. The ASSERT leaves only this helper,
    // not the calling test, so a shortage of dust shows up as a failure here followed by later
    // ones.
    void Hit(int pieces) {
        std::vector<Object*> dust = DustPieces();
        ASSERT_GE(static_cast<int>(dust.size()), pieces);
        for (int k = 0; k < pieces; ++k) Air().OnParticleCollision(*dust[k]);
    }
    float Bar() { return level->fill->fillAmount(); }
    PaintableLayer& CoverLayer() { return *level->Cover->GetComponent<PaintableLayer>(); }
    // Task 1 done and the close view reached with the cotton bud in.
    void ToWipe() {
        // Exactly the target number of hits ends the blowing; the five seconds then cover the move
        // to the close view, and isPaint confirms that wiping has begun.
        Hit(FanCleaningHandler::kDustTarget);
        Seconds(5);
        ASSERT_TRUE(level->isPaint);
    }
    void Press(Vec2 at = kMiddle) {
        input().PointerDown(at);
        Frames(2);
    }
    void Release(Vec2 at = kMiddle) {
        input().PointerUp(at);
        Frames(2);
    }
    static constexpr Vec2 kMiddle{540, 900};
};

TEST_F(FanLevel, TheSceneHoldsEnoughDustAndStartsWithTheCoverDirtyAndTheSwitchOffItsEnd) {
    BootAt();
    EXPECT_GE(static_cast<int>(DustPieces().size()), FanCleaningHandler::kDustTarget);
    Frames(3);
    // The counter's reading means something only after its first count, so this has to hold before
    // the count is compared.
    ASSERT_TRUE(level->p->hasCounted());
    // The margin of 50000 keeps an untouched cover well away from the clean threshold, so wiping
    // cannot pass without any work.
    EXPECT_GT(level->p->alphaCount(), FanCleaningHandler::kCoverCleanBelow + 50000);
    // The switch must start more than its margin plus 0.2 from the low end of its clamp, or it
    // would be at its end before anyone moved it.
    const float minX = level->Switch->GetComponent<LocalPosClamp>()->minX;
    EXPECT_GT(level->Switch->transform().localPosition().x,
              minX + FanCleaningHandler::kSwitchMargin + 0.2f);
    EXPECT_EQ(level->View1->tag, "MainCamera");
}

// One hit short of the target leaves the air on and the bar empty, the 140th ends the task, and
// six more still raise the counter but leave the bar at one third.
struct DustCase {
    int hits;
    bool blowing;
    float bar;
};

class FanDustCount : public FanLevel, public ::testing::WithParamInterface<DustCase> {};

INSTANTIATE_TEST_SUITE_P(Hits, FanDustCount,
                         ::testing::Values(DustCase{139, true, 0},
                                           DustCase{140, false, 0.33333334f},
                                           DustCase{146, false, 0.33333334f}));

TEST_P(FanDustCount, TheDustCountEndsTheBlowingOnceWhenItReachesItsTarget) {
    const DustCase c = GetParam();
    BootAt();
    Hit(c.hits);
    Seconds(0.5);
    EXPECT_EQ(level->task1Counter, c.hits);
    EXPECT_EQ(level->isAir, c.blowing);
    EXPECT_NEAR(Bar(), c.bar, 1e-4);
}

TEST_F(FanLevel, APieceCountsOnceAndOnlyDustCounts) {
    BootAt();
    Object& piece = *DustPieces().front();
    const Ref<Object> handle(&piece);  // the piece itself is freed once destroyed
    Air().OnParticleCollision(piece);
    // The second hit comes in the same frame, while the piece still exists, so the script itself
    // has to refuse it. The cover is a live object that is not dust. Counter and vibration must
    // both stay at one.
    Air().OnParticleCollision(piece);
    Air().OnParticleCollision(*level->Cover);
    EXPECT_EQ(level->task1Counter, 1);
    EXPECT_EQ(Haptics("soft"), 1);
    Seconds(0.6);
    EXPECT_FALSE(handle) << "the piece is destroyed";
}

// A main camera without a constraint still goes on to the close view.
class FanCameraConstraint : public FanLevel, public ::testing::WithParamInterface<bool> {};

INSTANTIATE_TEST_SUITE_P(WithAndWithout, FanCameraConstraint, ::testing::Bool());

TEST_P(FanCameraConstraint, TheCloseViewFollows) {
    BootAt();
    // The false case removes the constraint and runs a frame before the dust is hit, so the level
    // reaches its camera change with none there.
    if (!GetParam()) engine().Destroy(level->_Camera->GetComponent<PositionConstraint>());
    Frames(1);
    Hit(FanCleaningHandler::kDustTarget);
    Seconds(5);
    EXPECT_TRUE(level->isPaint);
    EXPECT_FALSE(level->_Camera->activeSelf());
    EXPECT_TRUE(level->View1->activeSelf());
}

// The held screen is read in physics steps, which need not line up with frames. The 0.1 s wait
// spans about 3 frames at 30 per second and 14 at 144, so the checks do not depend on a step
// falling in one particular frame.
class FanAtFrameRate : public FanLevel, public ::testing::WithParamInterface<float> {};

INSTANTIATE_TEST_SUITE_P(FrameTimes, FanAtFrameRate,
                         ::testing::Values(1.0f / 30, 1.0f / 60, 1.0f / 90, 1.0f / 120,
                                           1.0f / 144));

TEST_P(FanAtFrameRate, TheAirBlowsWhileTheScreenIsHeld) {
    BootAt(GetParam());
    Frames(2);
    input().PointerDown(kMiddle);
    Frames(1);
    Seconds(0.1);
    EXPECT_TRUE(level->airPlaying());
    input().PointerUp(kMiddle);
    Frames(1);
    Seconds(0.1);
    EXPECT_FALSE(level->airPlaying());
}

TEST_F(FanLevel, APressOnAButtonBlowsNoAir) {
    BootAt();
    Frames(2);
    input().PointerDown(ButtonPoint("Skip"));
    Seconds(0.2);
    EXPECT_FALSE(level->airPlaying());
}

// The press lands in the middle of the screen, where it would blow air in the first task; only the
// finished task makes the difference.
TEST_F(FanLevel, TouchesAfterTheBlowingBlowNoAir) {
    BootAt();
    ToWipe();
    Press();
    EXPECT_FALSE(level->airPlaying());
    Release();
}

// The shares 0.6 and 0.63 bracket the threshold from both sides. The names hold spaces and commas,
// which GoogleTest does not allow in test names, so they are shown through a trace instead.
struct WipeCase {
    const char* name;
    float dirtyShare;
    bool press;
    bool passes;
};

class FanWipe : public FanLevel, public ::testing::WithParamInterface<WipeCase> {};

INSTANTIATE_TEST_SUITE_P(Cases, FanWipe,
                         ::testing::Values(WipeCase{"clean, no press", 0.3f, false, false},
                                           WipeCase{"clean before the task, pressed", 0.3f, true,
                                                    true},
                                           WipeCase{"just above, pressed", 0.63f, true, false},
                                           WipeCase{"just below, pressed", 0.6f, true, true}));

TEST_P(FanWipe, TheWipeWaitsForAPressInItsTaskAndThenForTheCount) {
    const WipeCase c = GetParam();
    SCOPED_TRACE(c.name);
    BootAt();
    // Cleaned before the task: the press in the task still has to come.
    test::FillAlpha(CoverLayer(), 1, c.dirtyShare);
    ToWipe();
    // A cover that is already clean gets time to pass by itself; the case without a press proves
    // that it does not.
    Seconds(0.3);
    if (c.press) {
        Press({100, 300});
        Release({100, 300});
    }
    Seconds(0.3);
    // Passing clears isPaint and takes the bar from one third to two thirds; otherwise both stay
    // as the first task left them.
    EXPECT_EQ(!level->isPaint, c.passes);
    EXPECT_NEAR(Bar(), c.passes ? 0.6666667f : 0.33333334f, 1e-4);
}

TEST_F(FanLevel, TheSwitchFiresOnceAndTheLevelHandsOffOnce) {
    BootAt();
    test::FillAlpha(CoverLayer(), 1, 0.3f);
    ToWipe();
    Press();
    Release();
    Seconds(1);
    ASSERT_TRUE(level->isSwitch);
    const float minX = level->Switch->GetComponent<LocalPosClamp>()->minX;
    Vec3 at = level->Switch->transform().localPosition();
    // Only x changes, to the exact end of the clamp. The switch then rests there for ten seconds,
    // so firing again in a later frame would show as a second hand-off.
    at.x = minX;
    level->Switch->transform().SetLocalPosition(at);
    Seconds(10);
    EXPECT_FALSE(level->isSwitch);
    EXPECT_NEAR(Bar(), 1, 1e-4);
    EXPECT_EQ(Count("handoff", nlohmann::json::object()), 1);
}

TEST_F(FanLevel, APlayerWhoJustScrubsTheScreenFinishes) {
    BootAt();
    Seconds(0.5);
    // Each task gets at most three passes and stops early once its flag clears, so a stuck level
    // fails at the assert below instead of looping forever. The waits between tasks let the next
    // one begin.
    for (int k = 0; k < 3 && level->isAir; ++k) ScrubScreen(20, 16);
    ASSERT_FALSE(level->isAir) << level->task1Counter << " dust pieces blown";
    Seconds(5);
    for (int k = 0; k < 3 && level->isPaint; ++k) ScrubScreen(8);
    ASSERT_FALSE(level->isPaint) << level->p->alphaCount();
    Seconds(1);
    for (int k = 0; k < 3 && level->isSwitch; ++k) ScrubScreen(3, 4);
    Seconds(10);
    EXPECT_EQ(Count("handoff", nlohmann::json::object()), 1);
}

// Uses no fixture, because PlayLevel runs the whole level itself and returns a record to check.
TEST(FanBot, PlaysThroughToOneHandOff) {
    test::LevelRunOptions options;
    options.scene = "Fan";
    const test::LevelRun run = test::PlayLevel(options);
    ASSERT_TRUE(test::HandedOffOnce(run));
}

}  // namespace
}  // namespace sudsy
