/*
 * Runs a table of tween kinds through one parameterized test: a row builds its tween on a fresh
 * World, steps it at sixty frames a second and compares the value read back with a straight line
 * from start to end. A row supplies one function that makes the tween and one that reads the
 * tweened value widened to four floats, so positions, angles, colours and single numbers share the
 * same checks. Separate tests cover the default ease, a clamped fill, and targets whose lifetime
 * the tween can or cannot follow.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

#include "tests/tween/tween_fixture.h"

namespace sudsy::test {
namespace {

// A parent that is moved and turned, so world and local tweens differ; a child box; a gauge.
struct World {
    explicit World(Engine& e)
        : parent(e.CreateObject("Parent")),
          box(e.CreateObject("Box", &parent.transform())),
          dial(e.CreateObject("Dial")),
          gauge(dial.AddComponent<Gauge>()) {
        parent.transform().SetLocalPosition({10, 0, 0});
        parent.transform().SetLocalEulerAngles({0, 30, 0});
        box.transform().SetLocalPosition({1, 2, 3});
    }
    // These are initialised in the order they are declared, which the constructor relies on: box
    // needs parent, and gauge is added to dial.
    Object& parent;
    Object& box;
    Object& dial;
    Gauge& gauge;
    Color color{1, 1, 1, 0};
    Quat spin{1, 0, 0, 0};
    Transform& t() { return box.transform(); }
};

// Rows are filled by position, so one that needs a late field must spell out those before it;
// LocalRotate writes true, 0, 0 merely to reach angles.
struct KindCase {
    const char* name;
    std::function<Tween(World&)> make;
    std::function<Vec4(World&)> read;
    Vec4 end;
    bool exactEnd = true;  // world-space values pass through the parent's matrix
    float jumpPower = 0;
    int jumps = 0;
    bool angles = false;  // compared modulo 360 (world angles are read back from a rotation)
};

// The signed difference, taken modulo 360 for angles.
float Diff(float a, float b, bool angles) {
    // For example 350 and -10 differ by 360, which std::remainder turns into 0; its result lies
    // between -180 and 180.
    float d = a - b;
    if (angles) d = std::remainder(d, 360.0f);
    return d;
}

// The V overloads pad with zeros, and a row's end has zeros in the same places, so unused
// components compare as 0 against 0.
Vec4 V(Vec3 v) {
    return {v, 0};
}
Vec4 V(Vec2 v) {
    return {v, 0, 0};
}
Vec4 V(float v) {
    return {v, 0, 0, 0};
}

const KindCase kKinds[] = {
    {"Move",
     [](World& w) {
         return tween::Move(w.t(), {20, 4, 6}, 1);
     },
     [](World& w) { return V(w.t().position()); },
     {20, 4, 6, 0},
     false},
    {"LocalMove",
     [](World& w) {
         return tween::LocalMove(w.t(), {4, 5, 6}, 1);
     },
     [](World& w) { return V(w.t().localPosition()); },
     {4, 5, 6, 0}},
    {"LocalMoveX",
     [](World& w) { return tween::LocalMoveX(w.t(), 7, 1); },
     [](World& w) { return V(w.t().localPosition()); },
     {7, 2, 3, 0}},
    {"LocalMoveY",
     [](World& w) { return tween::LocalMoveY(w.t(), -4, 1); },
     [](World& w) { return V(w.t().localPosition()); },
     {1, -4, 3, 0}},
    {"LocalMoveZ",
     [](World& w) { return tween::LocalMoveZ(w.t(), 9, 1); },
     [](World& w) { return V(w.t().localPosition()); },
     {1, 2, 9, 0}},
    {"LocalRotate",
     [](World& w) {
         return tween::LocalRotate(w.t(), {20, 90, 10}, 1);
     },
     [](World& w) { return V(w.t().localEulerAngles()); },
     {20, 90, 10, 0},
     true,
     0,
     0,
     true},
    {"Rotate",
     [](World& w) {
         return tween::Rotate(w.t(), {0, 120, 0}, 1);
     },
     [](World& w) { return V(w.t().eulerAngles()); },
     {0, 120, 0, 0},
     false,
     0,
     0,
     true},
    {"Scale",
     [](World& w) {
         return tween::Scale(w.t(), {3, 1, 0.5f}, 1);
     },
     [](World& w) { return V(w.t().localScale()); },
     {3, 1, 0.5f, 0}},
    {"ScaleUniform",
     [](World& w) { return tween::Scale(w.t(), 0.0f, 1); },
     [](World& w) { return V(w.t().localScale()); },
     {0, 0, 0, 0}},
    {"LocalJump",
     [](World& w) {
         return tween::LocalJump(w.t(), {1, 2, 9}, 1, 1, 1);
     },
     [](World& w) { return V(w.t().localPosition()); },
     {1, 2, 9, 0},
     true,
     1,
     1},
    {"Jump",
     [](World& w) {
         return tween::Jump(w.t(), {20, 0, 6}, 0.5f, 2, 1);
     },
     [](World& w) { return V(w.t().position()); },
     {20, 0, 6, 0},
     false,
     0.5f,
     2},
    {"Fade",
     [](World& w) { return tween::Fade(w.gauge, 1, 1); },
     [](World& w) { return V(w.gauge.a); },
     {1, 0, 0, 0}},
    {"FillAmount",
     [](World& w) { return tween::FillAmount(w.gauge, 0.9f, 1); },
     [](World& w) { return V(w.gauge.fill); },
     {0.9f, 0, 0, 0}},
    {"AnchorPos",
     [](World& w) {
         return tween::AnchorPos(w.gauge, {0, 0}, 1);
     },
     [](World& w) { return V(w.gauge.anchored); },
     {0, 0, 0, 0}},
    {"AnchorPosX",
     [](World& w) { return tween::AnchorPosX(w.gauge, -290, 1); },
     [](World& w) { return V(w.gauge.anchored); },
     {-290, -50, 0, 0}},
    {"AnchorPosY",
     [](World& w) { return tween::AnchorPosY(w.gauge, 2000, 1); },
     [](World& w) { return V(w.gauge.anchored); },
     {100, 2000, 0, 0}},
    {"FieldOfView",
     [](World& w) { return tween::FieldOfView(w.gauge, 25, 1); },
     [](World& w) { return V(w.gauge.fov); },
     {25, 0, 0, 0}},
    {"ColorThroughAccessors",
     [](World& w) {
         // The accessors hold w by reference, so the World must outlive the tween; the link names
         // the gauge as what the tween belongs to.
         return tween::To<Color>(
             TweenLink(w.gauge), [&w] { return w.color; }, [&w](const Color& c) { w.color = c; },
             Color{0, 0.5f, 1, 1}, 1);
     },
     [](World& w) { return Vec4(w.color.r, w.color.g, w.color.b, w.color.a); },
     {0, 0.5f, 1, 1}},
    // A quaternion turns at a steady rate: read as the angle turned about y.
    {"QuaternionThroughAccessors",
     [](World& w) {
         // The axis stays y through the turn, so glm::angle gives 22.5, 45 and 67.5 degrees at the
         // quarters. The end is compared with a tolerance, as the angle is computed back from the
         // quaternion.
         return tween::To<Quat>(
             TweenLink(w.gauge), [&w] { return w.spin; }, [&w](const Quat& q) { w.spin = q; },
             EulerToQuat({0, 90, 0}), 1);
     },
     [](World& w) { return V(glm::degrees(glm::angle(w.spin))); },
     {90, 0, 0, 0},
     false},
};

void PrintTo(const KindCase& c, std::ostream* os) {
    *os << c.name;
}

class EveryKind : public TweenTest, public ::testing::WithParamInterface<KindCase> {};

// Linear, one second: a quarter, a half and three quarters of the way, then exactly the end.
TEST_P(EveryKind, MovesItsTargetLinearlyAndLandsOnTheEnd) {
    const KindCase& k = GetParam();
    World w(engine);
    // The table holds no start values: they are read here, before a frame has run, and the
    // straight line below is measured from them.
    const Vec4 start = k.read(w);
    Tween t = k.make(w).SetEase(Ease::Linear);
    ASSERT_TRUE(t.IsActive());
    for (int quarter = 1; quarter <= 3; ++quarter) {
        Frames(15);
        const float f = quarter / 4.0f;
        Vec4 expected;
        // With Rotate the start is the parent's 30 degrees and the end 120, so a quarter of the
        // way expects 30 + 90 * 0.25 = 52.5.
        for (int i = 0; i < 4; ++i) expected[i] = start[i] + Diff(k.end[i], start[i], k.angles) * f;
        if (k.jumps > 0) {
            // hop is the fraction done of the current jump, and 4 * hop * (1 - hop) is a parabola
            // from 0 up to 1 and back. The Jump row makes two jumps of 0.5, so at a quarter hop is
            // 0.5 and adds 0.5, and at half it is 0 and adds nothing.
            const float hop = f * k.jumps - std::floor(f * k.jumps);
            expected.y += k.jumpPower * 4 * hop * (1 - hop);
        }
        const Vec4 got = k.read(w);
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(Diff(got[i], expected[i], k.angles), 0, 2e-3)
                << "component " << i << " at " << f;
    }
    EXPECT_TRUE(t.IsPlaying());
    Frames(15);
    EXPECT_TRUE(t.IsComplete() || !t.IsActive());
    const Vec4 got = k.read(w);
    for (int i = 0; i < 4; ++i) {
        // Values that do not pass through a matrix must equal the end exactly, with no rounding
        // left over from the interpolation.
        if (k.exactEnd)
            EXPECT_EQ(got[i], k.end[i]) << "component " << i;
        else
            EXPECT_NEAR(Diff(got[i], k.end[i], k.angles), 0, 2e-3) << "component " << i;
    }
    EXPECT_EQ(runner().active(), 0) << "a finished tween is dropped";
}

INSTANTIATE_TEST_SUITE_P(Kinds, EveryKind, ::testing::ValuesIn(kKinds),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(TweenTest, ATweenWithNoEaseSetUsesOutQuad) {
    World w(engine);
    tween::LocalMoveX(w.t(), 5, 1);  // from 1
    Frames(30);
    // Half the time under OutQuad gives 1 - 0.5 * 0.5 = 0.75 of the way, so x is 4.
    EXPECT_NEAR(w.t().localPosition().x, 1 + 4 * 0.75f, 1e-4);
}

TEST_F(TweenTest, AFillTweenPastOneLeavesTheClampingImageFull) {
    World w(engine);
    w.gauge.fill = 0.5f;
    tween::FillAmount(w.gauge, 0.5f + 0.25f + 1, 1);  // "fill + incFactor + 1": the bar ends full
    // After 20 of 60 frames OutQuad is at 1 - (2/3)^2 = 0.56, so the tween asks for about 1.19
    // while the gauge must read 1.
    Frames(20);
    EXPECT_EQ(w.gauge.fill, 1.0f);
    Frames(60);
    EXPECT_EQ(w.gauge.fill, 1.0f);
}

// Something that can fade but is not a scene component: nothing would tell the tween it is gone.
struct LooseFade : FadeTarget {
    float v = 0;
    float alpha() const override { return v; }
    void SetAlpha(float a) override { v = a; }
};

TEST_F(TweenTest, ATargetThatIsNeitherAComponentNorSharedIsRefusedWithALogLine) {
    LooseFade loose;
    Tween t = tween::Fade(loose, 1, 0.5f);
    EXPECT_FALSE(t.IsActive());
    EXPECT_TRUE(log.Contains("needs a scene component"));
    Frames(60);
    EXPECT_EQ(loose.v, 0);
}

TEST_F(TweenTest, ASharedResourceFadesWhileHeldAndItsTweenDropsOnceReleased) {
    auto material = std::make_shared<LooseFade>();
    Tween t = tween::Fade(material, 1, 1).SetEase(Ease::Linear);
    Frames(30);
    EXPECT_NEAR(material->v, 0.5f, 1e-4);
    // This ends the test's own hold on the material; the tween must not keep itself going and has
    // to notice in the next frame.
    material.reset();
    Frames(1);
    EXPECT_FALSE(t.IsActive());
    EXPECT_EQ(runner().active(), 0);
}

// Anything shared with a colour member, as a material is.
struct Tinted {
    Color color{0.2f, 0.4f, 0.6f, 0};
};

TEST_F(TweenTest, AMaterialFadeMovesOnlyTheAlphaAndAColourTweenEveryChannel) {
    auto faded = std::make_shared<Tinted>();
    auto tinted = std::make_shared<Tinted>();
    tween::MaterialFade(faded, 1, 0.25f).SetEase(Ease::Linear);
    tween::MaterialColor(tinted, Color{1, 0, 0, 1}, 0.5f).SetEase(Ease::Linear);
    Frames(15);
    EXPECT_EQ(faded->color.a, 1.0f);
    EXPECT_EQ(faded->color.r, 0.2f);
    EXPECT_EQ(faded->color.b, 0.6f);
    // After 15 of 30 frames red is halfway from 0.2 to 1 and alpha halfway from 0 to 1, while the
    // quarter-second fade has already landed.
    EXPECT_NEAR(tinted->color.r, 0.6f, 1e-4);
    EXPECT_NEAR(tinted->color.a, 0.5f, 1e-4);
    Frames(15);
    EXPECT_EQ(tinted->color.r, 1.0f);
    EXPECT_EQ(tinted->color.g, 0.0f);
    // Released by everyone else, the material takes its tweens with it.
    Tween t = tween::MaterialFade(tinted, 0, 1);
    tinted.reset();
    Frames(1);
    EXPECT_FALSE(t.IsActive());
}

}  // namespace
}  // namespace sudsy::test
