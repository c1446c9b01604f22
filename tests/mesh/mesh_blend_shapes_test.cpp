/*
 * Checks that blend shapes move a mesh's positions and normals by percentage weights, and that a
 * target unlike its base is refused. Helpers build boxes and lathe frustums whose size varies
 * while their vertex layout stays the same. WithBlendShape joins such a pair into one mesh,
 * ApplyBlendShapes fills two output vectors, and these are compared with a shape generated
 * directly at the blended size.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

#include "platform/render/mesh_generators.h"

namespace sudsy {
namespace {

Mesh Box(Vec3 size) {
    BoxDef def;
    def.size = size;
    return MakeBox(def);
}

Mesh Frustum(float topRadius) {
    LatheDef def;
    def.profile = {{1, 0}, {topRadius, 1}};
    return MakeLathe(def);
}

// A size mismatch leaves this helper before the loop can index past the shorter list, but the
// calling test goes on.
void ExpectNear(const std::vector<Vec3>& actual, const std::vector<Vec3>& expected) {
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i) {
        ASSERT_NEAR(glm::distance(actual[i], expected[i]), 0, 1e-5f) << "vertex " << i;
    }
}

TEST(ApplyBlendShapes, MovesVerticesByTheClampedPercentage) {
    const Mesh grown = WithBlendShape(Box(Vec3(1)), "grow", Box(Vec3(3)));
    struct Case {
        float weight;
        float size;  // the box the blend should give
    };
    // A weight of 25 gives 1 + 0.25 * (3 - 1) = 1.5. Weights outside 0 to 100 clamp to the nearer
    // end, and NaN counts as 0.
    const Case cases[] = {{0, 1}, {50, 2}, {25, 1.5f}, {100, 3}, {150, 3}, {-20, 1}, {NAN, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.weight);
        std::vector<Vec3> positions, normals;
        ApplyBlendShapes(grown, {c.weight}, positions, normals);
        ExpectNear(positions, Box(Vec3(c.size)).positions);
        ExpectNear(normals, grown.normals);
    }
}

TEST(ApplyBlendShapes, AddsTheDeltasOfSeveralShapes) {
    Mesh mesh = WithBlendShape(Box(Vec3(1)), "wide", Box({3, 1, 1}));
    mesh = WithBlendShape(std::move(mesh), "tall", Box({1, 5, 1}));
    ASSERT_EQ(mesh.blendShapes.size(), 2u);
    EXPECT_EQ(mesh.blendShapes[0].name, "wide");
    EXPECT_EQ(mesh.blendShapes[1].name, "tall");
    std::vector<Vec3> positions, normals;
    ApplyBlendShapes(mesh, {100, 50}, positions, normals);
    // At 100, "wide" takes x from 1 to 3; at 50, "tall" takes y from 1 to 3.
    ExpectNear(positions, Box({3, 3, 1}).positions);
    // Missing weights count as 0; extra ones are ignored.
    ApplyBlendShapes(mesh, {50}, positions, normals);
    ExpectNear(positions, Box({2, 1, 1}).positions);
    ApplyBlendShapes(mesh, {0, 100, 100}, positions, normals);
    ExpectNear(positions, Box({1, 5, 1}).positions);
}

TEST(ApplyBlendShapes, BlendsNormalsToUnitLengthOrKeepsTheBase) {
    const Mesh cylinder = Frustum(1), cone = Frustum(0.2f);
    const Mesh mesh = WithBlendShape(cylinder, "taper", cone);
    std::vector<Vec3> positions, normals;
    ApplyBlendShapes(mesh, {50}, positions, normals);
    ASSERT_EQ(normals.size(), cylinder.vertexCount());
    for (size_t i = 0; i < normals.size(); ++i) {
        // This is the normalized mix of the two normals, not the normal of a frustum generated at
        // the halfway radius.
        const Vec3 expected = glm::normalize(glm::mix(cylinder.normals[i], cone.normals[i], 0.5f));
        ASSERT_NEAR(glm::distance(normals[i], expected), 0, 1e-5f) << "vertex " << i;
    }

    Mesh withoutNormals = mesh;
    withoutNormals.blendShapes[0].normals.clear();
    ApplyBlendShapes(withoutNormals, {50}, positions, normals);
    ExpectNear(normals, cylinder.normals);
    // Halfway from top radius 1 to 0.2 is 0.6.
    ExpectNear(positions, Frustum(0.6f).positions);
}

TEST(WithBlendShape, RejectsATargetOfAnotherTopology) {
    SphereDef fine, coarse;
    coarse.segments = 16;
    try {
        WithBlendShape(MakeSphere(fine), "squash", MakeSphere(coarse));
        FAIL() << "no error";
    } catch (const std::invalid_argument& error) {
        EXPECT_STREQ(error.what(),
                     "blend shape 'squash' of mesh 'sphere': the target has 287 vertices but the "
                     "base has 559; make both with the same generator and counts");
    }
    // The same vertex count in another triangle list is no match either.
    PlaneDef strip;
    // 12 by 2 grid points make 24 vertices, as many as a box with four on each of its six faces,
    // so only the indices can tell them apart.
    strip.subdivisionsX = 11;
    strip.subdivisionsZ = 1;
    ASSERT_EQ(MakePlane(strip).vertexCount(), Box(Vec3(1)).vertexCount());
    EXPECT_THROW(WithBlendShape(Box(Vec3(1)), "flat", MakePlane(strip)), std::invalid_argument);
}

}  // namespace
}  // namespace sudsy
