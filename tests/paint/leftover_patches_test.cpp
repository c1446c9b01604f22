// Leftover patches: the texels a counter still counts, grouped as the player sees them on the
// object, largest first.
#include <gtest/gtest.h>

#include <string>

#include "platform/paint/leftover_patches.h"
#include "platform/render/mesh_generators.h"
#include "tests/paint/paint_fixtures.h"

namespace sudsy {
namespace {

// On the unit squares used below, one texel is 1 / 128 = 0.0078 units, the measure for the
// tolerances.
constexpr int kSize = 128;

// A layer with nothing on it, and a brush that lays alpha on, for drawing blobs of dirt.
LayerSettings Clean() {
    // Only alpha is zero. The colour stays, since the queries here look at alpha alone.
    LayerSettings s = paint_test::Opaque(kSize, {0.5f, 0.4f, 0.3f, 0});
    return s;
}

// Full hardness and full strength give the blob a sharp edge, so the patch found should have the
// brush's own radius.
void Blob(PaintLayer& layer, Vec3 at, float radius) {
    Brush b;
    b.mode = BrushMode::LayOn;
    b.radius = radius;
    b.hardness = 1;
    b.color = {1, 1, 1, 1};
    layer.Stamp(Mat4(1), b, at, 1);
}

// The last field picks the side of the threshold: true groups texels at byte 128 or above, false
// groups those below it.
const LeftoverQuery kDirt{Channel::Alpha, ThresholdByte(0.5f), true};

TEST(LeftoverPatches, AreTheSeparateBlobsLargestFirstWithTheirCentresAndSpread) {
    PaintLayer layer(paint_test::FlatSquare(1, 4), Clean());
    // The smaller blob is painted first, so the expected order can only come from sorting by size.
    // The centres are 0.6 apart and the radii add up to 0.3, so the blobs cannot merge.
    Blob(layer, {0.25f, 0, 0.25f}, 0.1f);
    Blob(layer, {0.7f, 0, 0.65f}, 0.2f);

    LeftoverPatchFinder finder;
    const std::vector<LeftoverPatch>& patches = finder.Find(layer, kDirt);

    ASSERT_EQ(patches.size(), 2u);
    // The patches have to split the counted texels between them: none lost, none counted twice.
    EXPECT_EQ(patches[0].texels + patches[1].texels, layer.FullRecount(0.5f)[Channel::Alpha]);
    const struct {
        Vec3 at;
        float radius;
    } expected[] = {{{0.7f, 0, 0.65f}, 0.2f}, {{0.25f, 0, 0.25f}, 0.1f}};
    for (size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const float texel = 1.0f / kSize;
        EXPECT_NEAR(patches[i].centroid.x, expected[i].at.x, texel);
        EXPECT_NEAR(patches[i].centroid.z, expected[i].at.z, texel);
        // For a round blob on a flat surface the two points nearly coincide, so one texel of
        // difference is enough.
        EXPECT_LE(glm::length(patches[i].center - patches[i].centroid), texel);
        EXPECT_NEAR(patches[i].radius, expected[i].radius, 2 * texel);
    }
}

TEST(LeftoverPatches, OfACoatStillToGoAreTheTexelsUnderTheThreshold) {
    PaintLayer layer(paint_test::FlatSquare(1, 4), Clean());
    // A band of coat across the middle leaves two strips bare.
    Brush b;
    b.mode = BrushMode::LayOn;
    b.radius = 0.15f;
    b.hardness = 1;
    // Starts and ends half a unit beyond the square, so the rounded ends of the stroke fall
    // outside it. The coat covers z from 0.35 to 0.65 and separates the strips completely.
    layer.Stroke(Mat4(1), b, {-0.5f, 0, 0.5f}, {1.5f, 0, 0.5f}, 1);

    LeftoverPatchFinder finder;
    const auto& bare = finder.Find(layer, {Channel::Alpha, ThresholdByte(0.5f), false});

    ASSERT_EQ(bare.size(), 2u);
    EXPECT_EQ(bare[0].texels + bare[1].texels,
              layer.surfaceTexelCount() - layer.FullRecount(0.5f)[Channel::Alpha]);
    // Allows a difference of 128 texels, one full row, for the way the band's edges fall on the
    // texel grid.
    EXPECT_NEAR(bare[0].texels, bare[1].texels, kSize) << "the band runs through the middle";
    // The strips are about equal in size, so either may come first; min and max make the check
    // independent of that order.
    EXPECT_LT(std::min(bare[0].centroid.z, bare[1].centroid.z), 0.35f);
    EXPECT_GT(std::max(bare[0].centroid.z, bare[1].centroid.z), 0.65f);
}

TEST(LeftoverPatches, JoinAcrossAUvSeamWhereTheMeshJoinsTheCharts) {
    // Each face of a box is a chart of its own; a blob over an edge lies on two of them.
    BoxDef def;
    def.size = {1, 1, 1};
    // At the levels' size, where the generators' gutter keeps the charts apart in the texture.
    LayerSettings settings = Clean();
    settings.width = settings.height = 512;
    PaintLayer layer(MakeBox(def), settings);
    // Lies on the edge where the x = 0.5 and y = 0.5 faces meet, so half of the blob falls on
    // each. Averaging over both faces pulls the centroid inwards to about 0.46 in x and y, which
    // the ranges below allow for.
    Blob(layer, {0.5f, 0.5f, 0}, 0.2f);
    // Sits on the opposite edge with half the radius, so it must stay a separate patch and come
    // second.
    Blob(layer, {-0.5f, -0.5f, 0.1f}, 0.1f);

    LeftoverPatchFinder finder;
    const auto& patches = finder.Find(layer, kDirt);

    ASSERT_EQ(patches.size(), 2u) << "one patch per blob, whatever the charts";
    EXPECT_NEAR(patches[0].centroid.x, 0.45f, 0.05f);
    EXPECT_NEAR(patches[0].centroid.y, 0.45f, 0.05f);
    EXPECT_LT(patches[1].centroid.x, -0.4f);
}

TEST(LeftoverPatches, AreNoneOnACleanLayerAndTheFinderCanBeUsedAgain) {
    PaintLayer layer(paint_test::FlatSquare(1, 4), Clean());
    LeftoverPatchFinder finder;
    EXPECT_TRUE(finder.Find(layer, kDirt).empty());
    Blob(layer, {0.5f, 0, 0.5f}, 0.1f);
    EXPECT_EQ(finder.Find(layer, kDirt).size(), 1u);
    // This layer is opaque all over, so its one patch must hold every surface texel. Anything the
    // finder kept from the 128-texel search would show up as a wrong count or an extra patch.
    PaintLayer small(paint_test::FlatSquare(1, 4), paint_test::Opaque(16));
    ASSERT_EQ(finder.Find(small, kDirt).size(), 1u) << "a smaller layer after a larger one";
    EXPECT_EQ(finder.Find(small, kDirt)[0].texels, small.surfaceTexelCount());
}

// The hint spreads its search over frames; whatever the slice, it must find what one go finds.
TEST(LeftoverPatches, FoundASliceAtATimeAreExactlyThoseFoundInOneGo) {
    const auto grime = [](int size) {
        LayerSettings s = paint_test::Opaque(size);
        s.init.pattern = PatternKind::Grime;
        s.init.coverage = 0.5f;
        s.init.scale = 6;
        return s;
    };
    const struct {
        const char* name;
        Mesh mesh;
        LayerSettings settings;
        LeftoverQuery query;
    } cases[] = {
        {"blotches", paint_test::FlatSquare(1, 4), grime(128), kDirt},
        {"bare between blotches",
         paint_test::FlatSquare(1, 4),
         grime(128),
         {Channel::Alpha, ThresholdByte(0.5f), false}},
        {"blotches over a sphere's seams", MakeSphere({}), grime(256), kDirt},
    };
    for (const auto& c : cases) {
        const PaintLayer layer(c.mesh, c.settings);
        LeftoverPatchFinder oneGo;
        // Kept as a copy of the result, to be compared with each sliced search below.
        const std::vector<LeftoverPatch> whole = oneGo.Find(layer, c.query);
        // With only one or two patches the comparison would say little about grouping and
        // ordering.
        ASSERT_GT(whole.size(), 2u) << c.name;
        // The budgets run from the smallest useful slice to a large one, so the search is
        // interrupted at many different points.
        for (const uint32_t budget : {1u, 97u, 5000u}) {
            SCOPED_TRACE(std::string(c.name) + ", budget " + std::to_string(budget));
            LeftoverPatchFinder sliced;
            sliced.Start(layer, c.query);
            // Starts at 1 because the call that finishes the search is a slice too, but the loop
            // does not count it.
            int slices = 1;
            while (!sliced.Continue(budget)) ++slices;
            // Shows that the budget is respected: a finder that ignored it would finish in the
            // first call and leave this at 1.
            EXPECT_GT(slices, 2);
            ASSERT_EQ(sliced.patches().size(), whole.size());
            for (size_t i = 0; i < whole.size(); ++i) {
                const LeftoverPatch &a = sliced.patches()[i], &b = whole[i];
                // Floats are compared exactly, with no tolerance. Adding the same values in a
                // different order could already change the last bits, so slicing must not alter
                // the order of the sums.
                ASSERT_TRUE(a.texels == b.texels && a.centroid == b.centroid &&
                            a.center == b.center && a.radius == b.radius)
                    << "patch " << i;
            }
        }
    }
}

TEST(LeftoverPatches, AStartOverASearchUnderWayBeginsAfresh) {
    PaintLayer blobs(paint_test::FlatSquare(1, 4), Clean());
    Blob(blobs, {0.3f, 0, 0.3f}, 0.1f);
    Blob(blobs, {0.7f, 0, 0.7f}, 0.1f);
    PaintLayer solid(paint_test::FlatSquare(1, 4), paint_test::Opaque(64));
    LeftoverPatchFinder finder;
    finder.Start(blobs, kDirt);
    // Twenty slices must leave the first search unfinished; otherwise the second Start would
    // interrupt nothing and the test would prove nothing.
    for (int i = 0; i < 20; ++i) ASSERT_FALSE(finder.Continue(500));
    finder.Start(solid, kDirt);
    while (!finder.Continue(500)) {
    }
    // The abandoned layer had two blobs, so leftovers from its search would appear here as extra
    // patches or a wrong texel count.
    ASSERT_EQ(finder.patches().size(), 1u);
    EXPECT_EQ(finder.patches()[0].texels, solid.surfaceTexelCount());
    EXPECT_TRUE(finder.Continue(500)) << "a finished search stays finished";
}

}  // namespace
}  // namespace sudsy
