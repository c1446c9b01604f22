/*
 * Builds paths from point lists and checks the point, direction and rotation found at a distance
 * along them. A distance outside the path's length is first brought into range by an
 * EndInstruction, so most tests pair a distance with one and compare against a position worked out
 * by hand. The shapes go from a straight line through corners, closed loops and smoothed curves to
 * paths with no length at all. The last test covers the text names of the end instructions.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "platform/path/path.h"

namespace sudsy {
namespace {

void ExpectNear(Vec3 a, Vec3 b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

Path Straight() {
    return Path(PathDef{{{0, 0, 0}, {10, 0, 0}}});
}

TEST(Path, PointAtDistanceUnderEachEndInstruction) {
    // The x of the point under each instruction, on a straight path 10 long.
    struct Case {
        float distance;
        float loop;
        float reverse;
        float stop;
    };
    // Loop wraps by the length 10, Reverse folds with a period of 20, and Stop clamps. For 37,
    // Loop leaves 7, Reverse leaves 17 and then 20 - 17 = 3, and Stop gives 10. The -1e-7 row
    // guards the wrap: -1e-7 + 10 rounds to exactly 10 in float, which must count as the start and
    // not as the far end.
    const Case cases[] = {
        {0.0f, 0.0f, 0.0f, 0.0f},    {2.5f, 2.5f, 2.5f, 2.5f},   {10.0f, 0.0f, 10.0f, 10.0f},
        {12.5f, 2.5f, 7.5f, 10.0f},  {20.0f, 0.0f, 0.0f, 10.0f}, {25.0f, 5.0f, 5.0f, 10.0f},
        {37.0f, 7.0f, 3.0f, 10.0f},  {-2.5f, 7.5f, 2.5f, 0.0f},  {-15.0f, 5.0f, 5.0f, 0.0f},
        {-10.0f, 0.0f, 10.0f, 0.0f}, {-1e-7f, 0.0f, 0.0f, 0.0f}, {1e6f + 3.0f, 3.0f, 3.0f, 10.0f},
    };
    const Path path = Straight();
    ASSERT_FLOAT_EQ(path.length(), 10.0f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.distance);
        ExpectNear(path.PointAtDistance(c.distance, EndInstruction::Loop), {c.loop, 0, 0}, 1e-3f);
        ExpectNear(path.PointAtDistance(c.distance, EndInstruction::Reverse), {c.reverse, 0, 0},
                   1e-3f);
        ExpectNear(path.PointAtDistance(c.distance, EndInstruction::Stop), {c.stop, 0, 0}, 1e-3f);
    }
}

TEST(Path, WalksAcrossCornersWithTheDirectionOfEachSegment) {
    const Path path(PathDef{{{0, 0, 0}, {10, 0, 0}, {10, 0, 5}}});
    EXPECT_FLOAT_EQ(path.length(), 15.0f);
    // The first leg uses up 10 of the 12, which leaves 2 along z on the second.
    ExpectNear(path.PointAtDistance(12.0f, EndInstruction::Stop), {10, 0, 2});
    ExpectNear(path.DirectionAtDistance(4.0f, EndInstruction::Stop), {1, 0, 0});
    // At the corner itself the segment ahead counts; at the very end the last one.
    ExpectNear(path.DirectionAtDistance(10.0f, EndInstruction::Stop), {0, 0, 1});
    ExpectNear(path.DirectionAtDistance(99.0f, EndInstruction::Stop), {0, 0, 1});
    // Reversing walks back along the same points.
    ExpectNear(path.PointAtDistance(18.0f, EndInstruction::Reverse), {10, 0, 2});
    // -3 wraps to 15 - 3 = 12, the same spot that 18 folds back to as 30 - 18.
    ExpectNear(path.PointAtDistance(-3.0f, EndInstruction::Loop), {10, 0, 2});
}

TEST(Path, ClosedPathCountsItsClosingSideAndLoopsSeamlessly) {
    PathDef def{{{0, 0, 0}, {2, 0, 0}, {2, 0, 2}, {0, 0, 2}}};
    def.closed = true;
    const Path path(def);
    EXPECT_TRUE(path.closed());
    // Three written sides of 2 plus the closing side from (0, 0, 2) back to the start.
    EXPECT_FLOAT_EQ(path.length(), 8.0f);
    ExpectNear(path.PointAtDistance(7.0f, EndInstruction::Loop), {0, 0, 1});
    ExpectNear(path.PointAtDistance(-1.0f, EndInstruction::Loop), {0, 0, 1});
    ExpectNear(path.PointAtDistance(8.0f, EndInstruction::Loop), {0, 0, 0});
    // Closing the path doesn't turn Reverse into Loop: 9 folds back to 7, on the closing side,
    // where Loop would go on to (1, 0, 0).
    ExpectNear(path.PointAtDistance(9.0f, EndInstruction::Reverse), {0, 0, 1});
    ExpectNear(path.DirectionAtDistance(7.0f, EndInstruction::Loop), {0, 0, -1});

    // A closed path authored with its first point repeated at the end is the same path.
    def.points.push_back({0, 0, 0});
    EXPECT_FLOAT_EQ(Path(def).length(), 8.0f);
}

TEST(Path, SmoothClosedPathThroughPointsOnACircleIsThatCircle) {
    constexpr float kRadius = 5.0f;
    PathDef def;
    for (int i = 0; i < 8; ++i) {
        const float a = 2.0f * std::numbers::pi_v<float> * i / 8.0f;
        def.points.push_back({kRadius * std::cos(a), 1.0f, kRadius * std::sin(a)});
    }
    def.closed = true;
    def.smooth = true;
    def.samplesPerSegment = 16;
    const Path path(def);

    // Eight segments of 16 samples each, plus one vertex that repeats the start to close the ring.
    // Each authored point therefore sits at a multiple of 16.
    ASSERT_EQ(path.vertices().size(), 8u * 16u + 1u);
    for (int i = 0; i < 8; ++i) ExpectNear(path.vertices()[i * 16], def.points[i]);
    ExpectNear(path.vertices().back(), def.points[0]);
    for (const Vec3 v : path.vertices()) {
        EXPECT_NEAR(glm::length(Vec3(v.x, 0, v.z)), kRadius, kRadius * 0.01f);
        EXPECT_FLOAT_EQ(v.y, 1.0f);
    }
    EXPECT_NEAR(path.length(), 2.0f * std::numbers::pi_v<float> * kRadius, 0.01f * 31.4f);
    // Without smoothing the same points make an octagon, which is shorter.
    def.smooth = false;
    // The octagon measures 80 * sin(22.5 degrees), about 30.6, against 31.4 for the circle. That
    // ratio of about 0.974 is what the 0.98 leaves room for.
    EXPECT_LT(Path(def).length(), path.length() * 0.98f);
}

TEST(Path, SmoothOpenPathRunsFromItsFirstPointToItsLast) {
    PathDef def{{{0, 0, 0}, {3, 0, 4}, {6, 0, 0}, {9, 0, 4}}};
    def.smooth = true;
    const Path path(def);
    // Both distances lie outside the path, so Stop has to clamp them to the exact end points.
    ExpectNear(path.PointAtDistance(-1.0f, EndInstruction::Stop), {0, 0, 0});
    ExpectNear(path.PointAtDistance(path.length() + 1.0f, EndInstruction::Stop), {9, 0, 4});
    // The curve never overshoots the band its points lie in.
    for (const Vec3 v : path.vertices()) {
        // The points span z from 0 to 4, and the limits allow the curve half a unit beyond on
        // either side.
        EXPECT_GE(v.z, -0.5f);
        EXPECT_LE(v.z, 4.5f);
    }
}

TEST(Path, DegeneratePathsAnswerWithoutFailing) {
    const Path empty;
    EXPECT_EQ(empty.length(), 0.0f);
    ExpectNear(empty.PointAtDistance(3.0f, EndInstruction::Loop), {0, 0, 0});
    // With no segment to take a direction from, +z is the expected answer, so callers still get a
    // unit vector.
    ExpectNear(empty.DirectionAtDistance(3.0f, EndInstruction::Loop), {0, 0, 1});

    // One point has no segment to walk, even when closed and smoothed, so each instruction must
    // give the point itself and not divide by a zero length.
    const Path single(PathDef{{{1, 2, 3}}, true, true});
    for (const EndInstruction e :
         {EndInstruction::Loop, EndInstruction::Reverse, EndInstruction::Stop}) {
        ExpectNear(single.PointAtDistance(-4.0f, e), {1, 2, 3});
    }

    // The repeated points make segments of zero length at both ends. They must add nothing to the
    // length nor trap the search for a distance.
    const Path repeats(PathDef{{{0, 0, 0}, {0, 0, 0}, {4, 0, 0}, {4, 0, 0}}});
    EXPECT_FLOAT_EQ(repeats.length(), 4.0f);
    ExpectNear(repeats.PointAtDistance(1.0f, EndInstruction::Stop), {1, 0, 0});
    // NaN compares false with every number, so a plain range check would let it through. The start
    // of the path is expected instead.
    ExpectNear(repeats.PointAtDistance(NAN, EndInstruction::Loop), {0, 0, 0});
}

TEST(Path, RotationFacesAlongThePathWithUpKeptUp) {
    const Path path(PathDef{{{0, 0, 0}, {0, 0, 5}, {5, 0, 5}, {5, 5, 5}}});
    // Each distance falls inside a different leg of length 5: along z, along x, then straight up.
    const struct {
        float distance;
        Vec3 forward;
    } cases[] = {{2, {0, 0, 1}}, {7, {1, 0, 0}}, {12, {0, 1, 0}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.distance);
        const Quat q = path.RotationAtDistance(c.distance, EndInstruction::Stop);
        ExpectNear(Forward(q), c.forward);
        // On the vertical leg forward is parallel to world up, so up can't be kept there and only
        // forward and unit length are checked.
        if (std::abs(c.forward.y) < 0.5f) ExpectNear(Up(q), {0, 1, 0});
        EXPECT_NEAR(glm::length(q), 1.0f, 1e-5f);
    }
}

TEST(EndInstruction, NamesReadBack) {
    for (const EndInstruction e :
         {EndInstruction::Loop, EndInstruction::Reverse, EndInstruction::Stop}) {
        // Starts from a different value than the one expected, so a parser that reports success
        // without writing fails here.
        EndInstruction read =
            e == EndInstruction::Loop ? EndInstruction::Stop : EndInstruction::Loop;
        ASSERT_TRUE(ParseEndInstruction(EndInstructionName(e), read));
        EXPECT_EQ(read, e);
    }
    EndInstruction read = EndInstruction::Stop;
    EXPECT_FALSE(ParseEndInstruction("bounce", read));
    // A name that isn't known must leave the caller's value alone.
    EXPECT_EQ(read, EndInstruction::Stop);
}

}  // namespace
}  // namespace sudsy
