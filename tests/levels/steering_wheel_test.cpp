// The steering wheel level: the end on the ring's counter after the paint-enabling second, the
// cloth's bend and ticks by the pointer's motion, the rub sound and shine of a press outside the
// UI, the completion's timing, the camera whose constraint may be gone, and the bot.
#include <gtest/gtest.h>

#include <string>

#include "levels/vehicle/SteeringScript.h"
#include "platform/audio/audio_source.h"
#include "platform/constraint/constraint.h"
#include "platform/input/input.h"
#include "platform/paint/components/paint_components.h"
#include "platform/render/camera.h"
#include "platform/render/particles.h"
#include "platform/render/renderer.h"
#include "tests/support/level_run.h"
#include "tests/support/level_test.h"

namespace sudsy::test {
namespace {

// One physics step in every frame, so each frame's motion is read exactly once.
constexpr float kDt = 0.02f;
constexpr const char* kScene = "Steering Wheel";

class SteeringWheel : public test::LevelTest<SteeringScript> {
protected:
    void Boot(float dt = kDt) { LevelTest::Boot(kScene, {.dt = dt}); }
    PaintableLayer& Grime() { return *level->DirtySteering->GetComponent<PaintableLayer>(); }
    // Leaves a band of about `share` of the ring's face grimy and runs frames until the counter
    // has read it.
    void LeaveGrime(float share) {
        PaintableLayer& layer = Grime();
        layer.color.a = 0.95f;
        layer.mask = {};
        layer.mask.shape = MaskShape::UvRect;
        layer.mask.center = {0.5f, 0.5f};
        layer.mask.halfSize = {share * 0.5f, 0.5f};
        layer.outside = {1, 1, 1, 0};
        layer.Refill();
        Frames(2);
        ASSERT_NEAR(level->CC->alphaRatio(), share, share * 0.2f + 0.0005f);
    }
    float Bend() {
        return level->Clothh->GetComponent<SkinnedMeshRenderer>()->GetBlendShapeWeight(0);
    }
    Vec2 WheelPoint() {
        const Vec3 p =
            Camera::main()->WorldToScreenPoint(level->DirtySteering->transform().position());
        return {p.x, p.y};
    }
    // Moves the held pointer by (dx, dy) pixels in each of `steps` frames.
    void Move(float dx, float dy, int steps) {
        for (int k = 0; k < steps; ++k) {
            input().PointerMove(input().mousePosition() + Vec2(dx, dy));
            Frames(1);
        }
    }
    double Time(const std::string& event, const nlohmann::json& fields = nlohmann::json::object()) {
        return FirstEventTime(events(), event, fields);
    }
};

TEST_F(SteeringWheel, TheSceneCountsOnlyTheRingsFace) {
    Boot();
    Frames(1);
    int counters = 0;
    for (const auto& o : engine().objects())
        counters += o->GetComponent<CoverageCounterComponent>() != nullptr ? 1 : 0;
    EXPECT_EQ(counters, 1);
    ASSERT_TRUE(level->CC);
    EXPECT_EQ(&level->CC->object(), &*level->DirtySteering);
    EXPECT_EQ(level->noOfTask, 1);
    EXPECT_EQ(level->incFactor, 1.0f);
    EXPECT_EQ(level->Au.get(), level->Clothh->GetComponent<AudioSource>());
}

TEST_F(SteeringWheel, TheRingIsCleanBelowEightThousandths) {
    struct Case {
        float grime;
        bool ends;
    };
    const Case cases[] = {{0.05f, false}, {0.012f, false}, {0.004f, true}};
    Boot();
    Seconds(1.1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.grime);
        LeaveGrime(c.grime);
        EXPECT_EQ(level->updateBool, c.ends);
    }
}

TEST_F(SteeringWheel, AWheelCleanedInTheFirstSecondEndsOnlyAfterIt) {
    Boot();
    Frames(1);
    LeaveGrime(0);
    ScaledSeconds(0.9);
    EXPECT_FALSE(level->updateBool);
    ScaledSeconds(0.2);
    EXPECT_TRUE(level->updateBool);
    Seconds(9);
    EXPECT_EQ(Of("handoff").size(), 1u);
}

// One held stroke, row after row: each row's motion (pixels a step, steps) and the bend and the
// ticks it leaves.
TEST_F(SteeringWheel, SidewaysMotionBendsTheClothAndEveryMotionTicks) {
    struct Row {
        const char* what;
        float dx, dy;
        int steps;
        float bend;
        int ticks;
    };
    const Row rows[] = {
        {"one step right", 5, 0, 1, 2, 1},
        {"right to the end of its range", 5, 0, 11, 24, 11},
        {"right for long stays at 24", 5, 0, 18, 24, 18},
        {"one step left jumps to 27", -5, 0, 1, 27, 1},
        {"left up to 51", -5, 0, 12, 51, 12},
        {"left for long stays at 51", -5, 0, 10, 51, 10},
        {"back right starts over at 2", 5, 0, 1, 2, 1},
        {"straight up ticks without bending", 0, 5, 4, 2, 4},
        {"holding still does nothing", 0, 0, 20, 2, 0},
        {"a diagonal ticks twice a step", 5, -5, 3, 8, 6},
        {"left again starts its range over", -5, 0, 1, 27, 1},
    };
    Boot();
    Frames(2);
    input().PointerDown(WheelPoint());
    Frames(1);
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        const int before = Haptics("soft");
        Move(r.dx, r.dy, r.steps);
        EXPECT_EQ(Bend(), r.bend);
        EXPECT_EQ(Haptics("soft") - before, r.ticks);
    }
    input().PointerUp(input().mousePosition());
    Frames(1);
}

TEST_F(SteeringWheel, APressRubsAndShinesUntilTheRelease) {
    Boot();
    Frames(2);
    ParticleSystem& shine = *level->ShinePs;
    input().PointerDown(WheelPoint());
    Frames(1);
    EXPECT_TRUE(level->Au->isPlaying());
    EXPECT_TRUE(shine.isPlaying());
    Frames(30);
    EXPECT_EQ(Plays("Cloth"), 1);
    input().PointerUp(input().mousePosition());
    Frames(1);
    EXPECT_FALSE(level->Au->isPlaying());
    EXPECT_FALSE(shine.isPlaying());
}

// A press that starts on a button is the button's: no rub, no shine, no ticks, no bend.
TEST_F(SteeringWheel, APressOnAButtonDoesNotWorkTheCloth) {
    Boot();
    Frames(2);
    const Vec2 skip = ButtonPoint("Skip");
    input().PointerDown(skip);
    Frames(1);
    Move(-6, -6, 20);
    input().PointerUp(input().mousePosition());
    Frames(1);
    EXPECT_EQ(Plays("Cloth"), 0);
    EXPECT_FALSE(level->ShinePs->isPlaying());
    EXPECT_EQ(Haptics("soft"), 0);
    EXPECT_EQ(Bend(), 0);
}

TEST_F(SteeringWheel, TheEndWindsDownMovesTheCameraRevealsAndHandsOff) {
    Boot();
    Seconds(1.1);
    LeaveGrime(0);
    ASSERT_TRUE(level->updateBool);
    Object& cam = *level->Cam;
    Frames(1);
    EXPECT_EQ(cam.GetComponent<PositionConstraint>(), nullptr);
    EXPECT_FALSE(level->DirtySteering->GetComponent<Renderer>()->enabled());
    EXPECT_FALSE(level->Clothh->activeSelf());
    Seconds(9);
    EXPECT_NEAR(cam.transform().localPosition().x, 1.11f, 1e-4);
    EXPECT_NEAR(cam.transform().localPosition().y, 1.139f, 1e-4);
    EXPECT_NEAR(cam.transform().localPosition().z, 2.71f, 1e-4);
    EXPECT_NEAR(level->reveal.HalfDirtyMesh->transform().localPosition().x, 0, 1e-4);
    ASSERT_EQ(Of("handoff").size(), 1u);
    // Camera after 2 s, its 0.5 s move, the reveal 2 s after the move began, the hand-off 3 s on.
    const double handoff = Time("handoff");
    const double shine = Time("audio", {{"name", "EndShine"}, {"action", "play"}});
    const double woosh = Time("audio", {{"name", "Woosh"}, {"action", "play"}});
    EXPECT_NEAR(handoff - shine, 4.5, 0.05);
    EXPECT_NEAR(handoff - woosh, 3 - 0.45 - 0.2, 0.05);
}

// Without a constraint on the camera the end runs all the same.
TEST_F(SteeringWheel, ACameraWithoutAConstraintStillEnds) {
    Boot();
    Frames(1);
    engine().Destroy(level->Cam->GetComponent<PositionConstraint>());
    Seconds(1.1);
    LeaveGrime(0);
    Seconds(9);
    EXPECT_EQ(Of("handoff").size(), 1u);
    EXPECT_NEAR(level->Cam->transform().localPosition().z, 2.71f, 1e-4);
}

TEST_F(SteeringWheel, ScrubbingTheWholeScreenFinishesTheLevel) {
    Boot(1.0f / 60.0f);
    Seconds(1.1);
    for (int k = 0; k < 4 && !level->updateBool; ++k) ScrubScreen(8);
    ASSERT_TRUE(level->updateBool) << level->CC->alphaRatio();
    Seconds(9);
    EXPECT_EQ(Of("handoff").size(), 1u);
}

TEST(SteeringWheelPlaythrough, TheBotPlaysToExactlyOneHandOff) {
    ExpectTheBotHandsOffOnce(kScene, {1.0f / 30, 1.0f / 60, 1.0f / 144});
}

}  // namespace
}  // namespace sudsy::test
