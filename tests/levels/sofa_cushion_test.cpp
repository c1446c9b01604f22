// The sofa level: the camera's intro that holds the roller back, the roller standing and leaning
// on the cushion under it (and only a cushion), its rolls by the pointer's vertical motion, the
// brush and drag that take only a press outside the UI, the lint's end test and the completion,
// and the bot's playthrough at several frame rates.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "levels/household/SofaCleaningScript.h"
#include "platform/input/input.h"
#include "platform/paint/components/paint_components.h"
#include "platform/render/camera.h"
#include "platform/touch/touch.h"
#include "platform/tween/tween.h"
#include "platform/ui/ui.h"
#include "tests/support/level_run.h"
#include "tests/support/level_test.h"
#include "tools/clamps.h"
#include "tools/held_tool.h"

namespace sudsy::test {
namespace {

constexpr const char* kScene = "Sofa Cushion";
constexpr float kSeatTop = 1.2f;

class SofaCushion : public test::LevelTest<SofaCleaningScript> {
protected:
    void Boot(float frameTime = 1.0f / 60) { LevelTest::Boot(kScene, {.dt = frameTime}); }
    // Booted, with the camera settled and the roller free to move.
    void BootSettled() {
        Boot();
        Seconds(1.1);
        ASSERT_TRUE(level->dragUnlocked());
    }

    Transform& Roller() { return level->transform(); }
    Vec2 ScreenOf(Vec3 world) {
        const Vec3 p = Camera::main()->WorldToScreenPoint(world);
        return {p.x, p.y};
    }
    // Moves the held pointer by 6 pixels of y a frame (times `direction`) for five frames.
    void Stroke(Vec2& at, float direction) {
        for (int k = 0; k < 5; ++k) {
            at.y += 6 * direction;
            input().PointerMove(at);
            Frames(1);
        }
    }
    // Presses on the roller and strokes it the way that rolls it toward; the pointer stays down.
    Vec2 PressAndRollToward() {
        Vec2 at = ScreenOf(Roller().position());
        input().PointerDown(at);
        Frames(2);
        Stroke(at, -1);
        return at;
    }
    // Puts the roller straight over a world point, keeping its height.
    void PlaceRollerOver(float x, float z) {
        const Vec3 at = Roller().position();
        Roller().SetPosition({x, at.y, z});
    }
    void FreeOfItsClamp() { level->object().GetComponent<LocalPosClamp>()->SetEnabled(false); }
    // Degrees between the roller's up and the world's.
    float Lean() {
        const Vec3 up = Up(Roller().rotation());
        return glm::degrees(std::acos(std::clamp(up.y, -1.0f, 1.0f)));
    }

    PresetTween& RollPreset(const std::string& id) {
        for (PresetTween* p : level->RollerCylinder->GetComponents<PresetTween>())
            if (p->id == id) return *p;
        ADD_FAILURE() << "no roll " << id;
        return *level->RollerCylinder->GetComponents<PresetTween>().front();
    }
    bool Rolling(const std::string& id) { return RollPreset(id).tween().IsPlaying(); }

    PaintableLayer& Lint() { return *level->CC->object().GetComponent<PaintableLayer>(); }
    // Leaves `share` of the lint and runs frames until the counter has read it.
    void LeaveLint(float share) {
        test::FillAlpha(Lint(), 0);
        if (share > 0) test::FillAlpha(Lint(), 1, share);
        for (int k = 0; k < 600 && std::abs(level->CC->alphaRatio() - share) > 0.02f; ++k)
            Frames(1);
        ASSERT_NEAR(level->CC->alphaRatio(), share, 0.02f);
        // The level reads the counter before it counts in a frame.
        Frames(1);
    }
    float Bar() { return level->fill->fillAmount(); }
};

TEST_F(SofaCushion, TheCameraSettlesInOneSecondAndOnlyThenTheRollerMoves) {
    Boot();
    Frames(1);
    const float lint = level->CC->alphaRatio();
    const Vec3 start = Roller().position();
    const Vec2 from = ScreenOf(start);
    // A drag during the intro leaves the roller where it is.
    input().PointerDown(from);
    Frames(2);
    input().PointerMove(from + Vec2(0, 120));
    Seconds(0.4);
    EXPECT_FALSE(level->dragUnlocked());
    EXPECT_LT(glm::length(Roller().position() - start), 1e-4f);
    input().PointerUp(input().mousePosition());
    Frames(1);
    Seconds(0.7);
    ASSERT_TRUE(level->dragUnlocked());
    // Nor did its brush work where it waited.
    EXPECT_EQ(level->CC->alphaRatio(), lint);
    Transform& cam = Camera::main()->transform();
    EXPECT_LT(glm::length(cam.localPosition() - Vec3(1.3f, 5.61f, 2.86f)), 1e-3f);
    const Vec3 angles = cam.localEulerAngles();
    EXPECT_NEAR(angles.x, 40, 0.05);
    EXPECT_NEAR(angles.y, 180, 0.05);
}

// A press on the seat brings the roller under the finger, and the plane drag at its height keeps
// it there; past the seat's edge it stops at the edge.
TEST_F(SofaCushion, TheRollerComesToTheFingerAndStaysUnderItOnTheSeat) {
    BootSettled();
    const Vec2 from = ScreenOf({2.2f, kSeatTop, -3.2f});
    const Vec2 to = ScreenOf({0.6f, kSeatTop, -1.6f});
    input().PointerDown(from);
    Frames(1);
    EXPECT_LT(glm::length(ScreenOf(Roller().position()) - from), 1.0f);
    for (int k = 1; k <= 20; ++k) {
        input().PointerMove(from + (to - from) * (static_cast<float>(k) / 20));
        Frames(1);
    }
    EXPECT_LT(glm::length(ScreenOf(Roller().position()) - to), 1.0f);
    EXPECT_NEAR(Roller().position().y, kSeatTop, 1e-4f);
    // Down to the screen's foot: the roller stops at the seat's front.
    input().PointerMove({to.x, 20});
    Frames(2);
    EXPECT_NEAR(Roller().position().z, -1.25f, 1e-3f);
    input().PointerUp({to.x, 20});
    Frames(1);
}

TEST_F(SofaCushion, TheRollerStandsOnlyOnACushion) {
    struct Case {
        const char* over;
        float x, z;
        bool onCushion;
    };
    // Between the two cushions the ray meets the sofa's base; beside the sofa, only the floor,
    // which has no collider.
    const Case cases[] = {
        {"a cushion", 0.6f, -2.4f, true},
        {"the other cushion", 2.2f, -3.0f, true},
        {"the gap between them", 1.3f, -2.4f, false},
        {"the arm", 3.3f, -2.4f, false},
        {"the floor", 6.0f, 2.0f, false},
    };
    BootSettled();
    FreeOfItsClamp();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.over);
        const float raised = kSeatTop + 0.5f;
        Roller().SetPosition({c.x, raised, c.z});
        Frames(3);
        EXPECT_NEAR(Roller().position().y, c.onCushion ? kSeatTop : raised, 1e-4f);
    }
}

// Its own box sits on the layer the ray leaves out: found first, it would lift the roller onto
// itself frame after frame.
TEST_F(SofaCushion, TheRollersOwnColliderDoesNotCatchItsRay) {
    BootSettled();
    Frames(60);
    EXPECT_NEAR(Roller().position().y, kSeatTop, 1e-4f);
}

TEST_F(SofaCushion, TheRollerEasesIntoACushionsTiltAndKeepsItOffTheCushion) {
    BootSettled();
    FreeOfItsClamp();
    Object* cushion = nullptr;
    for (const auto& o : engine().objects())
        if (o->alive() && o->name == SofaCleaningScript::kCushionName) cushion = o.get();
    ASSERT_NE(cushion, nullptr);
    cushion->transform().SetLocalEulerAngles({0, 0, 10});
    PlaceRollerOver(cushion->transform().position().x, -2.4f);
    Frames(1);
    // One frame covers RotSpeed x frame time of the way.
    const float share = level->RotSpeed * dt();
    EXPECT_NEAR(Lean(), 10 * share, 0.3f);
    Seconds(2);
    EXPECT_NEAR(Lean(), 10, 0.05f);
    PlaceRollerOver(6, 2);
    const float height = Roller().position().y;
    Seconds(0.5);
    EXPECT_NEAR(Lean(), 10, 0.05f);
    EXPECT_EQ(Roller().position().y, height);
}

TEST_F(SofaCushion, TheCylinderRollsByTheFingersVerticalMotionAndStopsOnRelease) {
    struct Step {
        const char* what;
        Vec2 move;
        bool toward, away;
    };
    // Screen y is up: a finger moving down brings the roller toward the player.
    const Step steps[] = {
        {"down the screen", {0, -6}, true, false},
        {"up the screen", {0, 6}, false, true},
        {"only across: the last roll goes on", {8, 0}, false, true},
        {"down again", {0, -6}, true, false},
    };
    BootSettled();
    Vec2 at = ScreenOf(Roller().position());
    input().PointerDown(at);
    Frames(2);
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        for (int k = 0; k < 5; ++k) {
            at += s.move;
            input().PointerMove(at);
            Frames(1);
        }
        EXPECT_EQ(Rolling(SofaCleaningScript::kRollToward), s.toward);
        EXPECT_EQ(Rolling(SofaCleaningScript::kRollAway), s.away);
    }
    // Held still, it keeps turning.
    Frames(10);
    EXPECT_TRUE(Rolling(SofaCleaningScript::kRollToward));
    input().PointerUp(at);
    Frames(1);
    EXPECT_FALSE(Rolling(SofaCleaningScript::kRollToward));
    EXPECT_FALSE(Rolling(SofaCleaningScript::kRollAway));
}

// The cylinder's turn about its axle, in degrees, from both rolls together.
float Spin(const Object& cylinder) {
    const Transform& away = *cylinder.transform().GetChild(0)->GetChild(0);
    const Quat q = glm::inverse(cylinder.transform().rotation()) * away.rotation();
    return glm::degrees(2 * std::atan2(q.x, q.w));
}
// The turn from one spin reading to the next, the short way round.
float Turned(float from, float to) {
    return std::remainder(to - from, 360.0f);
}

// A change of direction turns back from the angle reached: no jump, and the right way round
// (toward the player the cylinder's top comes forward).
TEST_F(SofaCushion, AChangeOfDirectionTurnsBackFromTheAngleReached) {
    BootSettled();
    const Object& cylinder = *level->RollerCylinder;
    const float perFrame = 360 / 0.8f * dt();
    Vec2 at = ScreenOf(Roller().position());
    input().PointerDown(at);
    Frames(2);
    auto move = [&](float dy) {
        at.y += dy;
        input().PointerMove(at);
        Frames(1);
    };
    move(-4);
    const float first = Spin(cylinder);
    for (int k = 0; k < 6; ++k) move(-4);
    EXPECT_NEAR(Turned(first, Spin(cylinder)), 6 * perFrame, 0.5f);
    // The rolls switch after the frame's tweens, so the way back shows from the next frame.
    move(4);
    const float reached = Spin(cylinder);
    Frames(1);
    EXPECT_NEAR(Turned(reached, Spin(cylinder)), -perFrame, 0.5f);
    input().PointerUp(at);
    Frames(1);
}

// Another object's preset with the same identifier is not the roller's to play.
TEST_F(SofaCushion, TheRollsPlayOnlyOnTheRollersCylinder) {
    BootSettled();
    Object& other = engine().CreateObject("Spinner");
    PresetTween& spin = other.AddComponent<PresetTween>();
    spin.kind = PresetKind::LocalRotate;
    spin.endValue = {0, 360, 0};
    spin.loops = -1;
    spin.id = SofaCleaningScript::kRollToward;
    spin.autoPlay = false;
    Frames(1);
    Vec2 at = PressAndRollToward();
    EXPECT_TRUE(Rolling(SofaCleaningScript::kRollToward));
    EXPECT_FALSE(spin.tween().IsPlaying());
    input().PointerUp(at);
    Frames(1);
}

TEST_F(SofaCushion, APressOnAButtonNeitherMovesNorRollsNorCleans) {
    BootSettled();
    Frames(2);
    const float lint = level->CC->alphaRatio();
    const Vec3 start = Roller().position();
    const Vec2 skip = ButtonPoint("Skip");
    input().PointerDown(skip);
    Frames(2);
    for (int k = 1; k <= 30; ++k) {
        input().PointerMove(skip + Vec2(0, -12.0f * static_cast<float>(k)));
        Frames(1);
    }
    EXPECT_LT(glm::length(Roller().position() - start), 1e-4f);
    EXPECT_FALSE(Rolling(SofaCleaningScript::kRollToward));
    EXPECT_FALSE(level->object().GetComponent<HeldTool>()->working());
    EXPECT_EQ(level->CC->alphaRatio(), lint);
    input().PointerUp(input().mousePosition());
    Frames(1);
}

TEST_F(SofaCushion, WithTheGalleryOpenTheRollerIgnoresTheFinger) {
    BootSettled();
    OpenGallery();
    const Vec3 start = Roller().position();
    Vec2 at = ScreenOf(start);
    input().PointerDown(at);
    Frames(2);
    for (int k = 0; k < 20; ++k) {
        at.y -= 10;
        input().PointerMove(at);
        Frames(1);
    }
    EXPECT_LT(glm::length(Roller().position() - start), 1e-4f);
    EXPECT_FALSE(Rolling(SofaCleaningScript::kRollToward));
    input().PointerUp(at);
    Frames(1);
}

TEST_F(SofaCushion, TheLevelEndsOnceTheLintIsBelowATenth) {
    struct Case {
        float lint;
        bool complete;
    };
    const Case cases[] = {{0.6f, false}, {0.12f, false}, {0.08f, true}, {0.0f, true}};
    Boot();
    Seconds(1.1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lint);
        LeaveLint(c.lint);
        EXPECT_EQ(level->sceneComplete(), c.complete);
    }
    Seconds(6);
    EXPECT_EQ(Of("handoff").size(), 1u);
    EXPECT_FLOAT_EQ(Bar(), 1);
}

// A counter that has not counted yet reads 0, and the test waits for the paint enabler too.
TEST_F(SofaCushion, NothingEndsInTheFirstSecondEvenOnAClearedSeat) {
    Boot();
    Frames(1);
    EXPECT_FALSE(level->sceneComplete());
    test::FillAlpha(Lint(), 0);
    Seconds(0.8);
    EXPECT_FALSE(level->sceneComplete());
    Seconds(0.4);
    EXPECT_TRUE(level->sceneComplete());
}

TEST_F(SofaCushion, TheEndPutsTheRollerAwayThenRevealsAndHandsOffOnce) {
    BootSettled();
    Vec2 at = PressAndRollToward();
    ASSERT_TRUE(Rolling(SofaCleaningScript::kRollToward));
    test::FillAlpha(Lint(), 0);
    Frames(3);
    ASSERT_TRUE(level->sceneComplete());
    const double ended = engine().time.sceneTime;
    // Still held: the roller neither moves nor rolls, and its brush is off.
    EXPECT_FALSE(level->RollerBody->activeSelf());
    EXPECT_FALSE(level->object().GetComponent<PlaneDragGesture>()->enabled());
    EXPECT_FALSE(Rolling(SofaCleaningScript::kRollToward));
    EXPECT_FALSE(level->object().GetComponent<HeldTool>()->working());
    Stroke(at, 1);
    EXPECT_FALSE(Rolling(SofaCleaningScript::kRollAway));
    input().PointerUp(at);
    Seconds(6);
    ASSERT_EQ(Of("handoff").size(), 1u);
    const double handoff = FirstEventTime(events(), "handoff", nlohmann::json::object());
    // The end effect and the reveal start together, as the camera arrives.
    const double reveal =
        FirstEventTime(events(), "audio", {{"name", "EndSound"}, {"action", "play"}});
    // Wait 1 s, the camera's 1 s, then 2 s of the reveal.
    EXPECT_NEAR(reveal - ended, 2, 0.1);
    EXPECT_NEAR(handoff - ended, 4, 0.1);
    EXPECT_EQ(Plays("Woosh"), 1);
    EXPECT_EQ(Plays("EndSound"), 1);
    EXPECT_FLOAT_EQ(Bar(), 1);
}

TEST_F(SofaCushion, ScrubbingTheWholeScreenFinishesTheLevel) {
    BootSettled();
    for (int k = 0; k < 4 && !level->sceneComplete(); ++k) ScrubScreen(8);
    ASSERT_TRUE(level->sceneComplete()) << level->CC->alphaRatio();
    Seconds(6);
    EXPECT_EQ(Of("handoff").size(), 1u);
}

TEST(SofaCushionPlaythrough, TheBotPlaysToExactlyOneHandOffAtEveryFrameRate) {
    ExpectTheBotHandsOffOnce(kScene, {1.0f / 30, 1.0f / 60, 1.0f / 144});
}

}  // namespace
}  // namespace sudsy::test
