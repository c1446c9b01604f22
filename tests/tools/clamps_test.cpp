// Position clamps and position-driven rotations.
#include <functional>

#include "tests/tools/tool_fixture.h"
#include "tools/tools.h"

namespace sudsy::test {
namespace {

using ClampsTest = ToolTest;

// The attach function adds and configures the clamp under test. Both start and expected are local
// positions, measured from a parent that stands away from the origin.
struct BoxCase {
    const char* what;
    std::function<void(Object&)> attach;
    Vec3 start;
    Vec3 expected;
};

// Builds a function that adds a T and sets its six bounds. It works for any component with public
// minX to maxZ members, so LocalPosClamp, ClampScript and objLimit share one table.
template <class T>
std::function<void(Object&)> WithBox(float minX, float maxX, float minY, float maxY, float minZ,
                                     float maxZ) {
    // The bounds are captured by value because the returned function runs long after WithBox has
    // returned. A capture by reference would read dead parameters.
    return [=](Object& o) {
        T& c = o.AddComponent<T>();
        c.minX = minX, c.maxX = maxX, c.minY = minY, c.maxY = maxY, c.minZ = minZ, c.maxZ = maxZ;
    };
}

// ClampYPos is given only the y bounds, so it needs its own helper. The table uses it to show that
// x and z pass through unchanged.
std::function<void(Object&)> WithYOnly(float minY, float maxY) {
    return [=](Object& o) {
        ClampYPos& c = o.AddComponent<ClampYPos>();
        c.minY = minY, c.maxY = maxY;
    };
}

TEST_F(ClampsTest, BoxClampsPutTheLocalPositionOnTheNearestFaceInTheFirstFrame) {
    // The two rows with min above max fix the order of the comparisons. With min 2 and max 1, a
    // value of 0 is below min and gives 2. A value of 2 is not below min but is above max, so it
    // gives 1, as 5 and 3 do.
    const BoxCase cases[] = {
        {"LocalPosClamp outside on every axis",
         WithBox<LocalPosClamp>(-1, 1, 0, 2, -3, -2),
         {5, -4, 0},
         {1, 0, -2}},
        {"LocalPosClamp inside stays",
         WithBox<LocalPosClamp>(-1, 1, 0, 2, -3, -2),
         {0.5f, 1.5f, -2.5f},
         {0.5f, 1.5f, -2.5f}},
        {"ClampScript outside",
         WithBox<ClampScript>(-1, 1, 0, 2, -3, -2),
         {-9, 9, -9},
         {-1, 2, -3}},
        {"objLimit outside", WithBox<objLimit>(0, 1, 0, 1, 0, 1), {2, -1, 0.5f}, {1, 0, 0.5f}},
        {"all-zero bounds pin every axis",
         WithBox<LocalPosClamp>(0, 0, 0, 0, 0, 0),
         {3, -2, 7},
         {0, 0, 0}},
        {"min above max: below min gives min",
         WithBox<ClampScript>(2, 1, 2, 1, 2, 1),
         {0, 0, 0},
         {2, 2, 2}},
        {"min above max: any other value gives max",
         WithBox<ClampScript>(2, 1, 2, 1, 2, 1),
         {2, 5, 3},
         {1, 1, 1}},
        {"ClampYPos clamps y only", WithYOnly(0, 1), {9, 4, -9}, {9, 1, -9}},
        {"ClampYPos with zero bounds pins y", WithYOnly(0, 0), {1, -3, 2}, {1, 0, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Under a moved parent, so a clamp of the world position would show.
        Object& parent = engine.CreateObject("parent");
        // With this offset, the first row's local start (5, -4, 0) lies at world (15, 16, 30).
        // Clamping the world position would leave a local result far from the expected (1, 0, -2).
        parent.transform().SetPosition({10, 20, 30});
        Object& o = engine.CreateObject("prop", &parent.transform());
        // The start position is written before the clamp is attached, so the single frame below is
        // the first one in which the clamp can act on it.
        o.transform().SetLocalPosition(c.start);
        c.attach(o);
        Frames(1);
        ExpectVec(o.transform().localPosition(), c.expected);
        engine.Destroy(&parent);
        Frames(1);
    }
}

// No bound is set here, so the result comes from the defaults alone: x -1 rises to 0, y 0.5 stays,
// and z 3 falls to 1.
TEST_F(ClampsTest, TheObjLimitDefaultsToTheUnitBox) {
    Object& o = engine.CreateObject("prop");
    o.transform().SetLocalPosition({-1, 0.5f, 3});
    o.AddComponent<objLimit>();
    Frames(1);
    ExpectVec(o.transform().localPosition(), {0, 0.5f, 1});
}

// The distance is measured in world space from centerPt (1, 2, 3). In the third row the start is 5
// away along z with radius 2, so the object ends at z 3 + 2 = 5. In the keyboard row it starts on
// the centre, and the nudge along +x must reach at least 0.5 for the radius to stop it at x 1.5.
TEST_F(ClampsTest, ClampRadiusKeepsTheWorldPositionWithinTheRadius) {
    struct Case {
        const char* what;
        Vec3 start;
        float radius;
        bool rightKey;
        Vec3 expected;
    } const cases[] = {
        {"radius 0 pins to the centre", {4, 5, 6}, 0, false, {1, 2, 3}},
        {"inside stays", {1.5f, 2, 3}, 1, false, {1.5f, 2, 3}},
        {"outside is pulled back along the line", {1, 2, 8}, 2, false, {1, 2, 5}},
        {"the keyboard axis nudges, then the radius holds", {1, 2, 3}, 0.5f, true, {1.5f, 2, 3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Object& o = engine.CreateObject("prop");
        o.transform().SetPosition(c.start);
        auto& clamp = o.AddComponent<ClampRadius>();
        clamp.centerPt = {1, 2, 3};
        clamp.radius = c.radius;
        // The key is held for exactly one frame and let go before the next row, so a nudge cannot
        // leak into another case.
        if (c.rightKey) input.input().KeyDown(Key::Right);
        Frames(1);
        if (c.rightKey) input.input().KeyUp(Key::Right);
        ExpectVec(o.transform().position(), c.expected);
        engine.Destroy(&o);
        Frames(1);
    }
}

// Each expected angle is a position times Factor: 0.5 * 30 = 15, 2 * 10 = 20 and 0.25 * -20 = -5.
// The roller's own local x is 7, which would give 70, so reading the wrong transform shows up at
// once.
TEST_F(ClampsTest, PositionDrivenRotationsFollowTheirInputInThePhysicsStep) {
    struct Case {
        const char* what;
        std::function<void(Object& parent, Object& o)> setUp;
        Vec3 expectedEuler;
    } const cases[] = {
        {"RotationControl yaws by its local x",
         [](Object&, Object& o) {
             o.AddComponent<RotationControl>().Factor = 30;
             o.transform().SetLocalPosition({0.5f, 0, 0});
         },
         {0, 15, 0}},
        {"RollerRottaion yaws by its parent's local x",
         [](Object& parent, Object& o) {
             o.AddComponent<RollerRottaion>().Factor = 10;
             parent.transform().SetLocalPosition({2, 0, 0});
             o.transform().SetLocalPosition({7, 0, 0});
         },
         {-90, 20, 0}},
        {"FoamSprayRotation at local z 0.6 tilts 90 about x",
         [](Object&, Object& o) {
             o.AddComponent<FoamSprayRotation>();
             o.transform().SetLocalPosition({3, 0, 0.6f});
         },
         {90, 0, 90}},
        {"SpongeRotation turns upside down and yaws by its local x",
         [](Object&, Object& o) {
             o.AddComponent<SpongeRotation>().Factor = -20;
             o.transform().SetLocalPosition({0.25f, 0, 0});
         },
         {180, -5, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Object& parent = engine.CreateObject("parent");
        Object& o = engine.CreateObject("prop", &parent.transform());
        c.setUp(parent, o);
        // A frame shorter than a physics step runs no step: nothing turns yet.
        Frames(1, 0.01f);
        // The component is already attached and the position set, so an unchanged rotation here
        // proves that the work is done in the physics step and not in the per-frame update.
        ExpectRotation(o.transform().localRotation(), Quat(1, 0, 0, 0));
        // The second 0.01 brings the accumulated time up to one physics step, which is when the
        // rotation is applied.
        Frames(1, 0.01f);
        ExpectRotation(o.transform().localRotation(), EulerToQuat(c.expectedEuler));
        engine.Destroy(&parent);
        Frames(1, 0.02f);
    }
}

}  // namespace
}  // namespace sudsy::test
