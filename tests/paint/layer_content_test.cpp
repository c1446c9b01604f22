/*
 * Checks what a layer holds right after it is built, before any stroke: solid colour, the three
 * generated patterns, and masks that swap in an outside colour. Each test varies one setting of a
 * shared 64 x 64 base and then either reads the texels or counts those with alpha of at least one
 * half. The flat square fills the whole UV range, so expected counts are out of 64 x 64. The last
 * two tests check that patterns carry on across a UV cut and that their exact bytes do not change.
 */
#include <gtest/gtest.h>

#include "platform/paint/paint.h"
#include "platform/render/mesh_generators.h"
#include "tests/paint/paint_fixtures.h"

namespace sudsy {
namespace {

using paint_test::FlatSquare;

// The colour is fully opaque, so where a solid layer or a pattern applies in full, the alpha
// passes the one-half threshold that AlphaHeld uses.
LayerSettings Pattern(PatternKind kind, float coverage, uint32_t seed = 1) {
    LayerSettings s;
    s.width = s.height = 64;
    s.init.pattern = kind;
    s.init.color = {0.4f, 0.3f, 0.2f, 1};
    s.init.coverage = coverage;
    s.init.seed = seed;
    return s;
}

uint32_t AlphaHeld(const PaintLayer& layer) {
    return layer.FullRecount(0.5f)[Channel::Alpha];
}

TEST(LayerContent, ASolidLayerHoldsItsColourOnEveryTexel) {
    LayerSettings s = Pattern(PatternKind::Solid, 1);
    const PaintLayer layer(FlatSquare(), s);
    for (Rgba8 t : layer.texture().texels()) ASSERT_EQ(t, PackRgba8(s.init.color));
}

TEST(LayerContent, PatternCoverageRunsFromNothingToEverything) {
    // The two ends are exact: coverage 0 leaves no texel held and coverage 1 holds all 4096. In
    // between the test only asks for some but not all, as the amount depends on the noise.
    for (PatternKind kind : {PatternKind::Grime, PatternKind::Foam, PatternKind::Liquid}) {
        SCOPED_TRACE(static_cast<int>(kind));
        const PaintLayer none(FlatSquare(), Pattern(kind, 0));
        const PaintLayer some(FlatSquare(), Pattern(kind, 0.5f));
        const PaintLayer all(FlatSquare(), Pattern(kind, 1));
        EXPECT_EQ(AlphaHeld(none), 0u);
        EXPECT_GT(AlphaHeld(some), 0u);
        EXPECT_LT(AlphaHeld(some), 64u * 64u);
        EXPECT_EQ(AlphaHeld(all), 64u * 64u);
    }
}

TEST(LayerContent, PatternsFollowTheirSeedAndNothingElse) {
    for (PatternKind kind : {PatternKind::Grime, PatternKind::Foam, PatternKind::Liquid}) {
        SCOPED_TRACE(static_cast<int>(kind));
        // Two separate layers with seed 3 must match byte for byte, so nothing may carry over from
        // one build to the next. Seed 4 alone has to change the result.
        const PaintLayer a(FlatSquare(), Pattern(kind, 0.6f, 3));
        const PaintLayer b(FlatSquare(), Pattern(kind, 0.6f, 3));
        const PaintLayer c(FlatSquare(), Pattern(kind, 0.6f, 4));
        EXPECT_EQ(a.texture().texels(), b.texture().texels());
        EXPECT_NE(a.texture().texels(), c.texture().texels());
    }
}

TEST(LayerContent, AMaskLeavesTheOutsideColourOutsideIt) {
    struct Case {
        const char* name;
        LayerMask mask;
        // Works out the mask's shape independently of the layer. The lambdas capture nothing,
        // which lets them convert to this plain function pointer.
        bool (*inside)(Vec2 uv);
    };
    // Worked out for the rectangle on 64 texels: u from 0.3 to 0.7 takes in columns 19 to 44, and
    // v from 0.15 to 0.35 takes in rows 10 to 21.
    const Case cases[] = {
        {"rect",
         {.shape = MaskShape::UvRect, .center = {0.5f, 0.25f}, .halfSize = {0.2f, 0.1f}},
         [](Vec2 uv) { return std::abs(uv.x - 0.5f) <= 0.2f && std::abs(uv.y - 0.25f) <= 0.1f; }},
        {"inverted ellipse",
         {.shape = MaskShape::UvEllipse,
          .center = {0.5f, 0.5f},
          .halfSize = {0.4f, 0.2f},
          .invert = true},
         [](Vec2 uv) {
             // Dividing by the half sizes turns the ellipse into a unit circle: UV (0.9, 0.5)
             // becomes (1, 0), right on the edge. The mask is inverted, so its inside is where the
             // squared length exceeds 1.
             const Vec2 d = (uv - Vec2(0.5f)) / Vec2(0.4f, 0.2f);
             return glm::dot(d, d) > 1;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LayerSettings s = Pattern(PatternKind::Solid, 1);
        s.init.mask = c.mask;
        // Differs from the inside colour in every channel, so a texel on the wrong side cannot
        // pass by chance.
        s.init.outside = {0, 0, 1, 0};
        const PaintLayer layer(FlatSquare(), s);
        for (int y = 0; y < 64; ++y) {
            for (int x = 0; x < 64; ++x) {
                // Masks are judged at texel centres, hence the half; using texel corners would
                // move the edge by half a texel.
                const Vec2 uv((x + 0.5f) / 64, (y + 0.5f) / 64);
                ASSERT_EQ(layer.texture().at(x, y),
                          PackRgba8(c.inside(uv) ? s.init.color : s.init.outside))
                    << x << ", " << y;
            }
        }
    }
}

TEST(LayerContent, ANoiseMaskKeepsAboutItsCoverage) {
    LayerSettings s = Pattern(PatternKind::Solid, 1);
    s.init.mask = {.shape = MaskShape::Noise, .coverage = 0.5f};
    const PaintLayer half(FlatSquare(), s);
    s.init.mask.coverage = 1;
    const PaintLayer whole(FlatSquare(), s);
    // The band is wide, 820 to 3275 of 4096 texels, because noise meets its coverage only roughly.
    EXPECT_GT(AlphaHeld(half), 64u * 64u / 5);
    EXPECT_LT(AlphaHeld(half), 64u * 64u * 4 / 5);
    EXPECT_EQ(AlphaHeld(whole), 64u * 64u);
}

TEST(LayerContent, PatternsRunOnAcrossUvSeams) {
    // One flat square cut into two charts far apart in UV: the pattern lives on the surface, so
    // it does not break at the cut.
    Mesh mesh;
    mesh.name = "cut";
    // Vertices 1 and 4, and likewise 3 and 6, share a position but not a UV. That is the cut: the
    // left half ends at u 0.9 and the right half begins at u 0.1.
    mesh.positions = {{0, 0, 0},    {0.5f, 0, 0}, {0, 0, 1},    {0.5f, 0, 1},
                      {0.5f, 0, 0}, {1, 0, 0},    {0.5f, 0, 1}, {1, 0, 1}};
    mesh.uvs = {{0.6f, 0}, {0.9f, 0}, {0.6f, 1}, {0.9f, 1},
                {0.1f, 0}, {0.4f, 0}, {0.1f, 1}, {0.4f, 1}};
    mesh.indices = {0, 2, 1, 1, 2, 3, 4, 6, 5, 5, 6, 7};
    LayerSettings s = Pattern(PatternKind::Grime, 0.5f);
    s.width = s.height = 128;
    const PaintLayer layer(mesh, s);
    // Texel 115 is the first chart's border past u 0.9, texel 12 the second's before u 0.1: both
    // sit on the cut at x = 0.5, so they take the same value.
    for (int y = 0; y < 128; ++y) {
        // Column 115 has its centre at 115.5, just past the edge at 0.9 * 128 = 115.2, and column
        // 12 has its centre at 12.5, just before 12.8. Both are border texels, so they must belong
        // to the surface before their values can be compared.
        ASSERT_TRUE(layer.IsSurfaceTexel(115, y));
        ASSERT_TRUE(layer.IsSurfaceTexel(12, y));
        EXPECT_EQ(layer.texture().at(115, y), layer.texture().at(12, y)) << y;
    }
}

// Every level's dirt comes from these patterns: a change to their arithmetic, however small,
// shows as a different hash here before it shows as a different level.
TEST(LayerContent, PatternsKeepTheirBytes) {
    struct Case {
        const char* name;
        PatternKind pattern;
        float scale;
        MaskShape mask;
        uint64_t hash;
    };
    const Case cases[] = {
        {"grime", PatternKind::Grime, 6, MaskShape::None, 5029017374967839315ull},
        {"fine grime", PatternKind::Grime, 80, MaskShape::None, 7470122617316238873ull},
        {"foam", PatternKind::Foam, 9, MaskShape::None, 1393185554786254760ull},
        {"liquid", PatternKind::Liquid, 6, MaskShape::None, 12430354106672253707ull},
        {"solid under noise", PatternKind::Solid, 6, MaskShape::Noise, 2010505456269736425ull},
    };
    const Mesh sphere = MakeSphere(SphereDef{});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LayerSettings s = Pattern(c.pattern, 0.6f, 5);
        s.width = s.height = 256;
        s.init.scale = c.scale;
        s.init.mask.shape = c.mask;
        s.init.mask.scale = 3;
        const PaintLayer layer(sphere, s);
        uint64_t hash = 14695981039346656037ull;  // FNV-1a over the texels' bytes
        for (Rgba8 t : layer.texture().texels()) {
            // Takes the bytes from the lowest up by shifting, so the hash does not depend on the
            // machine's byte order.
            for (int shift = 0; shift < 32; shift += 8) {
                hash = (hash ^ ((t >> shift) & 0xFFu)) * 1099511628211ull;
            }
        }
        // The message adds the new hash in hexadecimal, while the table above is written in
        // decimal.
        EXPECT_EQ(hash, c.hash) << std::hex << hash;
    }
}

}  // namespace
}  // namespace sudsy
