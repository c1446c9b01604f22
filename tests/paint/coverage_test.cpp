/*
 * Checks that the per-channel counts a PaintLayer keeps up to date while strokes change its texels
 * agree with a full scan of those texels. Most tests build a small layer, attach a
 * CoverageCounter, stamp, call Count() and compare the reading with FullRecount at the same
 * threshold. A counter's reading moves only at Count(), so the order of stamp, count and read is
 * what each test is about. The last test leaves counters out and compares the layer's own live
 * counts after every random stroke.
 */
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>
#include <stdexcept>

#include "platform/core/random.h"
#include "platform/paint/paint.h"
#include "tests/paint/paint_fixtures.h"

namespace sudsy {
namespace {

using paint_test::FlatSquare;
using paint_test::Opaque;

// Leaves the mode at Brush's default, which has to erase: the tests below expect alpha counts to
// fall after a stamp. With only alpha in the default mask, the colour channels keep their counts.
Brush Eraser(float radius, ChannelMask channels = kAlphaChannel) {
    Brush b;
    b.radius = radius;
    b.hardness = 1;
    b.channels = channels;
    return b;
}

// Two charts with gutters between them and around them, so borders and empty texels exist.
Mesh TwoCharts() {
    // The first chart ends at UV 0.55 and the second starts at 0.6, which on 64 texels leaves 3.2
    // texels between them.
    Mesh a = FlatSquare(1, 3, 0.05f, 0.55f);
    const Mesh b = FlatSquare(0.6f, 2, 0.6f, 0.95f);
    // Taken before the loop grows the array. The first square has 4 x 4 = 16 vertices, so vertex 0
    // of the second becomes 16.
    const uint32_t base = static_cast<uint32_t>(a.positions.size());
    for (size_t i = 0; i < b.positions.size(); ++i) {
        // Stands the second square upright at z = 1.1, a little beyond the first one's edge at z =
        // 1. A stamp of radius 0.3 at the middle of the first therefore cannot reach it.
        a.positions.push_back(Vec3(b.positions[i].x + 0.2f, b.positions[i].z, 1.1f));
        a.uvs.push_back(b.uvs[i]);
    }
    for (uint32_t i : b.indices) a.indices.push_back(base + i);
    return a;
}

TEST(ThresholdByte, IsTheSmallestChannelValueAtOrAboveTheThreshold) {
    // The threshold is scaled by 255 and rounded up: 0.5 gives 127.5, so 128, and 0.001 gives
    // 0.255, so 1. Negative thresholds stop at 0, which every byte reaches, and one above 1 gives
    // 256, which no byte can reach.
    const std::pair<float, int> cases[] = {{0, 0},   {-1, 0},      {0.5f, 128}, {0.25f, 64},
                                           {1, 255}, {1.01f, 256}, {0.001f, 1}};
    for (auto [threshold, byte] : cases) EXPECT_EQ(ThresholdByte(threshold), byte) << threshold;
}

TEST(CoverageCounter, ReadsZeroUntilItsFirstCountThenExactValues) {
    PaintLayer layer(TwoCharts(), Opaque(64, {1, 0, 0.6f, 1}));
    CoverageCounter counter(layer);
    layer.Stamp(Mat4(1), Eraser(0.3f), {0.5f, 0, 0.5f}, 1);
    // The stamp has already changed the layer, but a counter that has never counted reads zero
    // even for red, which fills the whole surface.
    for (Channel c : {Channel::Red, Channel::Green, Channel::Blue, Channel::Alpha}) {
        EXPECT_EQ(counter.ratio(c), 0);
        EXPECT_EQ(counter.count(c), 0u);
    }
    EXPECT_FALSE(counter.hasCounted());

    counter.Count();
    const uint32_t surface = layer.surfaceTexelCount();
    const ChannelCounts truth = layer.FullRecount(0.5f);
    EXPECT_TRUE(counter.hasCounted());
    EXPECT_EQ(counter.count(Channel::Red), surface);
    EXPECT_EQ(counter.redRatio(), 1);
    EXPECT_EQ(counter.greenRatio(), 0);
    EXPECT_EQ(counter.blueRatio(), 1);  // 0.6 holds at 0.5
    EXPECT_EQ(counter.alphaCount(), truth[Channel::Alpha]);
    // Guards against a stamp that missed: without it the equality above would also pass on an
    // untouched layer.
    EXPECT_LT(counter.alphaCount(), surface);
    EXPECT_EQ(counter.alphaRatio(), static_cast<float>(double(truth[Channel::Alpha]) / surface));
}

TEST(CoverageCounter, KeepsItsLastValuesWhileItIsNotCounting) {
    PaintLayer layer(TwoCharts(), Opaque(64));
    CoverageCounter counter(layer);
    counter.Count();
    const uint32_t full = counter.alphaCount();
    // No Count() follows this stamp at once, so the next read must still give the old value.
    layer.Stamp(Mat4(1), Eraser(0.3f), {0.5f, 0, 0.5f}, 1);
    EXPECT_EQ(counter.alphaCount(), full);
    counter.Count();
    EXPECT_EQ(counter.alphaCount(), layer.FullRecount(0.5f)[Channel::Alpha]);
    EXPECT_LT(counter.alphaCount(), full);
}

TEST(CoverageCounter, AChannelHoldsFromItsThresholdUp) {
    struct Case {
        float alpha;
        float threshold;
        bool holds;
    };
    // The comparison happens on stored bytes. Alpha 0.09 is stored as 23 and threshold 0.1 needs
    // 26, so it does not hold, while alpha 0.1 is itself stored as 26 and does. Threshold 0 is
    // held even by alpha 0.
    const Case cases[] = {{127 / 255.0f, 0.5f, false},
                          {128 / 255.0f, 0.5f, true},
                          {0.1f, 0.1f, true},
                          {0.09f, 0.1f, false},
                          {1, 1, true},
                          {0, 0, true}};
    for (const Case& c : cases) {
        PaintLayer layer(FlatSquare(), Opaque(16, {0, 0, 0, c.alpha}));
        CoverageCounter counter(layer, c.threshold);
        counter.Count();
        EXPECT_EQ(counter.alphaRatio(), c.holds ? 1 : 0) << c.alpha << " at " << c.threshold;
    }
}

TEST(CoverageCounter, CountersMadeLaterStartFromTheLayerAsItIs) {
    PaintLayer layer(TwoCharts(), Opaque(64));
    CoverageCounter early(layer);
    layer.Stamp(Mat4(1), Eraser(0.25f), {0.3f, 0, 0.3f}, 1);
    // Uses the same threshold as the early counter, but is made after the first stamp. The one
    // below brings in a new threshold, whose count has to start from the already stamped texels
    // and not from a full layer.
    CoverageCounter late(layer);
    CoverageCounter other(layer, 0.9f);
    layer.Stamp(Mat4(1), Eraser(0.25f), {0.7f, 0, 0.7f}, 1);
    early.Count();
    late.Count();
    other.Count();
    EXPECT_EQ(late.alphaCount(), early.alphaCount());
    EXPECT_EQ(late.alphaCount(), layer.FullRecount(0.5f)[Channel::Alpha]);
    EXPECT_EQ(other.alphaCount(), layer.FullRecount(0.9f)[Channel::Alpha]);
}

TEST(CoverageCounter, ALayerCountsAtMostEightThresholdsAndSaysSo) {
    PaintLayer layer(TwoCharts(), Opaque(16));
    // Fills slots 0 to 7 with 0, 0.1 and so on up to 0.7, so asking for 0.3 again must return slot
    // 3 even though no slot is free.
    for (int i = 0; i < kMaxCountThresholds; ++i) layer.WatchThreshold(0.1f * i);
    EXPECT_EQ(layer.WatchThreshold(0.3f), 3);  // an equal threshold shares its slot
    try {
        layer.WatchThreshold(0.95f);
        ADD_FAILURE() << "a ninth threshold was accepted";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(),
                     "paint layer: more than 8 different coverage thresholds on one layer");
    }
}

TEST(CoverageCounter, RefillResetsTheCounts) {
    PaintLayer layer(TwoCharts(), Opaque(64));
    CoverageCounter counter(layer);
    // Radius 2 covers both charts, whose farthest corner is about 0.9 from the stamp, so no alpha
    // is left to count.
    layer.Stamp(Mat4(1), Eraser(2), {0.5f, 0, 0.5f}, 1);
    counter.Count();
    EXPECT_EQ(counter.alphaCount(), 0u);
    layer.Refill(Opaque(64).init);
    counter.Count();
    EXPECT_EQ(counter.alphaCount(), layer.surfaceTexelCount());
}

// The property the levels' thresholds rely on: however strokes fall, the counts kept as texels
// change are those a full recount finds.
TEST(CoverageCounter, IncrementalCountsEqualAFullRecountAfterRandomStrokes) {
    LayerSettings settings = Opaque(96);
    settings.init.pattern = PatternKind::Grime;
    settings.init.coverage = 0.6f;
    PaintLayer layer(TwoCharts(), settings);
    // Thresholds get slots in the order they are watched, so index s here is also the slot passed
    // to liveCounts. Threshold 0 is held by every surface texel whatever is painted.
    const float thresholds[] = {0.5f, 0.1f, 0.93f, 0};
    for (float t : thresholds) layer.WatchThreshold(t);
    // The fixed seed makes a failing stroke number repeatable.
    Random random(42);
    const Mat4 transforms[] = {
        Mat4(1), glm::scale(glm::rotate(Mat4(1), 0.4f, Vec3(1, 1, 0)), Vec3(1.7f, 0.5f, 1.2f))};
    for (int i = 0; i < 400; ++i) {
        const Mat4& m = transforms[i % 2];
        Brush brush;
        brush.radius = random.Range(0.01f, 0.4f);
        brush.hardness = random.Range(0.0f, 1.0f);
        brush.mode = random.Range(0, 2) == 0 ? BrushMode::LayOn : BrushMode::Erase;
        brush.channels = static_cast<ChannelMask>(random.Range(1, 15));
        brush.color = {random.Value(), random.Value(), random.Value(), random.Value()};
        const Vec3 from(random.Range(-0.1f, 1.1f), random.Range(-0.2f, 1.2f),
                        random.Range(-0.1f, 1.2f));
        const Vec3 to = from + Vec3(random.Range(-0.5f, 0.5f), random.Range(-0.3f, 0.3f),
                                    random.Range(-0.5f, 0.5f)) *
                                   static_cast<float>(random.Range(0, 1));
        // The ends are drawn in the mesh's own space and then moved by the transform, so strokes
        // fall around the mesh under either matrix.
        layer.Stroke(m, brush, Vec3(m * Vec4(from, 1)), Vec3(m * Vec4(to, 1)),
                     random.Range(0.0f, 1.0f));
        // Checking after each stroke names the first one that goes wrong. A check at the end alone
        // could miss errors that cancel out.
        for (int s = 0; s < 4; ++s) {
            ASSERT_EQ(layer.liveCounts(s), layer.FullRecount(thresholds[s]))
                << "stroke " << i << ", threshold " << thresholds[s];
        }
    }
}

}  // namespace
}  // namespace sudsy
