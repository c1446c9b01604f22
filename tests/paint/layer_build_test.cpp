/*
 * Checks how building a PaintLayer maps texels to the mesh: which texels belong to the surface,
 * which position each one gets and which meshes are refused. The tests use flat squares whose UVs
 * make the expected texel sets easy to work out, then read the layer through surfaceTexelCount,
 * IsSurfaceTexel and ForEachSurfaceTexel. Bad input must throw from the constructor, while a mesh
 * with no triangles is accepted and gives an empty layer.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>

#include "platform/paint/paint.h"
#include "tests/paint/paint_fixtures.h"

namespace sudsy {
namespace {

using paint_test::FlatSquare;
using paint_test::Opaque;

TEST(PaintLayerBuild, AFullUvSquareMakesEveryTexelASurfaceTexelAtItsOwnPosition) {
    const PaintLayer layer(FlatSquare(2, 3), Opaque(64));
    EXPECT_EQ(layer.surfaceTexelCount(), 64u * 64u);
    int visited = 0;
    float worst = 0;
    layer.ForEachSurfaceTexel([&](int x, int y, Vec3 p) {
        ++visited;
        // Keeps only the largest error, so a failure gives one distance and not thousands of
        // lines.
        worst = std::max(worst, glm::length(p - paint_test::SquareTexelPosition(x, y, 64, 64, 2)));
    });
    EXPECT_EQ(visited, 64 * 64);
    // Positions are stored to 1/255 of a grid cell.
    EXPECT_LT(worst, 2.0f / 64 * 0.1f);
}

TEST(PaintLayerBuild, ATriangleOwnsTheTexelsItCoversPlusARingOfOneTexel) {
    // UVs 0.25..0.75 on 64 texels: centres of texels 16..47 lie inside, 15 and 48 half a texel
    // out, 14 and 49 one and a half out.
    const PaintLayer layer(FlatSquare(1, 1, 0.25f, 0.75f), Opaque(64));
    // The 32 covered texels plus one on each side make 34. The full square of 34 x 34 means that
    // the ring includes its corners.
    EXPECT_EQ(layer.surfaceTexelCount(), 34u * 34u);
    EXPECT_TRUE(layer.IsSurfaceTexel(15, 15));
    EXPECT_TRUE(layer.IsSurfaceTexel(48, 30));
    EXPECT_FALSE(layer.IsSurfaceTexel(14, 30));
    EXPECT_FALSE(layer.IsSurfaceTexel(30, 49));
    // A ring texel takes the position of the nearest point on the surface: the edge.
    layer.ForEachSurfaceTexel([](int x, int y, Vec3 p) {
        if (x == 15 && y == 15) {
            EXPECT_NEAR(p.x, 0, 1e-3f);
            EXPECT_NEAR(p.z, 0, 1e-3f);
        }
        if (x == 48 && y == 30) {
            EXPECT_NEAR(p.x, 1, 1e-3f);
            // Half the UV range spans one unit, hence the factor 2: (30.5 / 64 - 0.25) * 2 =
            // 0.453. Only x is pulled to the edge; z stays level with the texel's centre.
            EXPECT_NEAR(p.z, (30.5f / 64 - 0.25f) * 2, 2e-3f);
        }
    });
}

TEST(PaintLayerBuild, OverlappingTrianglesShareNoTexelAndDegenerateOnesAreSkipped) {
    Mesh mesh = FlatSquare(1, 1);
    // The same quad again, flipped, plus a triangle with no UV area.
    const size_t n = mesh.positions.size();
    // Runs to the count taken beforehand, since the loop appends to the arrays it reads.
    for (size_t i = 0; i < n; ++i) {
        // The copy has the same UVs but lies one unit higher, so a texel's y tells which of the
        // two quads owns it.
        mesh.positions.push_back(mesh.positions[i] + Vec3(0, 1, 0));
        mesh.uvs.push_back(mesh.uvs[i]);
    }
    // Vertices 4 to 7 are the raised copy. The last triangle names vertex 0 twice, which leaves it
    // no area.
    mesh.indices.insert(mesh.indices.end(), {4, 5, 6, 5, 7, 6, 0, 0, 1});
    const PaintLayer layer(mesh, Opaque(32));
    EXPECT_EQ(layer.surfaceTexelCount(), 32u * 32u);
    // The first triangle that covers a texel owns it.
    layer.ForEachSurfaceTexel([](int, int, Vec3 p) { EXPECT_NEAR(p.y, 0, 1e-6f); });
}

TEST(PaintLayerBuild, ReportsWhatIsWrongWithTheMeshOrTheSize) {
    struct Case {
        const char* what;
        Mesh mesh;
        int size;
        const char* message;
    };
    // Each mesh below has a single defect. The default square has 25 vertices, so dropping one UV
    // leaves 24 and makes 999 an index out of range.
    Mesh noUvs = FlatSquare();
    noUvs.uvs.pop_back();
    Mesh badIndex = FlatSquare();
    badIndex.indices[4] = 999;
    Mesh partial = FlatSquare();
    partial.indices.pop_back();
    Mesh nan = FlatSquare();
    nan.positions[3].y = std::nanf("");
    const Case cases[] = {
        {"zero size", FlatSquare(), 0, "texture size 0 x 0 is outside 1 to 8192"},
        {"huge size", FlatSquare(), 9000, "texture size 9000 x 9000"},
        {"missing UVs", noUvs, 16, "has 24 UVs for 25 vertices"},
        {"index out of range", badIndex, 16, "index 4 names vertex 999 of 25"},
        {"partial triangle", partial, 16, "not a whole number of triangles"},
        {"NaN position", nan, 16, "vertex 3 has a non-finite position"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            PaintLayer layer(c.mesh, Opaque(c.size));
            // Reached only if the constructor did not throw; without it a layer built from bad
            // input would pass unnoticed.
            ADD_FAILURE() << "built a layer";
        } catch (const std::invalid_argument& e) {
            EXPECT_THAT(e.what(), testing::HasSubstr("mesh 'square'"));
            EXPECT_THAT(e.what(), testing::HasSubstr(c.message));
        }
    }
}

TEST(PaintLayerBuild, AMeshWithoutTrianglesIsAnEmptyLayerThatCountsNothing) {
    Mesh empty;
    PaintLayer layer(empty, Opaque(8));
    CoverageCounter counter(layer);
    counter.Count();
    EXPECT_EQ(layer.surfaceTexelCount(), 0u);
    // With no surface texels the ratio would be 0 / 0. It has to read as 0, not NaN.
    EXPECT_EQ(counter.alphaRatio(), 0);
    EXPECT_EQ(layer.Stamp(Mat4(1), Brush{}, Vec3(0), 1).touched, 0u);
}

}  // namespace
}  // namespace sudsy
