// Images: the fill amount, the triangles a fill leaves, the draw list and procedural sprites.
#include "tests/ui/ui_fixture.h"

namespace sudsy::ui_test {
namespace {

TEST(ImageFill, TheFillAmountIsClampedToZeroToOne) {
    Image image;
    const std::vector<std::pair<float, float>> cases = {
        {0.3f, 0.3f}, {-0.5f, 0}, {1.25f, 1}, {1, 1}, {0, 0}};
    for (const auto& [set, want] : cases) {
        image.SetFillAmount(set);
        EXPECT_EQ(image.fillAmount(), want) << "set " << set;
    }
    // Three steps of a third end full, and further steps leave it full.
    image.SetFillAmount(0);
    // In float, three of these steps round to exactly 1. The fourth would reach about 1.33 and is
    // clamped.
    for (int i = 0; i < 4; ++i) image.SetFillAmount(image.fillAmount() + 0.33333334f);
    EXPECT_EQ(image.fillAmount(), 1);
}

// Sums half the absolute cross product of two edges of each triangle, so the winding doesn't
// matter. Overlapping triangles count twice and would show up as too large an area. The test i + 2
// < size also keeps an empty list from underflowing, as size() - 2 would.
float Area(const std::vector<UiVertex>& tris) {
    float a = 0;
    for (size_t i = 0; i + 2 < tris.size(); i += 3) {
        const Vec2 u = tris[i + 1].position - tris[i].position;
        const Vec2 v = tris[i + 2].position - tris[i].position;
        a += std::abs(u.x * v.y - u.y * v.x) * 0.5f;
    }
    return a;
}

// Each triangle's centre is weighted by its area. A plain average of the vertices would lean
// towards wherever the shape is cut into more triangles. With no area at all it returns (0, 0)
// instead of dividing by zero.
Vec2 Centroid(const std::vector<UiVertex>& tris) {
    Vec2 sum{0};
    float total = 0;
    for (size_t i = 0; i + 2 < tris.size(); i += 3) {
        const Vec2 u = tris[i + 1].position - tris[i].position;
        const Vec2 v = tris[i + 2].position - tris[i].position;
        const float a = std::abs(u.x * v.y - u.y * v.x) * 0.5f;
        sum += (tris[i].position + tris[i + 1].position + tris[i + 2].position) / 3.0f * a;
        total += a;
    }
    return total > 0 ? sum / total : Vec2(0);
}

// The area alone can't tell a left fill from a right one, so the centroid shows which part is
// covered. What an origin means depends on the method: 0 is the left for Horizontal, the bottom
// for Vertical and Radial360, and the bottom-left corner for Radial90.
struct FillCase {
    const char* name;
    FillMethod method;
    int origin;
    bool clockwise;
    float amount;
    float area;     // the share of the rectangle covered
    Vec2 centroid;  // where the covered part's centre lies, in the unit square around (0, 0)
};

class Fills : public ::testing::TestWithParam<FillCase> {};

TEST_P(Fills, CoverTheirShareOfTheRectangleFromTheirOrigin) {
    const FillCase& c = GetParam();
    UiDrawItem item;
    // Minimum corner and size: a unit square around the origin, so an area is directly the share
    // covered.
    item.rect = {{-0.5f, -0.5f}, {1, 1}};
    item.imageType = ImageType::Filled;
    item.fillMethod = c.method;
    item.fillOrigin = c.origin;
    item.fillClockwise = c.clockwise;
    item.fillAmount = c.amount;
    const auto tris = ImageGeometry(item);
    EXPECT_NEAR(Area(tris), c.area, 1e-4f);
    // An empty fill has no centre to compare.
    if (c.area > 0) {
        const Vec2 at = Centroid(tris);
        EXPECT_NEAR(at.x, c.centroid.x, 1e-3f);
        EXPECT_NEAR(at.y, c.centroid.y, 1e-3f);
    }
    // The texture coordinates follow the position in the whole rectangle, so a partial fill cuts
    // the sprite off and doesn't squeeze it into the part that is left.
    for (const UiVertex& v : tris) {
        EXPECT_NEAR(v.uv.x, v.position.x + 0.5f, 1e-5f);
        EXPECT_NEAR(v.uv.y, v.position.y + 0.5f, 1e-5f);
    }
}

// A triangle's centroid is the mean of its corners, which is where the thirds come from. The
// eighth has corners (0, 0), (0, -0.5) and (-0.5, -0.5), so its centre is (-1/6, -1/3).
const float k3 = 1.0f / 3.0f;
// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Ui, Fills,
    ::testing::Values(
        FillCase{"HorizontalFromLeft",  FillMethod::Horizontal, 0, true, 0.3f, 0.3f, {-0.35f, 0}},
        FillCase{"HorizontalFromRight", FillMethod::Horizontal, 1, true, 0.3f, 0.3f, {0.35f, 0}},
        FillCase{"VerticalFromBottom",  FillMethod::Vertical,   0, true, 0.5f, 0.5f, {0, -0.25f}},
        FillCase{"Empty",               FillMethod::Vertical,   0, true, 0,    0,    {0, 0}},
        FillCase{"Full",                FillMethod::Radial360,  0, true, 1,    1,    {0, 0}},
        // From the bottom, clockwise: a quarter is the bottom-left quadrant.
        FillCase{"RadialQuarter",       FillMethod::Radial360,  0, true, 0.25f, 0.25f, {-0.25f, -0.25f}},
        FillCase{"RadialQuarterCounterClockwise",
                                        FillMethod::Radial360,  0, false, 0.25f, 0.25f, {0.25f, -0.25f}},
        // An eighth reaches the bottom-left corner exactly: a triangle.
        FillCase{"RadialEighth",        FillMethod::Radial360,  0, true, 0.125f, 0.125f,
                 {-k3 / 2, -0.5f + k3 / 2}},
        FillCase{"RadialHalfFromTop",   FillMethod::Radial360,  2, true, 0.5f, 0.5f, {0.25f, 0}},
        // Everything but the bottom-right quadrant.
        FillCase{"RadialThreeQuarters", FillMethod::Radial360,  0, true, 0.75f, 0.75f,
                 {-1.0f / 12, 1.0f / 12}},
        FillCase{"Radial180Half",       FillMethod::Radial180,  0, true, 0.5f, 0.5f, {-0.25f, 0}},
        // Clockwise from the bottom-left corner: from straight up to the diagonal.
        FillCase{"Radial90Half",        FillMethod::Radial90,   0, true, 0.5f, 0.5f, {-k3 / 2, k3 / 2}}),
    [](const ::testing::TestParamInfo<FillCase>& p) { return std::string(p.param.name); });
// clang-format on

TEST(ImageFill, PreservingTheAspectFitsTheSpriteInsideTheRectangle) {
    UiDrawItem item;
    item.rect = {{0, 0}, {100, 100}};
    auto wide = std::make_shared<Sprite>();
    // Twice as wide as it is high, so in the 100 x 100 rectangle it shrinks to 100 x 50: an area
    // of 5000, centred at y 50. Without the aspect kept it stretches over all 10000.
    wide->size = {200, 100};
    item.sprite = wide;
    item.preserveAspect = true;
    const auto tris = ImageGeometry(item);
    EXPECT_NEAR(Area(tris), 5000, 1e-2f);
    EXPECT_NEAR(Centroid(tris).y, 50, 1e-3f);
    item.preserveAspect = false;
    EXPECT_NEAR(Area(ImageGeometry(item)), 10000, 1e-2f);
}

TEST_F(UiTest, TheDrawListRunsBackToFrontWithTintsAndScreenSizes) {
    Object& canvas = MakeCanvas();
    Object& panel = MakeElement("Panel", canvas, {{0, 0}, {600, 600}});
    // Neither the inactive element nor the fully transparent one may appear in the list.
    Object& gone = MakeElement("Gone", panel);
    gone.SetActive(false);
    Object& clear = MakeElement("Clear", panel);
    clear.GetComponent<Image>()->color.a = 0;
    Probe& probe = MakeProbe();
    Button& next = MakeButton("Next", panel, probe);
    Object& label = engine.CreateObject("Label", &next.transform());
    label.AddComponent<RectTransform>();
    Text& text = label.AddComponent<Text>();
    text.text = "Next";
    text.fontSize = 60;
    Object& top = MakeCanvas("Top", 1);
    MakeElement("Banner", top, {{0, 800}});

    in().SetScreenSize({540, 960});
    // The list is a snapshot, so it is collected anew on each call, and again below after every
    // change of state.
    auto names = [&] {
        std::vector<std::string> n;
        for (const auto& item : CollectUiDrawList(engine)) n.push_back(item.object->name);
        return n;
    };
    EXPECT_EQ(names(), (std::vector<std::string>{"Panel", "Next", "Label", "Banner"}));

    auto items = CollectUiDrawList(engine);
    // The indices follow the names checked above: 1 is the button's image and 2 its label.
    EXPECT_EQ(items[2].kind, UiDrawItem::Kind::Text);
    EXPECT_EQ(items[2].fontPixels, 30) << "60 canvas units at half scale";
    EXPECT_EQ(items[1].color, Color{}) << "an idle button is not tinted";

    Press(Centre(next.object()));
    ASSERT_TRUE(next.isPressed());
    items = CollectUiDrawList(engine);
    EXPECT_NEAR(items[1].color.r, next.pressedColor.r, 1e-6f) << "the held button looks pressed";
    Release(Centre(next.object()));
    // The button has been released first, so the tint now comes from the disabled state and not
    // from the press.
    next.interactable = false;
    items = CollectUiDrawList(engine);
    EXPECT_EQ(items[1].color.a, next.disabledColor.a);
}

// ---------------------------------------------------------------------------------------------
// Sprites

std::array<std::uint8_t, 4> Pixel(const SpritePixels& px, int x, int y) {
    // Four bytes per pixel, row after row from the top. In a 64-wide sprite (32, 32) starts at (32
    // * 64 + 32) * 4 = 8320. The coordinates aren't checked, so they must lie inside the sprite.
    const size_t at =
        (static_cast<size_t>(y) * static_cast<size_t>(px.width) + static_cast<size_t>(x)) * 4;
    return {px.rgba[at], px.rgba[at + 1], px.rgba[at + 2], px.rgba[at + 3]};
}

TEST(Sprites, ShapesCoverTheirMiddleAndLeaveTheirCornersClear) {
    for (const char* shape : {"roundedRect", "circle", "star", "coin", "diamond"}) {
        auto s = MakeSprite({{"shape", shape}, {"color", "#ff0000"}, {"size", {64, 64}}});
        const SpritePixels& px = s->pixels();
        ASSERT_EQ(px.width, 64);
        ASSERT_EQ(px.rgba.size(), 64u * 64u * 4u);
        // Index 3 is the alpha byte: opaque in the middle, clear in two opposite corners.
        EXPECT_EQ(Pixel(px, 32, 32)[3], 255) << shape;
        EXPECT_EQ(Pixel(px, 0, 0)[3], 0) << shape;
        EXPECT_EQ(Pixel(px, 63, 63)[3], 0) << shape;
    }
    auto icon = MakeSprite({{"shape", "icon"}, {"icon", "plus"}, {"size", {64, 64}}});
    EXPECT_EQ(icon->pixels().rgba[(32 * 64 + 32) * 4 + 3], 255);
}

TEST(Sprites, AGradientRunsFromItsColourAtTheBottomToItsSecondAtTheTop) {
    auto s = MakeSprite({{"shape", "gradient"},
                         {"color", "#000000"},
                         {"secondColor", "#ffffff"},
                         {"size", {4, 100}}});
    const SpritePixels& px = s->pixels();
    // One row of a hundred is worth about 2.55 levels, so the end rows may miss pure black and
    // white by that much.
    EXPECT_LT(Pixel(px, 0, 99)[0], 3) << "bottom row";
    EXPECT_GT(Pixel(px, 0, 0)[0], 252) << "top row (rows run from the top)";
}

TEST(Sprites, ACoinHasARimInItsSecondColour) {
    auto s = MakeSprite({{"shape", "coin"},
                         {"color", "#ffd23f"},
                         {"secondColor", "#000000"},
                         {"size", {100, 100}}});
    const SpritePixels& px = s->pixels();
    // Four pixels below the top edge in the middle column. Red alone tells the two colours apart:
    // 0 in the rim, 255 in the face.
    EXPECT_EQ(Pixel(px, 50, 4)[0], 0) << "rim";
    EXPECT_EQ(Pixel(px, 50, 50)[0], 0xff) << "face";
}

TEST(Sprites, BadDescriptionsNameWhatIsWrong) {
    using nlohmann::json;
    // Each description has one mistake, paired with a part of the message that must name the key
    // or the value at fault.
    const std::vector<std::pair<json, std::string>> cases = {
        {{{"shape", "hexagon"}}, "unknown shape \"hexagon\""},
        {{{"shape", 3}}, "\"shape\": expected one of"},
        {{{"shape", "icon"}, {"icon", "rocket"}}, "unknown icon \"rocket\" (icons: arrow"},
        {{{"size", {0, 10}}}, "\"size\": each side must be from 1 to 2048"},
        {{{"size", {10}}}, "\"size\": expected an array of 2 numbers"},
        {{{"color", "red"}}, "\"color\": expected a colour"},
        {{{"cornerRadius", 0.9}}, "\"cornerRadius\""},
        {{{"points", 2}}, "\"points\": expected 3 to 32"},
        {{{"colour", "#fff"}}, "unknown key \"colour\""},
    };
    for (const auto& [def, want] : cases) {
        try {
            MakeSprite(def);
            // Records a failure without stopping, so the remaining cases still run.
            ADD_FAILURE() << def.dump() << " was accepted";
        } catch (const FieldError& e) {
            // Only the fragment has to occur, so the rest of the wording may change freely.
            EXPECT_NE(std::string(e.what()).find(want), std::string::npos)
                << def.dump() << ": " << e.what();
        }
    }
}

}  // namespace
}  // namespace sudsy::ui_test
