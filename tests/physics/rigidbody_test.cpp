/*
 * Checks how bodies move and how their transforms, colliders and rays keep in step with them.
 * Tests set up a body, run a known number of fixed steps and compare the result with values
 * computed from the integration rule. The expected numbers assume a step of 0.02 and gravity of
 * 9.81 along -y, so changing either default breaks them. Rays are cast after some of the steps to
 * show that the collider moved along with the transform.
 */
#include <gtest/gtest.h>

#include <functional>
#include <ostream>

#include "tests/physics/physics_fixture.h"

namespace sudsy::test {
namespace {

// Bullet integrates velocity first, then position: after n steps of dt a body dropped from rest
// has fallen g dt^2 n (n + 1) / 2.
float FallAfter(int steps, float dt = 0.02f) {
    // Fifty steps of 0.02 give 9.81 * 0.0004 * 1275 = 5.003, not the 4.905 of the continuous
    // formula g t^2 / 2. With a tolerance of 1e-3 the tests tell the two apart.
    return 9.81f * dt * dt * static_cast<float>(steps * (steps + 1)) / 2.0f;
}

// One body setting and whether a body with it should fall. `setup` runs after the body is added
// and before the first step.
struct DropCase {
    const char* name;
    std::function<void(Rigidbody&)> setup;
    bool falls;
};
void PrintTo(const DropCase& c, std::ostream* os) {
    *os << c.name;
}

class Drop : public PhysicsTest, public ::testing::WithParamInterface<DropCase> {};

// Each case runs one second from height 10, so a falling ball ends near 4.997 and a held one stays
// at 10. The heavy case must fall exactly as far as the default one, since mass does not change
// free fall.
TEST_P(Drop, ABodyFallsOnlyWhenDynamicWithGravityAndFreeToMove) {
    Object& o = Ball("ball", {1, 10, 2});
    auto& rb = o.AddComponent<Rigidbody>();
    GetParam().setup(rb);
    Steps(50);
    const Vec3 p = o.transform().position();
    EXPECT_NEAR(p.y, GetParam().falls ? 10 - FallAfter(50) : 10, 1e-3f);
    EXPECT_NEAR(p.x, 1, 1e-5f);
    EXPECT_NEAR(p.z, 2, 1e-5f);
}

INSTANTIATE_TEST_SUITE_P(
    Settings, Drop,
    ::testing::Values(DropCase{"dynamic", [](Rigidbody&) {}, true},
                      DropCase{"no gravity", [](Rigidbody& r) { r.useGravity = false; }, false},
                      DropCase{"kinematic", [](Rigidbody& r) { r.isKinematic = true; }, false},
                      DropCase{"height frozen",
                               [](Rigidbody& r) { r.constraints = kFreezePositionY; }, false},
                      DropCase{"heavy", [](Rigidbody& r) { r.mass = 50; }, true}),
    [](const ::testing::TestParamInfo<DropCase>& p) {
        // Only spaces are replaced, so a case name may hold nothing but letters, digits and
        // spaces, or GoogleTest rejects it.
        std::string n = p.param.name;
        for (char& ch : n) ch = ch == ' ' ? '_' : ch;
        return n;
    });

// Time short of a step is carried over: the first 0.01 moves nothing, the second completes one
// step of 0.02 and the ball drops 0.0039. The transform is not blended between steps, hence the
// exact comparison with 10.
TEST_F(PhysicsTest, TheTransformFollowsTheBodyOnlyWhenAStepRuns) {
    Object& o = Ball("ball", {0, 10, 0});
    o.AddComponent<Rigidbody>();
    Frames(1, 0.01f);  // half a step: no step yet
    EXPECT_EQ(o.transform().position().y, 10);
    Frames(1, 0.01f);
    EXPECT_NEAR(o.transform().position().y, 10 - FallAfter(1), 1e-5f);
}

TEST_F(PhysicsTest, MovingADynamicBodysTransformTeleportsItAndKeepsItsSpeed) {
    Object& o = Ball("ball", {0, 10, 0});
    auto& rb = o.AddComponent<Rigidbody>();
    Steps(10);
    // Ten steps of 0.02 give a speed of -9.81 * 0.2 = -1.962.
    const float speed = rb.velocity().y;
    EXPECT_NEAR(speed, -9.81f * 0.2f, 1e-4f);
    o.transform().SetPosition({5, 3, 0});
    Steps(1);
    EXPECT_NEAR(o.transform().position().x, 5, 1e-5f);
    // The step after the teleport adds gravity first, making the speed -2.158, and then moves the
    // ball by 0.02 of that, from 3 to about 2.957. A body that lost its speed would end at 2.996.
    EXPECT_NEAR(o.transform().position().y, 3 + (speed - 9.81f * 0.02f) * 0.02f, 1e-4f);
}

TEST_F(PhysicsTest, ABodyRestsOnTheFloorInsteadOfFallingThrough) {
    // The floor is 1 thick and centred at -0.5, so its top is at 0 and a unit crate rests with its
    // centre at 0.5.
    Box("floor", {0, -0.5f, 0}, {10, 1, 10});
    Object& crate = Box("crate", {0, 2, 0});
    crate.AddComponent<Rigidbody>();
    Steps(150);
    EXPECT_NEAR(crate.transform().position().y, 0.5f, 0.02f);
}

TEST_F(PhysicsTest, ALayerLetGoByItsAnimationDrops) {
    Object& layer = Box("layer", {0, 5, 0});
    auto& rb = layer.AddComponent<Rigidbody>();
    rb.isKinematic = true;
    Steps(10);
    EXPECT_EQ(layer.transform().position().y, 5);
    // Switching to dynamic starts the fall from rest. The ten kinematic steps add no speed, so the
    // drop is just `FallAfter(10)`, about 0.216.
    rb.isKinematic = false;
    Steps(10);
    EXPECT_NEAR(layer.transform().position().y, 5 - FallAfter(10), 1e-3f);
}

TEST_F(PhysicsTest, KinematicMovesArriveWithTheNextStep) {
    Object& o = KinematicBox("tool", {0, 0, 0}, false);
    auto& rb = *o.GetComponent<Rigidbody>();
    rb.MovePosition({1, 2, 3});
    rb.MoveRotation(EulerToQuat({0, 90, 0}));
    // The moves are only requests until a step runs, so the transform still reads the old
    // position.
    EXPECT_EQ(o.transform().position(), Vec3(0));
    Steps(1);
    EXPECT_NEAR(glm::distance(o.transform().position(), Vec3(1, 2, 3)), 0, 1e-5f);
    EXPECT_NEAR(o.transform().eulerAngles().y, 90, 1e-3f);
    // The turn of 90 degrees leaves a cube's outline unchanged, so the near face is half a unit
    // before z 3, at 2.5.
    auto hit = Physics::Raycast({1, 2, -5}, {0, 0, 1});
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit->point.z, 2.5f, 1e-3f);
}

TEST_F(PhysicsTest, ADestroyedBodyLeavesItsColliderStaticWhereItWas) {
    Object& o = Box("crate", {0, 10, 0});
    auto& rb = o.AddComponent<Rigidbody>();
    Steps(10);
    // Only the body is destroyed; the object and its collider stay. `rb` must not be used after
    // the next frame.
    engine.Destroy(&rb);
    Frames(1, 0);  // the destruction happens at the end of a frame without a step
    // Read after the body is gone, so later steps must leave exactly this height.
    const float y = o.transform().position().y;
    Steps(10);
    EXPECT_EQ(o.transform().position().y, y);
    auto hit = Physics::Raycast({0, 20, 0}, {0, -1, 0});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->rigidbody, nullptr);
    EXPECT_NEAR(hit->point.y, y + 0.5f, 1e-3f);
}

TEST_F(PhysicsTest, ImpulsesAndVelocityChangesSetTheSpeedOnTheNextStep) {
    Object& a = Ball("a", {0, 0, 0});
    auto& ra = a.AddComponent<Rigidbody>();
    ra.useGravity = false;
    ra.mass = 2;
    Object& b = Ball("b", {10, 0, 0});
    auto& rbb = b.AddComponent<Rigidbody>();
    rbb.useGravity = false;
    rbb.mass = 2;
    // An impulse is divided by the mass, so 4 / 2 gives a speed of 2, while a velocity change
    // ignores the mass and gives 4. Both wait for the next step.
    ra.AddForce({4, 0, 0}, ForceMode::Impulse);
    rbb.AddForce({4, 0, 0}, ForceMode::VelocityChange);
    Steps(1);
    EXPECT_NEAR(ra.velocity().x, 2, 1e-5f);
    EXPECT_NEAR(rbb.velocity().x, 4, 1e-5f);
    EXPECT_NEAR(a.transform().position().x, 2 * 0.02f, 1e-5f);
    // Unlike `AddForce`, this can be read back at once, and it replaces the earlier speed along x.
    rbb.SetVelocity({0, 0, 1});
    EXPECT_EQ(rbb.velocity(), Vec3(0, 0, 1));
    Steps(1);
    EXPECT_NEAR(b.transform().position().z, 0.02f, 1e-5f);
}

TEST_F(PhysicsTest, ARelativeTorqueSpinsTheBodyAboutItsOwnAxis) {
    Object& fan = engine.CreateObject("fan");
    fan.transform().SetEulerAngles({0, 90, 0});  // its forward is world +x
    fan.AddComponent<CapsuleCollider>().direction = 2;
    auto& rb = fan.AddComponent<Rigidbody>();
    rb.useGravity = false;
    rb.angularDrag = 0;
    // The torque is about the body's own z, which the turn points along world +x. Were it taken in
    // world space, the spin would show up in `w.z`.
    rb.AddRelativeTorque({0, 0, 25});
    Steps(1);
    const Vec3 w = rb.angularVelocity();
    EXPECT_GT(w.x, 0);
    EXPECT_NEAR(w.y, 0, 1e-4f);
    EXPECT_NEAR(w.z, 0, 1e-4f);
}

TEST_F(PhysicsTest, ChildCollidersMoveAsOneBody) {
    Object& dumbbell = engine.CreateObject("dumbbell");
    dumbbell.transform().SetPosition({0, 10, 0});
    // The body is added before its child colliders, so it has to take in shapes that arrive later.
    dumbbell.AddComponent<Rigidbody>();
    for (float x : {-1.0f, 1.0f}) {
        Object& end = engine.CreateObject(x < 0 ? "left" : "right", &dumbbell.transform());
        end.transform().SetLocalPosition({x, 0, 0});
        end.AddComponent<SphereCollider>().radius = 0.25f;
    }
    Steps(25);
    // After 25 steps the drop is about 1.275, so the body is near 8.725 and the top of each ball
    // 0.25 above that.
    const float y = 10 - FallAfter(25);
    EXPECT_NEAR(dumbbell.transform().position().y, y, 1e-3f);
    auto right = Physics::Raycast({1, 20, 0}, {0, -1, 0});
    ASSERT_TRUE(right);
    EXPECT_EQ(right->object->name, "right");
    EXPECT_NEAR(right->point.y, y + 0.25f, 1e-3f);
    EXPECT_EQ(right->rigidbody, dumbbell.GetComponent<Rigidbody>());
    EXPECT_FALSE(Physics::Raycast({0, 20, 0}, {0, -1, 0}));  // nothing between the ends
}

TEST_F(PhysicsTest, CopiesOfABodyAreBodiesOfTheirOwn) {
    Object& original = Ball("ball", {0, 10, 0});
    original.AddComponent<Rigidbody>().useGravity = false;
    Object& copy = engine.Instantiate(original);
    // The copy starts on top of the original, so it is moved away before any step could make the
    // two collide.
    copy.transform().SetPosition({5, 10, 0});
    copy.GetComponent<Rigidbody>()->useGravity = true;
    Steps(10);
    EXPECT_EQ(original.transform().position().y, 10);
    EXPECT_NEAR(copy.transform().position().y, 10 - FallAfter(10), 1e-3f);
    auto hit = Physics::Raycast({5, 20, 0}, {0, -1, 0});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->object, &copy);
}

}  // namespace
}  // namespace sudsy::test
