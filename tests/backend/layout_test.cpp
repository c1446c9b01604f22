// CPU-side pieces: camera projections, canvas scaling, text layout and UTF-8.
#include <gtest/gtest.h>

#include "platform/backend/backend.h"
#include "platform/backend/font.h"

namespace sudsy::backend_test {
namespace {

using namespace sudsy::gfx;

// Screen points count from the bottom left in pixels, and WorldToScreenPoint also returns the
// depth ahead of the camera in z. The two functions must stay inverses of each other, or a press
// would pick something other than what is drawn under it.
TEST(CameraMath, ScreenPointsAndRaysAgreeWithTheLeftHandedView) {
    CameraView camera;
    camera.position = {0, 5, -5};
    camera.rotation = EulerToQuat({45, 0, 0});  // looking forward and down
    const Vec2 screen{540, 960};
    const Ray middle = ScreenPointToRay(camera, screen, screen * 0.5f);
    EXPECT_NEAR(glm::length(middle.direction - Forward(camera.rotation)), 0, 1e-4f);
    // The point straight ahead lands in the middle; +x to its right, higher up above it.
    const Vec3 ahead = camera.position + Forward(camera.rotation) * 7.0f;
    // The result is empty for a point behind the camera, so it has to be checked before use; the
    // point 7 units ahead comes back with depth 7.
    const auto centre = WorldToScreenPoint(camera, screen, ahead);
    ASSERT_TRUE(centre);
    EXPECT_NEAR(centre->x, 270, 0.01f);
    EXPECT_NEAR(centre->y, 480, 0.01f);
    EXPECT_NEAR(centre->z, 7, 1e-4f);
    EXPECT_GT(WorldToScreenPoint(camera, screen, ahead + Vec3(1, 0, 0))->x, 270);
    EXPECT_GT(WorldToScreenPoint(camera, screen, ahead + Vec3(0, 1, 0))->y, 480);
    EXPECT_FALSE(WorldToScreenPoint(camera, screen, camera.position - Forward(camera.rotation)));
    // A ray through any point passes through what shows there.
    for (const Vec2 p : {Vec2(10, 20), Vec2(500, 900), Vec2(270, 100)}) {
        // Goes out 12 units along the ray and projects back. The distance is arbitrary, as every
        // point ahead on one ray shows at the same pixel.
        const Ray r = ScreenPointToRay(camera, screen, p);
        const auto back = WorldToScreenPoint(camera, screen, r.origin + r.direction * 12.0f);
        ASSERT_TRUE(back);
        EXPECT_NEAR(back->x, p.x, 0.05f);
        EXPECT_NEAR(back->y, p.y, 0.05f);
    }
}

TEST(CanvasScaling, TheReferenceLayoutScalesByABlendOfWidthAndHeight) {
    const CanvasScaler canvas;  // 1080 x 1920, matching half width, half height
    struct Case {
        Vec2 screen;
        float scale;
    };
    // The first three screens keep the reference shape, so both ratios agree and the blend can't
    // matter. The wide one has ratios 0.889 and 0.281, whose product is 0.25 and its root 0.5; a
    // plain average would give 0.585.
    for (const Case c : {Case{{1080, 1920}, 1}, Case{{540, 960}, 0.5f}, Case{{2160, 3840}, 2},
                         // Wider: the log-space blend of 960/1080 and 540/1920.
                         Case{{960, 540}, std::sqrt((960.0f / 1080) * (540.0f / 1920))}}) {
        EXPECT_NEAR(canvas.ScaleFor(c.screen), c.scale, 1e-5f);
    }
    CanvasScaler byHeight;
    // A match of 1 uses height alone: 960 / 1920 is 0.5 and the width of 500 has no say. Dividing
    // the screen by that scale gives back the reference height of 1920.
    byHeight.match = 1;
    EXPECT_NEAR(byHeight.ScaleFor({500, 960}), 0.5f, 1e-6f);
    EXPECT_NEAR(byHeight.CanvasSize({500, 960}).y, 1920, 1e-3f);
    EXPECT_EQ(canvas.ScaleFor({0, 0}), 1) << "no screen yet";
}

// Lays text out with the shared font atlas and no back end. A fatal failure in SetUp keeps the
// test body from running, so a font that didn't load is reported with its own error instead of as
// wrong line counts.
class TextLayoutTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!backend::FontAtlas::Shared().loaded())
            GTEST_FAIL() << backend::FontAtlas::Shared().error();
    }
    backend::TextLayout Lay(const std::string& text, Vec2 box, bool wrap = false,
                            TextAlign align = TextAlign::Left) {
        TextStyle style;
        style.text = text;
        style.fontSize = 48;
        style.wrap = wrap;
        style.align = align;
        return backend::LayoutText(backend::FontAtlas::Shared(), style, 1, box);
    }
    // Looks through all the quads because with wrapped text the last one need not reach furthest
    // right. Text without quads gives 0.
    static float Right(const backend::TextLayout& t) {
        float r = 0;
        for (const auto& q : t.quads) r = std::max(r, q.max.x);
        return r;
    }
};

TEST_F(TextLayoutTest, LinesBreakAtNewlinesAndWrapAtSpacesThatFit) {
    EXPECT_EQ(Lay("one\ntwo", {1000, 200}).lines, 2);
    EXPECT_EQ(Lay("wash the plate and the cup", {1000, 200}, true).lines, 1);
    // The same sentence that fits on one line at width 1000 has to break at 260, so the box width
    // alone makes the difference.
    const auto wrapped = Lay("wash the plate and the cup", {260, 400}, true);
    EXPECT_GE(wrapped.lines, 3);
    EXPECT_LE(Right(wrapped), 260 + 8) << "no line runs past the box (glyph padding aside)";
    EXPECT_EQ(Lay("unbreakablewordthatislong", {100, 200}, true).lines, 1)
        << "a long word stays whole";
    EXPECT_TRUE(Lay("   ", {100, 100}).quads.empty()) << "spaces draw nothing";
}

TEST_F(TextLayoutTest, AlignmentPlacesTheLineInItsBox) {
    // The first quad belongs to the first letter, so its left side is the line's left edge. The
    // margins of 12 here and 8 for the centre leave room for glyph padding and side bearings.
    const float leftEdge = Lay("Hi", {600, 100}).quads.front().min.x;
    const float rightEdge = Right(Lay("Hi", {600, 100}, false, TextAlign::Right));
    EXPECT_LT(leftEdge, 12);
    EXPECT_GT(rightEdge, 600 - 12);
    const auto centred = Lay("Hi", {600, 100}, false, TextAlign::Center);
    EXPECT_NEAR((centred.quads.front().min.x + Right(centred)) / 2, 300, 8);
}

TEST(Utf8, CodePointsDecodeAndBrokenBytesBecomeReplacements) {
    // One, two and three byte sequences in a row: C3 A9 joins the low bits 3 and 29 into E9, and
    // the decoder must step by each sequence's own length to find the next.
    EXPECT_EQ(backend::DecodeUtf8("A\xC3\xA9\xE2\x82\xAC"),
              (std::vector<uint32_t>{'A', 0xE9, 0x20AC}));
    EXPECT_EQ(backend::DecodeUtf8("\xF0\x9F\x98\x80"), (std::vector<uint32_t>{0x1F600}));
    EXPECT_EQ(backend::DecodeUtf8("\xC3"), (std::vector<uint32_t>{0xFFFD})) << "cut short";
    // The byte after C3 is no continuation byte, so only C3 is replaced, and the bracket is
    // decoded again as a character of its own instead of being swallowed.
    EXPECT_EQ(backend::DecodeUtf8("\xC3(x"), (std::vector<uint32_t>{0xFFFD, '(', 'x'}))
        << "bad continuation";
    EXPECT_EQ(backend::DecodeUtf8("\xFF"), (std::vector<uint32_t>{0xFFFD}));
}

}  // namespace
}  // namespace sudsy::backend_test
