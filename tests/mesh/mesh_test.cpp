/*
 * Checks mesh bounds, transformed bounds and tangent generation on shapes small enough to work out
 * by hand. Transformed boxes are compared with a brute-force reference that visits all eight
 * corners, while the tangent tests run on one quad whose UVs alone change from case to case. The
 * helpers build their result afresh on each call, so the tests share no state and can run in any
 * order.
 */
#include <gtest/gtest.h>

#include <array>

#include "platform/render/mesh.h"

namespace sudsy {
namespace {

TEST(MeshBounds, HoldEveryPositionAndAreZeroForAnEmptyMesh) {
    EXPECT_EQ(Mesh{}.bounds().min, Vec3(0));
    EXPECT_EQ(Mesh{}.bounds().max, Vec3(0));
    Mesh mesh;
    // The minimum takes x from the second vertex, y from the third and z from the first, so no
    // single vertex can pass for the box.
    mesh.positions = {{1, 2, 3}, {-1, 5, 4}, {2, -3, 3.5f}};
    EXPECT_EQ(mesh.bounds().min, Vec3(-1, -3, 3));
    EXPECT_EQ(mesh.bounds().max, Vec3(2, 5, 4));
}

// The reference: the box around all eight transformed corners.
Bounds CornerBounds(const Bounds& b, const Mat4& m) {
    // Starts inside out so that the first corner replaces both ends.
    Bounds out{Vec3(1e30f), Vec3(-1e30f)};
    for (int i = 0; i < 8; ++i) {
        const Vec3 corner((i & 1) ? b.max.x : b.min.x, (i & 2) ? b.max.y : b.min.y,
                          (i & 4) ? b.max.z : b.min.z);
        const Vec3 p = Vec3(m * Vec4(corner, 1));
        out.min = glm::min(out.min, p);
        out.max = glm::max(out.max, p);
    }
    return out;
}

TEST(TransformBounds, MatchTheBoxAroundTheTransformedCorners) {
    const Bounds local{{-1, 0, -0.5f}, {2, 1, 0.5f}};
    const Mat4 moved = glm::translate(Mat4(1), Vec3(3, -2, 1));
    const Mat4 mirrored = glm::scale(Mat4(1), Vec3(2, -1, 3));
    const Mat4 turned = glm::mat4_cast(EulerToQuat({30, 45, 10}));
    // The mirror takes local y from 0..1 to -1..0, so the transformed min and max corners trade
    // places on that axis.
    const std::array<Mat4, 4> cases = {Mat4(1), moved, mirrored, moved * turned * mirrored};
    for (const Mat4& m : cases) {
        const Bounds expected = CornerBounds(local, m);
        const Bounds actual = TransformBounds(local, m);
        for (int axis = 0; axis < 3; ++axis) {
            EXPECT_NEAR(actual.min[axis], expected.min[axis], 1e-5f);
            EXPECT_NEAR(actual.max[axis], expected.max[axis], 1e-5f);
        }
    }
    // A unit cube turned 45 degrees about y reaches out to half its diagonal.
    const Bounds cube =
        TransformBounds({Vec3(-0.5f), Vec3(0.5f)}, glm::mat4_cast(EulerToQuat({0, 45, 0})));
    EXPECT_NEAR(cube.max.x, std::sqrt(0.5f), 1e-6f);
    EXPECT_NEAR(cube.max.y, 0.5f, 1e-6f);
}

// A quad in the xy plane facing -z (towards a camera at the origin looking along +z).
Mesh Quad(std::array<Vec2, 4> uvs) {
    Mesh mesh;
    mesh.positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
    mesh.normals.assign(4, Vec3(0, 0, -1));
    mesh.uvs.assign(uvs.begin(), uvs.end());
    // Both triangles have cross(b - a, c - a) along +z, against the -z normals.
    mesh.indices = {0, 1, 2, 2, 1, 3};
    return mesh;
}

TEST(ComputeTangents, FollowUAndSignTheWayVRuns) {
    // The expected w makes cross(normal, tangent) * w point along increasing v. In the first case
    // cross((0, 0, -1), (1, 0, 0)) is (0, -1, 0), and w = -1 turns it to +y.
    struct Case {
        const char* name;
        std::array<Vec2, 4> uvs;
        Vec3 tangent;
        float w;
    };
    // Seen from the camera +x is right and +y up; with u right and v up, w = -1.
    const Case cases[] = {
        {"u right, v up", {{{0, 0}, {1, 0}, {0, 1}, {1, 1}}}, {1, 0, 0}, -1},
        {"u mirrored", {{{1, 0}, {0, 0}, {1, 1}, {0, 1}}}, {-1, 0, 0}, 1},
        {"v mirrored", {{{0, 1}, {1, 1}, {0, 0}, {1, 0}}}, {1, 0, 0}, 1},
        {"turned a quarter", {{{0, 1}, {0, 0}, {1, 1}, {1, 0}}}, {0, 1, 0}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Mesh mesh = Quad(c.uvs);
        ComputeTangents(mesh);
        ASSERT_EQ(mesh.tangents.size(), 4u);
        for (const Vec4& t : mesh.tangents) {
            EXPECT_NEAR(glm::distance(Vec3(t), c.tangent), 0, 1e-5f);
            EXPECT_EQ(t.w, c.w);
        }
    }
}

TEST(ComputeTangents, FallBackToAPerpendicularWhenUvsCollapse) {
    // Equal UVs give u no direction, so only unit length and a right angle to the normal are
    // required.
    Mesh mesh = Quad({{{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}}});
    ComputeTangents(mesh);
    for (const Vec4& t : mesh.tangents) {
        EXPECT_NEAR(glm::length(Vec3(t)), 1, 1e-5f);
        EXPECT_NEAR(glm::dot(Vec3(t), Vec3(0, 0, -1)), 0, 1e-5f);
    }
}

}  // namespace
}  // namespace sudsy
