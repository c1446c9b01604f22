/*
 * Runs the same layer builds and the same seeded strokes through the baseline and the AVX2 stroke
 * kernel and requires identical results, down to the byte. The helpers select a kernel, build a
 * layer under it and return copies of what came out, which the tests then compare. The selected
 * kernel is shared state that outlasts a layer, so it is set before each build and put back when a
 * test ends. On a CPU whose best kernel is not AVX2 the tests are skipped.
 */
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/random.h"
#include "platform/paint/paint.h"
#include "platform/paint/stroke_kernel.h"
#include "platform/render/mesh_generators.h"
#include "tests/paint/paint_fixtures.h"

namespace sudsy {
namespace {

using paint_internal::StrokeKernel;

// What one kernel left behind: the final texels, one result per stroke in stroke order, and the
// live counts per threshold slot. It holds its own copies, so it can be compared after the layer
// is gone.
struct Painted {
    std::vector<Rgba8> texels;
    std::vector<StrokeResult> results;
    std::vector<ChannelCounts> counts;
};

// Soft and hard brushes of every mode and channel set, stamps and sweeps, under a sheared
// transform and an evenly scaled one in turn, some reaching past the texture's last texel, with
// several thresholds counted.
Painted PaintWith(StrokeKernel kernel, const Mesh& mesh) {
    // Selected before the layer exists, so that the starting pattern and the strokes both run
    // under this kernel.
    EXPECT_TRUE(paint_internal::UseStrokeKernel(kernel));
    LayerSettings settings = paint_test::Opaque(160);
    settings.init.pattern = PatternKind::Grime;
    PaintLayer layer(mesh, settings);
    // Watched in this order, so slot s counts threshold s in the loop at the end.
    const float thresholds[] = {0.5f, 0.02f, 0.97f};
    for (float t : thresholds) layer.WatchThreshold(t);
    const Mat4 transforms[] = {
        glm::scale(glm::rotate(Mat4(1), 0.6f, Vec3(1, 0.3f, 0)), Vec3(1.4f, 0.7f, 1.1f)),
        glm::scale(glm::rotate(Mat4(1), 1.1f, Vec3(0.2f, 1, 0.4f)), Vec3(1.3f))};
    // Seeded anew on each call, so both kernels get the same sequence of brushes and points. A
    // draw that depended on the kernel would shift all later ones and make the comparison
    // meaningless.
    Random random(7);
    Painted out;
    for (int i = 0; i < 300; ++i) {
        Brush brush;
        brush.radius = random.Range(0.005f, 0.5f);
        // Some draws are forced to exactly 1, a fully hard edge that a draw from a continuous
        // range would hardly ever hit.
        brush.hardness = random.Range(0, 3) == 0 ? 1.0f : random.Range(0.0f, 1.0f);
        brush.mode = random.Range(0, 2) == 0 ? BrushMode::LayOn : BrushMode::Erase;
        brush.channels = static_cast<ChannelMask>(random.Range(1, 16));
        brush.color = {random.Value(), random.Value(), random.Value(), random.Value()};
        const Vec3 from(random.Range(-1.2f, 1.2f), random.Range(-1.2f, 1.2f),
                        random.Range(-1.2f, 1.2f));
        // Equal ends turn the stroke into a stamp; otherwise it sweeps by up to 0.6 along each
        // axis.
        const Vec3 to = random.Range(0, 2) == 0
                            ? from
                            : from + Vec3(random.Range(-0.6f, 0.6f), random.Range(-0.6f, 0.6f),
                                          random.Range(-0.6f, 0.6f));
        // Alternates by stroke number, so each transform is used for 150 of the 300 strokes on one
        // and the same layer.
        const Mat4& transform = transforms[i % 2];
        out.results.push_back(layer.Stroke(transform, brush, Vec3(transform * Vec4(from, 1)),
                                           Vec3(transform * Vec4(to, 1)),
                                           random.Range(0.0f, 1.0f)));
    }
    out.texels = layer.texture().texels();
    for (int s = 0; s < 3; ++s) {
        out.counts.push_back(layer.liveCounts(s));
        // Compares with a full scan as well, because two kernels that miscount in the same way
        // would still agree with each other.
        EXPECT_EQ(layer.liveCounts(s), layer.FullRecount(thresholds[s])) << thresholds[s];
    }
    return out;
}

// A layer as built by one copy: every texel, and where the surface texels sit.
struct Built {
    std::vector<Rgba8> texels;
    std::vector<Vec3> positions;
    ChannelCounts counts;
};

// Paints nothing, so any difference comes from building the layer. Positions are gathered in the
// order texels are visited, and comparing the vectors therefore checks that order as well as the
// values.
Built BuildWith(StrokeKernel kernel, const Mesh& mesh, const LayerInit& init) {
    EXPECT_TRUE(paint_internal::UseStrokeKernel(kernel));
    LayerSettings settings = paint_test::Opaque(200);
    settings.init = init;
    const PaintLayer layer(mesh, settings);
    Built out{layer.texture().texels(), {}, layer.FullRecount(0.3f)};
    layer.ForEachSurfaceTexel([&](int, int, Vec3 p) { out.positions.push_back(p); });
    return out;
}

// Supplies the meshes that each test runs through both kernels: a flat square, a torus and a
// sphere.
class KernelCopies : public testing::Test {
protected:
    void SetUp() override {
        if (paint_internal::BestStrokeKernel() != StrokeKernel::Avx2) {
            // Skipping here leaves the test body unrun, but GoogleTest still calls TearDown, which
            // needs nothing from the meshes.
            GTEST_SKIP() << "this CPU has no AVX2";
        }
        TorusDef torus;
        torus.segments = 40;
        torus.sides = 20;
        meshes = {{"flat", paint_test::FlatSquare(1, 5)},
                  {"torus", MakeTorus(torus)},
                  {"sphere", MakeSphere(SphereDef{})}};
    }
    void TearDown() override {
        // Each test finishes with AVX2 selected by hand. Restoring the best kernel keeps that
        // choice from leaking into other tests in the same process.
        paint_internal::UseStrokeKernel(paint_internal::BestStrokeKernel());
    }

    std::vector<std::pair<const char*, Mesh>> meshes;
};

TEST_F(KernelCopies, BuildTheSameLayers) {
    struct Case {
        const char* name;
        PatternKind pattern;
        MaskShape mask;
    };
    // Pairs each pattern with a different mask, so four builds per mesh and kernel touch every
    // pattern and mask listed without running all sixteen combinations.
    const Case cases[] = {{"grime", PatternKind::Grime, MaskShape::None},
                          {"foam in a rectangle", PatternKind::Foam, MaskShape::UvRect},
                          {"liquid in an ellipse", PatternKind::Liquid, MaskShape::UvEllipse},
                          {"solid under noise", PatternKind::Solid, MaskShape::Noise}};
    for (const auto& [name, mesh] : meshes) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(name) + ", " + c.name);
            LayerInit init;
            init.pattern = c.pattern;
            init.color = {0.2f, 0.7f, 0.4f, 0.9f};
            init.mask.shape = c.mask;
            const Built baseline = BuildWith(StrokeKernel::Baseline, mesh, init);
            const Built avx2 = BuildWith(StrokeKernel::Avx2, mesh, init);
            // Positions come first because patterns are laid over the surface: if they differ,
            // differing texels are only a consequence, and the assertion stops there.
            ASSERT_EQ(baseline.positions, avx2.positions);
            ASSERT_EQ(baseline.texels, avx2.texels);
            EXPECT_EQ(baseline.counts, avx2.counts);
        }
    }
}

TEST_F(KernelCopies, PaintTheSameBytes) {
    for (const auto& [name, mesh] : meshes) {
        SCOPED_TRACE(name);
        const Painted baseline = PaintWith(StrokeKernel::Baseline, mesh);
        const Painted avx2 = PaintWith(StrokeKernel::Avx2, mesh);
        ASSERT_EQ(baseline.texels, avx2.texels);
        // The final texels can match even if one stroke reported different numbers, so the touched
        // and changed counts are compared stroke by stroke.
        for (size_t i = 0; i < baseline.results.size(); ++i) {
            EXPECT_EQ(baseline.results[i].touched, avx2.results[i].touched) << "stroke " << i;
            EXPECT_EQ(baseline.results[i].changed, avx2.results[i].changed) << "stroke " << i;
        }
        EXPECT_EQ(baseline.counts, avx2.counts);
    }
}

}  // namespace
}  // namespace sudsy
