// Water props: the thrown water ball, its controller, the water jet and the animation callback.
#include <vector>

#include "platform/render/particles.h"
#include "tests/tools/tool_fixture.h"
#include "tools/tools.h"

namespace sudsy::test {
namespace {

// A template and its copies share one name, so the activity check is what separates them: hidden
// templates are left out and only live, visible copies count.
int ActiveNamed(const Engine& engine, const std::string& name) {
    int n = 0;
    for (const auto& o : engine.objects())
        if (o->alive() && o->activeInHierarchy() && o->name == name) ++n;
    return n;
}

// A ball with its particles, and hidden splash and spill templates.
class WaterTest : public ToolTest {
protected:
    WaterTest() : ballObject(engine.CreateObject("ball")) {
        ball = &ballObject.AddComponent<WaterBall>();
        ball->_WaterBallParticleSystem = &ballObject.AddComponent<ParticleSystem>();
        ball->_Speed = 2;
        // The second number of a point is the ball's place along the throw, 0 at the start and 1
        // at the target, so this curve runs from one to the other.
        ball->_SpeedCurve = {{0, 0}, {1, 1}};
        ball->_SplashTemplate = &Hidden("splash");
        ball->_SpillTemplate = &Hidden("spill");
    }
    // The template has to be inactive before a throw, or ActiveNamed would count it as a splash
    // and FramesToLand would return 0 without running a frame.
    Object& Hidden(const std::string& name) {
        Object& o = engine.CreateObject(name);
        o.SetActive(false);
        return o;
    }
    // Frames until the ball has landed (a splash exists), at most `limit`.
    int FramesToLand(int limit = 300) {
        // Reaching the limit is not a failure here: after 300 frames, 5 seconds at the default
        // step, the count is simply returned, so a test has to check for the splash itself.
        int n = 0;
        while (ActiveNamed(engine, "splash") == 0 && n < limit) {
            Frames(1);
            ++n;
        }
        return n;
    }

    Object& ballObject;
    WaterBall* ball = nullptr;
};

TEST_F(WaterTest, ABallLandsWithASplashAndSpillsOnlyFromAShallowAngle) {
    struct Case {
        const char* what;
        Vec3 start, target;
        std::vector<Vec2> curve;
        bool landsInTheThrow;
        int spills;
    } const cases[] = {
        {"a curve that starts at the target ends in the throw itself",
         {0, 5, 0},
         {0, 0, 0},
         {{0, 1}, {1, 1}},
         true,
         0},
        {"from directly above: a splash only", {0, 5, 0}, {0, 0, 0}, {{0, 0}, {1, 1}}, false, 0},
        {"just inside 30 degrees of vertical: a splash only",
         {2.8f, 5, 0},
         {0, 0, 0},
         {{0, 0}, {1, 1}},
         false,
         0},
        {"from a shallow angle: a splash and a spill",
         {5, 1, 0},
         {0, 0, 0},
         {{0, 0}, {1, 1}},
         false,
         1},
    };
    // The angle is measured from vertical: (2.8, 5) gives atan(2.8 / 5), about 29.2 degrees and
    // just under the limit of 30, while (5, 1) gives about 78.7 and spills.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case throws its own copy because a landed ball is removed; the original stays for
        // the next case.
        Object& copy = engine.Instantiate(ballObject);
        WaterBall& b = *copy.GetComponent<WaterBall>();
        Ref<Object> alive(&copy);
        b._SpeedCurve = c.curve;
        copy.transform().SetPosition(c.start);
        b.Throw(c.target);
        // No frame has run yet, so a splash here can only come from Throw itself, which happens
        // when the curve already starts at 1.
        EXPECT_EQ(ActiveNamed(engine, "splash"), c.landsInTheThrow ? 1 : 0);
        FramesToLand();
        EXPECT_EQ(ActiveNamed(engine, "splash"), 1);
        EXPECT_EQ(ActiveNamed(engine, "spill"), c.spills);
        EXPECT_FALSE(b._WaterBallParticleSystem->isPlaying());
        // 35 frames of 1/60 s are about 0.58 s, just past the removal delay.
        Frames(35);  // removed 0.5 s after landing
        EXPECT_FALSE(alive);
        // activeSelf picks the copies and spares the inactive templates, which later cases still
        // need. A splash left behind would end the next FramesToLand at once and spoil its counts.
        for (const auto& o : engine.objects())
            if (o->activeSelf() && (o->name == "splash" || o->name == "spill")) {
                ExpectVec(o->transform().position(), c.target);
                engine.Destroy(o.get());
            }
        Frames(1);
    }
}

TEST_F(WaterTest, TheSplashFacesTheHorizontalDirectionOfTheThrow) {
    // Starting 1 above the target gives the throw a downward part, which the facing must drop: (3,
    // -1, 4) flattens to (3, 0, 4), of length 5, hence (0.6, 0, 0.8).
    ballObject.transform().SetPosition({0, 1, 0});
    ball->Throw({3, 0, 4});
    FramesToLand();
    for (const auto& o : engine.objects())
        if (o->activeSelf() && o->name == "splash")
            ExpectVec(o->transform().forward(), {0.6f, 0, 0.8f});
}

TEST_F(WaterTest, ASecondThrowMidFlightStartsOverFromWhereTheBallIs) {
    ballObject.transform().SetPosition({0, 0, 0});
    ball->_Speed = 1;
    ball->Throw({10, 0, 0});
    Frames(30);
    // Held by value, since the ball moves on and this point is both the start of the second throw
    // and part of its target.
    const Vec3 midway = ballObject.transform().position();
    EXPECT_GT(midway.x, 3);
    ball->Throw({midway.x, 0, 10});
    ExpectVec(ballObject.transform().position(), midway);  // the curve starts at 0
    FramesToLand();
    // The splash must be at the second target; had the first throw gone on, it would have landed
    // at x = 10.
    EXPECT_EQ(ActiveNamed(engine, "splash"), 1);
    for (const auto& o : engine.objects())
        if (o->activeSelf() && o->name == "splash")
            ExpectVec(o->transform().position(), {midway.x, 0, 10});
}

TEST_F(WaterTest, TheFirstTapMakesABallTheNextThrowsItAndALandedBallMakesRoomForANewOne) {
    // The wall is 1 deep around z = 10, so a tap at the screen centre meets its front face at (0,
    // 0, 9.5), the target of the throw.
    Box("wall", {0, 0, 10}, {40, 40, 1});
    Object& point = engine.CreateObject("point");
    point.transform().SetPosition({0, -1, 2});
    // The template is inactive, so the controller has to switch its copy on, as checked below.
    ballObject.SetActive(false);
    auto& controller = engine.CreateObject("controller").AddComponent<WaterBallControll>();
    controller._CreationPoint = &point;
    controller.WaterBallTemplate = ball;
    HoldFrames(1);
    EXPECT_FALSE(controller.WaterBallCreated());  // switched off
    controller._update = true;
    HoldFrames(1);
    ASSERT_TRUE(controller.WaterBallCreated());
    // This plain pointer is good only while the ball exists: it is last used right after landing,
    // before the 35 frames in which the ball is removed.
    WaterBall* first = controller.waterBall.get();
    ExpectVec(first->transform().position(), {0, -1, 2});
    EXPECT_TRUE(first->object().activeInHierarchy());
    HoldFrames(1);
    EXPECT_TRUE(first->flying());
    FramesToLand();
    ExpectVec(first->transform().position(), {0, 0, 9.5f}, 0.41f);
    Frames(35);
    // With the old ball gone the controller is back at its first state, so the next tap creates a
    // ball instead of throwing one.
    EXPECT_FALSE(controller.WaterBallCreated());
    HoldFrames(1);
    EXPECT_TRUE(controller.WaterBallCreated());
}

TEST_F(ToolTest, AWaterJetStartsAtTheCreationPointFacingTheTapHorizontally) {
    Box("wall", {0, 0, 10}, {40, 40, 1});
    Object& point = engine.CreateObject("nozzle");
    // From here to the tapped point (0, 0, 9.5) is (-3, -2, 4). Without its height that is (-3, 0,
    // 4), of length 5, hence the expected (-0.6, 0, 0.8).
    point.transform().SetPosition({3, 2, 5.5f});
    Object& jet = engine.CreateObject("jet");
    jet.SetActive(false);
    auto& controller = engine.CreateObject("controller").AddComponent<WaterTubeController>();
    controller._update = true;
    controller._CreationPoint = &point;
    controller._WaterTubeTemplate = &jet;
    HoldFrames(1);
    int jets = 0;
    for (const auto& o : engine.objects())
        if (o->activeSelf() && o->name == "jet") {
            ++jets;
            ExpectVec(o->transform().position(), {3, 2, 5.5f});
            ExpectVec(o->transform().forward(), {-0.6f, 0, 0.8f});  // towards (0, 0, 9.5)
        }
    // A tap spans a press frame and a release frame, yet must make a single jet.
    EXPECT_EQ(jets, 1);
}

TEST_F(ToolTest, TheAnimationCallbackRemovesItsObject) {
    Object& o = engine.CreateObject("burst");
    auto& callback = o.AddComponent<DestroyAnimCallback>();
    // The callback is reached through a string, so a name that no longer matches shows up when
    // this runs, not when it is built.
    EXPECT_TRUE(engine.Call(callback, "AnimationCallback_Destroy"));
    Frames(1);
    EXPECT_EQ(engine.Find("burst"), nullptr);
}

}  // namespace
}  // namespace sudsy::test
