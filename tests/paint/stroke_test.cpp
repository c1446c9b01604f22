/*
 * Checks which texels a stamp or a swept stroke changes, comparing the texture with geometry
 * worked out apart from the painter. Most tests paint a unit square with a brush from HardEraser;
 * the geometric ones compare the alpha left behind with the distance of texel centres to the
 * stroke's segment, a stamp being a segment of no length. One list of object transforms repeats
 * these checks under rotation, uneven scale and shear. The rest cover amounts, channel masks,
 * inputs that paint nothing, the rectangle to upload and repeatability.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <numbers>

#include "platform/paint/paint.h"
#include "platform/render/mesh_generators.h"
#include "tests/paint/paint_fixtures.h"

namespace sudsy {
namespace {

using paint_test::FlatSquare;
using paint_test::Opaque;
using paint_test::SquareTexelPosition;
using paint_test::TransformPoint;

constexpr int kSize = 128;

// With hardness and strength at 1, a stamp of amount 1 takes alpha from 255 to 0 at once
// everywhere within the radius, so tests can look for exactly 0.
Brush HardEraser(float radius) {
    Brush b;
    b.radius = radius;
    b.hardness = 1;
    b.strength = 1;
    b.mode = BrushMode::Erase;
    b.channels = kAlphaChannel;
    return b;
}

// Clamping the projection to 0..1 gives the stroke its round ends. When a equals b, as for a
// stamp, the parameter stays 0 instead of becoming 0 / 0, and the result is the distance to a
// point.
float SegmentDistance(Vec3 p, Vec3 a, Vec3 b) {
    const Vec3 ab = b - a;
    const float len2 = glm::dot(ab, ab);
    const float t = len2 > 0 ? std::clamp(glm::dot(p - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
    return glm::length(p - (a + ab * t));
}

// Every texel whose world position is clearly inside the capsule lost its alpha, every one clearly
// outside kept it; texels within `band` of the boundary may go either way.
void ExpectErasedExactlyWithin(const PaintLayer& layer, const Mat4& m, Vec3 from, Vec3 to,
                               float radius, float band) {
    int wrong = 0;
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            // The position comes from the square's own mapping, not from what the layer stored. It
            // holds for a FlatSquare of size 1 with uvs from 0 to 1 and a layer of kSize texels a
            // side.
            const Vec3 world = TransformPoint(m, SquareTexelPosition(x, y, kSize, kSize));
            const float d = SegmentDistance(world, from, to);
            const bool erased = ChannelOf(layer.texture().at(x, y), Channel::Alpha) == 0;
            // With radius 0.2 and band 0.001, a texel at 0.1985 must be erased, one at 0.2015 must
            // not, and one at 0.2005 may be either.
            if (d < radius - band && !erased) ++wrong;
            if (d > radius + band && erased) ++wrong;
        }
    }
    EXPECT_EQ(wrong, 0);
}

struct TransformCase {
    const char* name;
    Mat4 matrix;
};

// Matrices apply right to left. Under the last two cases a world-space sphere is an ellipsoid in
// object space, so a brush that merely rescaled its radius would fail there.
std::vector<TransformCase> Transforms() {
    const Mat4 id(1);
    const Mat4 turn = glm::rotate(id, 0.7f, Vec3(0.3f, 1, 0.2f));
    const Mat4 stretch = glm::scale(id, Vec3(2, 1, 0.5f));
    const Mat4 moved = glm::translate(id, Vec3(3, -1, 2));
    // A rotation after a non-uniform scale after a rotation: a sheared frame.
    const Mat4 sheared = moved * glm::rotate(id, 0.5f, Vec3(0, 0, 1)) *
                         glm::scale(id, Vec3(1.5f, 0.6f, 0.8f)) *
                         glm::rotate(id, 0.9f, Vec3(0, 1, 0));
    return {{"identity", id},
            {"moved and turned", moved * turn},
            {"turned and evenly scaled", moved * turn * glm::scale(id, Vec3(1.7f))},
            {"non-uniform scale", moved * stretch},
            {"sheared", sheared}};
}

TEST(PaintStroke, ASphereOnAPlaneErasesTheTexelsInsideItsCircle) {
    PaintLayer layer(FlatSquare(), Opaque(kSize));
    const float r = 0.2f;
    const StrokeResult result = layer.Stamp(Mat4(1), HardEraser(r), {0.5f, 0.1f, 0.5f}, 1);
    // The sphere meets the plane in a circle of radius sqrt(r^2 - 0.1^2).
    const float circle = std::sqrt(r * r - 0.01f) * kSize;
    // The circle's radius is sqrt(0.03) = 0.173 units, or 22.2 texels. That predicts about 1544
    // texels, give or take a ring one texel wide along the edge, about 139.
    const double expected = std::numbers::pi * circle * circle;
    const double border = 2 * std::numbers::pi * circle;
    EXPECT_NEAR(result.touched, expected, border);
    EXPECT_EQ(result.changed, result.touched);
    EXPECT_EQ(layer.FullRecount(0.5f)[Channel::Alpha], kSize * kSize - result.changed);
    ExpectErasedExactlyWithin(layer, Mat4(1), {0.5f, 0.1f, 0.5f}, {0.5f, 0.1f, 0.5f}, r, 1e-3f);
}

TEST(PaintStroke, IsExactUnderAnyObjectTransform) {
    for (const TransformCase& c : Transforms()) {
        SCOPED_TRACE(c.name);
        PaintLayer layer(FlatSquare(), Opaque(kSize));
        const Vec3 at = TransformPoint(c.matrix, {0.4f, 0, 0.55f});
        layer.Stamp(c.matrix, HardEraser(0.17f), at, 1);
        ExpectErasedExactlyWithin(layer, c.matrix, at, at, 0.17f, 3e-3f);
    }
}

// On a curved mesh texels lie in many short runs filed under the cell of their first texel; the
// stroke must find every run that reaches into it, whatever the transform.
TEST(PaintStroke, OnACurvedMeshPaintsExactlyTheTexelsWithinReach) {
    TorusDef def;
    def.segments = 48;
    def.sides = 24;
    const Mesh torus = MakeTorus(def);
    for (const TransformCase& c : Transforms()) {
        SCOPED_TRACE(c.name);
        PaintLayer layer(torus, Opaque(256));
        const Vec3 from = TransformPoint(c.matrix, {0.7f, 0, 0});
        const Vec3 to = TransformPoint(c.matrix, {0.3f, 0.2f, 0.5f});
        layer.Stroke(c.matrix, HardEraser(0.12f), from, to, 1);
        int wrong = 0;
        // Uses the positions the layer hands out, since a torus has no simple texel mapping to
        // compare with. That leaves little but rounding for the 1e-4 band to absorb.
        layer.ForEachSurfaceTexel([&](int x, int y, Vec3 p) {
            const float d = SegmentDistance(TransformPoint(c.matrix, p), from, to);
            const bool erased = ChannelOf(layer.texture().at(x, y), Channel::Alpha) == 0;
            if (d < 0.12f - 1e-4f && !erased) ++wrong;
            if (d > 0.12f + 1e-4f && erased) ++wrong;
        });
        EXPECT_EQ(wrong, 0);
        // A path that came near no texel would pass the check above with nothing painted; this
        // demands a real number of erased texels.
        EXPECT_GT(layer.surfaceTexelCount() - layer.FullRecount(0.5f)[Channel::Alpha], 500u);
    }
}

TEST(PaintStroke, AFastSweepLeavesNoGapsWhereSeparateStampsWould) {
    for (const TransformCase& c : Transforms()) {
        SCOPED_TRACE(c.name);
        const Vec3 from = TransformPoint(c.matrix, {0.1f, 0, 0.2f});
        const Vec3 to = TransformPoint(c.matrix, {0.9f, 0, 0.75f});
        // Midpoint of the path. In object space it is about 0.49 from either end, so stamps of
        // radius 0.04 at the ends do not reach it.
        const Vec3 middle = TransformPoint(c.matrix, {0.5f, 0, 0.475f});
        PaintLayer swept(FlatSquare(), Opaque(kSize));
        swept.Stroke(c.matrix, HardEraser(0.04f), from, to, 1);
        ExpectErasedExactlyWithin(swept, c.matrix, from, to, 0.04f, 3e-3f);

        PaintLayer stamped(FlatSquare(), Opaque(kSize));
        stamped.Stamp(c.matrix, HardEraser(0.04f), from, 1);
        stamped.Stamp(c.matrix, HardEraser(0.04f), to, 1);
        const float before = stamped.FullRecount(0.5f)[Channel::Alpha];
        EXPECT_GT(stamped.Stamp(c.matrix, HardEraser(0.04f), middle, 1).changed, 0u)
            << "the stamps alone left the middle of the path untouched";
        EXPECT_LT(stamped.FullRecount(0.5f)[Channel::Alpha], before);
    }
}

TEST(PaintStroke, EachTexelIsPaintedOncePerStrokeHoweverLongTheSweep) {
    PaintLayer layer(FlatSquare(), Opaque(kSize));
    Brush brush = HardEraser(0.05f);
    brush.strength = 0.2f;
    // If the sweep were a row of overlapping stamps, a texel would lose 51 for each one covering
    // it and end below 204.
    layer.Stroke(Mat4(1), brush, {0.1f, 0, 0.5f}, {0.9f, 0, 0.5f}, brush.strength);
    // 0.2 of 255 comes off, once, along the whole path.
    for (int x = 20; x < 108; x += 11) {
        EXPECT_EQ(ChannelOf(layer.texture().at(x, kSize / 2), Channel::Alpha), 255 - 51) << x;
    }
}

TEST(PaintStroke, SoftBrushesFallOffFromAFullCentreToNothingAtTheRadius) {
    PaintLayer layer(FlatSquare(), Opaque(kSize));
    Brush brush = HardEraser(0.25f);
    brush.hardness = 0.2f;
    layer.Stamp(Mat4(1), brush, {0.5f, 0, 0.5f}, 1);
    int previous = -1;
    for (int x = kSize / 2; x < kSize; ++x) {
        const int alpha = ChannelOf(layer.texture().at(x, kSize / 2), Channel::Alpha);
        EXPECT_GE(alpha, previous) << x;
        previous = alpha;
    }
    // The radius is 32 texels. Column 64 is within a texel of the centre, column 92 is 28.5 away
    // and keeps part of its alpha, and column 97 is 33.5 away, beyond the edge.
    EXPECT_EQ(ChannelOf(layer.texture().at(kSize / 2, kSize / 2), Channel::Alpha), 0);
    EXPECT_GT(ChannelOf(layer.texture().at(kSize / 2 + 28, kSize / 2), Channel::Alpha), 0);
    EXPECT_EQ(ChannelOf(layer.texture().at(kSize / 2 + 33, kSize / 2), Channel::Alpha), 255);
}

TEST(PaintStroke, EraseAndLayOnMoveRatiosTheirWayAndStopAtTheEnds) {
    struct Case {
        const char* name;
        Color start;
        BrushMode mode;
        ChannelMask channels;
        Channel watched;
        float endRatio;
    };
    const Case cases[] = {
        {"erase alpha", {0.5f, 0.5f, 0.5f, 1}, BrushMode::Erase, kAlphaChannel, Channel::Alpha, 0},
        {"erase red", {1, 0.2f, 0.2f, 1}, BrushMode::Erase, kRedChannel, Channel::Red, 0},
        {"lay foam on", {0, 0, 0, 0}, BrushMode::LayOn, kAllChannels, Channel::Alpha, 1},
        {"lay green on", {0, 0, 0, 1}, BrushMode::LayOn, kGreenChannel, Channel::Green, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PaintLayer layer(FlatSquare(), Opaque(64, c.start));
        CoverageCounter counter(layer);
        Brush brush;
        // The full-weight core reaches 1.2 * 0.6 = 0.72, just past the 0.707 from the centre to a
        // corner. With a smaller core the corners would lag behind and might not reach the end
        // value.
        brush.radius = 1.2f;  // full weight out to every corner from the centre
        brush.hardness = 0.6f;
        brush.strength = 2;  // per second: 60 frames of 1/60 s are more than enough
        brush.unit = StrengthUnit::PerSecond;
        brush.mode = c.mode;
        brush.channels = c.channels;
        brush.color = {1, 1, 1, 1};
        counter.Count();
        float previous = counter.ratio(c.watched);
        for (int frame = 0; frame < 60; ++frame) {
            // Each frame adds 2 / 60 = 1/30, so the end comes after about 30 frames and the others
            // push against the limit at 0 or 255.
            layer.Stamp(Mat4(1), brush, {0.5f, 0, 0.5f}, BrushAmount(brush, 1.0f / 60));
            counter.Count();
            const float now = counter.ratio(c.watched);
            if (c.endRatio == 0) {
                EXPECT_LE(now, previous);
            } else {
                EXPECT_GE(now, previous);
            }
            previous = now;
        }
        EXPECT_EQ(counter.ratio(c.watched), c.endRatio);
        const uint8_t end = c.endRatio == 0 ? 0 : 255;
        for (Rgba8 t : layer.texture().texels()) ASSERT_EQ(ChannelOf(t, c.watched), end);
        EXPECT_EQ(layer.Stamp(Mat4(1), brush, {0.5f, 0, 0.5f}, 1).changed, 0u);
        // Channels outside the brush's set are left alone.
        for (Channel other : {Channel::Red, Channel::Green, Channel::Blue, Channel::Alpha}) {
            // Bit n of the mask stands for the channel whose enum value is n.
            if (c.channels & (1 << static_cast<int>(other))) continue;
            EXPECT_EQ(ChannelOf(layer.texture().at(5, 5), other),
                      ChannelOf(PackRgba8(c.start), other));
        }
    }
}

TEST(PaintStroke, ALayerThatIsOffIsNotPainted) {
    PaintLayer layer(FlatSquare(), Opaque(32));
    layer.SetEnabled(false);
    const std::vector<Rgba8> before = layer.texture().texels();
    EXPECT_EQ(layer.Stamp(Mat4(1), HardEraser(1), {0.5f, 0, 0.5f}, 1).touched, 0u);
    EXPECT_EQ(layer.texture().texels(), before);
    layer.SetEnabled(true);
    EXPECT_EQ(layer.Stamp(Mat4(1), HardEraser(1), {0.5f, 0, 0.5f}, 1).changed, 32u * 32u);
}

TEST(PaintStroke, BrushesThatCannotPaintDoNothing) {
    // The cases share one layer, so each must leave it untouched: texels already erased would let
    // a later case report no change for the wrong reason.
    PaintLayer layer(FlatSquare(), Opaque(32));
    const Vec3 at{0.5f, 0, 0.5f};
    Brush noChannels = HardEraser(0.3f);
    noChannels.channels = 0;
    EXPECT_EQ(layer.Stamp(Mat4(1), HardEraser(0.3f), at, 0).changed, 0u);
    EXPECT_EQ(layer.Stamp(Mat4(1), HardEraser(0), at, 1).changed, 0u);
    EXPECT_EQ(layer.Stamp(Mat4(1), noChannels, at, 1).changed, 0u);
    // A scale of 0 in y leaves the flat square's shape alone but gives a matrix with no inverse.
    EXPECT_EQ(layer.Stamp(glm::scale(Mat4(1), Vec3(1, 0, 1)), HardEraser(0.3f), at, 1).changed, 0u);
    // Comparisons with NaN are false, so a test of the form distance > radius would not reject
    // this centre.
    EXPECT_EQ(layer.Stamp(Mat4(1), HardEraser(0.3f), Vec3(std::nanf("")), 1).changed, 0u);
    EXPECT_EQ(layer.Stamp(Mat4(1), HardEraser(0.3f), {5, 0, 5}, 1).touched, 0u);
}

TEST(PaintStroke, TheDirtyRectangleIsTheBoxOfTheChangedTexels) {
    PaintLayer layer(FlatSquare(), Opaque(kSize));
    EXPECT_EQ(layer.TakeDirtyRect(), (TexelRect{0, 0, kSize, kSize}));  // the first upload
    EXPECT_TRUE(layer.TakeDirtyRect().empty());

    const std::vector<Rgba8> before = layer.texture().texels();
    layer.Stroke(Mat4(1), HardEraser(0.05f), {0.2f, 0, 0.3f}, {0.3f, 0, 0.6f}, 1);
    layer.Stamp(Mat4(1), HardEraser(0.05f), {0.8f, 0, 0.1f}, 1);
    int x0 = kSize, y0 = kSize, x1 = -1, y1 = -1;
    for (int i : paint_test::ChangedTexels(before, layer.texture().texels())) {
        x0 = std::min(x0, i % kSize);
        x1 = std::max(x1, i % kSize);
        y0 = std::min(y0, i / kSize);
        y1 = std::max(y1, i / kSize);
    }
    // x1 and y1 are the last changed column and row, hence the + 1. Both strokes share one box,
    // which takes in the unchanged texels between them.
    EXPECT_EQ(layer.TakeDirtyRect(), (TexelRect{x0, y0, x1 - x0 + 1, y1 - y0 + 1}));
    EXPECT_TRUE(layer.TakeDirtyRect().empty());
    // A stroke that changes nothing leaves nothing to upload.
    layer.Stamp(Mat4(1), HardEraser(0.05f), {0.8f, 0, 0.1f}, 1);
    EXPECT_TRUE(layer.TakeDirtyRect().empty());
}

TEST(PaintStroke, TheSameStrokesGiveTheSameTexels) {
    auto paint = [] {
        // A new layer for each call. Overlapping soft strokes build up partial alpha, so a change
        // in the order or arithmetic of the work would tend to show in the bytes.
        PaintLayer layer(FlatSquare(1, 5), Opaque(96));
        Brush brush = HardEraser(0.1f);
        brush.hardness = 0.1f;
        for (int i = 0; i < 40; ++i) {
            const float t = i * 0.37f;
            layer.Stroke(Mat4(1), brush, {0.5f + 0.4f * std::sin(t), 0, 0.5f + 0.4f * std::cos(t)},
                         {0.5f + 0.3f * std::cos(t), 0, 0.5f}, 0.13f);
        }
        return layer.texture().texels();
    };
    EXPECT_EQ(paint(), paint());
}

}  // namespace
}  // namespace sudsy
