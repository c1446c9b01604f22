/*
 * Runs rotation tweens on an engine in frames of 1/60 s and checks the angles read back
 * afterwards. Those readings lie in 0 to 360, so a finished full turn reads as 0 and one reading
 * can't tell one turn from two. A table checks each rotate mode a quarter, half and all of the way
 * through one second. Where the total turned matters, the later tests add up the steps between
 * frames instead.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "tests/tween/tween_fixture.h"

namespace sudsy::test {
namespace {

struct TurnCase {
    const char* name;
    float startY;
    float endY;
    RotateMode mode;
    float quarterY;  // read back (0..360) a quarter and half of the way, linear
    float halfY;
    float finalY;
};

// Shortest reduces the difference to the smaller way round: 10 to 350 is +340, taken as -20, so a
// quarter of the way reads 5. FullTurn keeps the difference as written: 350 to 10 is -340, and a
// quarter of the way is 350 - 85 = 265.
const TurnCase kTurns[] = {
    // From 275 a target of 380 is 20: reached by turning +105.
    {"ShortestWrapsThePastFullTurnTarget", 275, 380, RotateMode::Shortest, 301.25f, 327.5f, 20},
    {"ShortestTurnsBackwardAcrossZero", 10, 350, RotateMode::Shortest, 5, 0, 350},
    {"ShortestSeesNoTurnInAFullTurn", 0, 360, RotateMode::Shortest, 0, 0, 0},
    {"ShortestTakesTheSmallerWayForMinus210", 0, -210, RotateMode::Shortest, 37.5f, 75, 150},
    {"FullTurnTurnsTheWhole360", 0, 360, RotateMode::FullTurn, 90, 180, 0},
    {"FullTurnTurnsTheDifferenceAsWritten", 20, 140, RotateMode::FullTurn, 50, 80, 140},
    {"Beyond360TurnsTwiceFor720", 0, 720, RotateMode::Beyond360, 180, 0, 0},
    {"FullTurnGoesTheLongWayBackward", 350, 10, RotateMode::FullTurn, 265, 180, 10},
};

// GoogleTest finds this by its argument type and prints the case's name in a failure, not the raw
// bytes of the struct.
void PrintTo(const TurnCase& c, std::ostream* os) {
    *os << c.name;
}

class RotationModes : public TweenTest, public ::testing::WithParamInterface<TurnCase> {};

TEST_P(RotationModes, TurnTheWayTheModeSays) {
    const TurnCase& c = GetParam();
    Object& o = engine.CreateObject("DirtyCat");
    o.transform().SetLocalEulerAngles({0, c.startY, 0});
    tween::LocalRotate(o.transform(), {0, c.endY, 0}, 1, c.mode).SetEase(Ease::Linear);
    Frames(15);
    EXPECT_NEAR(o.transform().localEulerAngles().y, c.quarterY, 1e-3);
    Frames(15);
    // Half way may lie on the seam, where 359.9999 and 0 are the same angle; the remainder
    // compares them as -0.0001.
    EXPECT_NEAR(std::remainder(o.transform().localEulerAngles().y - c.halfY, 360.0f), 0, 1e-3);
    Frames(30);
    EXPECT_NEAR(o.transform().localEulerAngles().y, c.finalY, 1e-4);
    // After 60 frames the one-second tween must be finished and gone from the runner.
    EXPECT_EQ(runner().active(), 0);
}

INSTANTIATE_TEST_SUITE_P(Turns, RotationModes, ::testing::ValuesIn(kTurns),
                         [](const auto& p) { return std::string(p.param.name); });

// The angles unwound from frame to frame: how far the object has turned in all.
float Unwound(float previousTotal, float previousRead, float now) {
    // The remainder picks the nearest step, so this holds only while a frame turns less than half
    // a turn. From 240 to 0 the raw step is -240, counted as +120.
    return previousTotal + std::remainder(now - previousRead, 360.0f);
}

TEST_F(TweenTest, AnEndlessIncrementalFullTurnSpinsTwentyTimesASecondAndNeverCompletes) {
    Object& head = engine.CreateObject("head");
    int completions = 0;
    Tween t = tween::LocalRotate(head.transform(), {0, 360, 0}, 0.05f, RotateMode::FullTurn)
                  .SetEase(Ease::Linear)
                  .SetLoops(-1, LoopType::Incremental)
                  .OnComplete([&] { ++completions; });
    Frames(1);
    EXPECT_NEAR(head.transform().localEulerAngles().y, 120, 1e-2);  // a third of a 0.05 s turn
    float total = 120, last = 120;
    // The first frame is already in the total, so 59 more make one second: 20 turns of 0.05 s.
    for (int i = 1; i < 60; ++i) {
        Frames(1);
        const float now = head.transform().localEulerAngles().y;
        total = Unwound(total, last, now);
        last = now;
    }
    EXPECT_NEAR(total, 20 * 360, 0.5f);
    EXPECT_EQ(t.CompletedLoops(), 20);
    Frames(600);
    EXPECT_TRUE(t.IsPlaying());
    EXPECT_EQ(completions, 0);
    // The angle stays a clean read-back however long it spins.
    const float y = head.transform().localEulerAngles().y;
    EXPECT_GE(y, 0);
    EXPECT_LT(y, 360);
}

TEST_F(TweenTest, TwoIncrementalFullTurnsAfterADelayTurnTwiceAndCompleteOnce) {
    Object& pick = engine.CreateObject("Toothpick");
    int completions = 0;
    tween::LocalRotate(pick.transform(), {0, 360, 0}, 0.5f, RotateMode::FullTurn)
        .SetLoops(2, LoopType::Incremental)
        .SetDelay(1)
        .OnComplete([&] { ++completions; });
    Frames(59);
    EXPECT_EQ(pick.transform().localEulerAngles().y, 0) << "still in its delay";
    float total = 0, last = 0;
    int framesToEnd = 0;
    // The limit turns a tween that never completes into a failed test instead of a hang.
    while (completions == 0 && framesToEnd < 200) {
        Frames(1);
        ++framesToEnd;
        const float now = pick.transform().localEulerAngles().y;
        total = Unwound(total, last, now);
        last = now;
    }
    EXPECT_EQ(framesToEnd, 61);  // frames 60 to 120: the delay, then two half-second turns
    EXPECT_NEAR(total, 720, 0.5f);
    Frames(120);
    EXPECT_EQ(completions, 1);
}

TEST_F(TweenTest, AWorldRotationUnderATurnedParentReachesTheWorldTarget) {
    Object& parent = engine.CreateObject("Sponge");
    parent.transform().SetLocalEulerAngles({0, 40, 0});
    Object& cam = engine.CreateObject("Cam", &parent.transform());
    tween::Rotate(cam.transform(), {50, 0, 0}, 1).SetEase(Ease::Linear);
    Frames(60);
    // Directions are compared because different Euler angles can describe the same rotation.
    const Vec3 forward = cam.transform().forward();
    const Vec3 expected = Forward(EulerToQuat({50, 0, 0}));
    EXPECT_NEAR(glm::length(forward - expected), 0, 1e-4);
}

TEST_F(TweenTest, AStarPopsWithAnOutBackScaleAndAFullTurnAtOnce) {
    Object& star = engine.CreateObject("star");
    star.transform().SetLocalScale(Vec3(0));
    tween::Scale(star.transform(), 1, 1).SetEase(Ease::OutBack);
    tween::LocalRotate(star.transform(), {0, 0, 360}, 0.5f, RotateMode::FullTurn);
    float peak = 0;
    for (int i = 0; i < 60; ++i) {
        Frames(1);
        peak = std::max(peak, star.transform().localScale().x);
        // The 15th frame is half of the 0.5 s. With no ease set, the turn is already three
        // quarters done: 1 - 0.5 * 0.5.
        if (i == 14) {
            EXPECT_NEAR(star.transform().localEulerAngles().z, 360 * 0.75f, 1e-2);
        }
    }
    EXPECT_GT(peak, 1.05f);  // out-back passes the end before settling
    EXPECT_EQ(star.transform().localScale(), Vec3(1));
    EXPECT_EQ(star.transform().localEulerAngles().z, 0);  // 360 read back
}

}  // namespace
}  // namespace sudsy::test
