// Rectangles on screen: anchors, pivots and sizes in reference units at different screen sizes.
#include <cmath>

#include "tests/ui/ui_fixture.h"

namespace sudsy::ui_test {
namespace {

void ExpectRect(const std::optional<ScreenRect>& got, Vec2 min, Vec2 max, const std::string& what) {
    ASSERT_TRUE(got.has_value()) << what;
    EXPECT_NEAR(got->min.x, min.x, 1e-3f) << what;
    EXPECT_NEAR(got->min.y, min.y, 1e-3f) << what;
    EXPECT_NEAR(got->max.x, max.x, 1e-3f) << what;
    EXPECT_NEAR(got->max.y, max.y, 1e-3f) << what;
}

struct Placement {
    const char* name;
    ElementShape shape;
    // Pixels at 1080 x 1920 (scale 1), 540 x 960 (scale 0.5) and a taller 1080 x 2340 (width
    // matched, so the canvas grows to 1080 x 2340 units).
    Vec2 min1, max1, minHalf, maxHalf, minTall, maxTall;
};

class Placements : public UiTest, public ::testing::WithParamInterface<Placement> {};

TEST_P(Placements, AnchoredPositionsAndSizesAreReferenceUnitsScaledToTheScreen) {
    const Placement& p = GetParam();
    Object& canvas = MakeCanvas();
    Object& e = MakeElement(p.name, canvas, p.shape);

    ExpectRect(ElementScreenRect(e), p.min1, p.max1, "1080 x 1920");
    in().SetScreenSize({540, 960});
    ExpectRect(ElementScreenRect(e), p.minHalf, p.maxHalf, "540 x 960");
    in().SetScreenSize({1080, 2340});
    ExpectRect(ElementScreenRect(e), p.minTall, p.maxTall, "1080 x 2340");
    // The anchored position is what the scene set, whatever the screen.
    EXPECT_EQ(e.GetComponent<RectTransform>()->anchoredPosition(), p.shape.anchoredPosition);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Ui, Placements,
    ::testing::Values(
        // name, {anchored position, size, anchor min, anchor max, pivot}, then the screen
        // rectangle's min and max at 1080 x 1920, at 540 x 960 and at 1080 x 2340.
        Placement{"Centred",       {{0, 0}, {200, 100}},
                  {440, 910},  {640, 1010},  {220, 455}, {320, 505},  {440, 1120}, {640, 1220}},
        Placement{"LabelSlidLeft", {{-290, 0}, {300, 100}},
                  {100, 910},  {400, 1010},  {50, 455},  {200, 505},  {100, 1120}, {400, 1220}},
        Placement{"BottomLeft",    {{10, 20}, {100, 50}, {0, 0}, {0, 0}, {0, 0}},
                  {10, 20},    {110, 70},    {5, 10},    {55, 35},    {10, 20},    {110, 70}},
        Placement{"TopRight",      {{-10, -20}, {100, 50}, {1, 1}, {1, 1}, {1, 1}},
                  {970, 1850}, {1070, 1900}, {485, 925}, {535, 950},  {970, 2270}, {1070, 2320}},
        Placement{"Stretched",     {{0, 0}, {-100, -100}, {0, 0}, {1, 1}},
                  {50, 50},    {1030, 1870}, {25, 25},   {515, 935},  {50, 50},    {1030, 2290}},
        Placement{"TopBar",        {{0, -50}, {-40, 100}, {0, 1}, {1, 1}},
                  {20, 1820},  {1060, 1920}, {10, 910},  {530, 960},  {20, 2240},  {1060, 2340}}),
    [](const ::testing::TestParamInfo<Placement>& p) { return std::string(p.param.name); });
// clang-format on

TEST_F(UiTest, MatchingTheHeightScalesByTheHeightAndWidensTheCanvas) {
    Object& canvas = MakeCanvas();
    Canvas& c = *canvas.GetComponent<Canvas>();
    c.matchWidthOrHeight = 1;
    in().SetScreenSize({1080, 2340});
    EXPECT_FLOAT_EQ(c.ScaleFactor(), 2340.0f / 1920.0f);
    EXPECT_NEAR(c.Size().x, 1080 / (2340.0f / 1920.0f), 1e-3f);
    EXPECT_NEAR(c.Size().y, 1920, 1e-3f);
    // Half way between (in log space): the geometric mean of the two ratios.
    c.matchWidthOrHeight = 0.5f;
    in().SetScreenSize({540, 1920});
    EXPECT_NEAR(c.ScaleFactor(), std::sqrt(0.5f * 1.0f), 1e-6f);
    c.scaleMode = CanvasScaleMode::ConstantPixelSize;
    EXPECT_EQ(c.ScaleFactor(), 1);
}

TEST_F(UiTest, ChildrenLayOutInTheirParentsRectangleThroughPivotsAndScale) {
    Object& canvas = MakeCanvas();
    // A panel at the top centre, pivot at its top, scaled by half.
    Object& panel =
        MakeElement("Panel", canvas, {{0, -100}, {600, 400}, {0.5f, 1}, {0.5f, 1}, {0.5f, 1}});
    panel.transform().SetLocalScale({0.5f, 0.5f, 1});
    // A stretched child with a margin of 50 and a corner child at the panel's bottom right.
    Object& fill = MakeElement("Fill", panel, {{0, 0}, {-100, -100}, {0, 0}, {1, 1}});
    Object& corner = MakeElement("Corner", panel, {{0, 0}, {40, 40}, {1, 0}, {1, 0}, {1, 0}});

    // The panel spans y 1420..1820 unscaled; scaled by half about its top pivot: 1620..1820.
    ExpectRect(ElementScreenRect(panel), {390, 1620}, {690, 1820}, "panel");
    ExpectRect(ElementScreenRect(fill), {415, 1645}, {665, 1795}, "stretched child");
    ExpectRect(ElementScreenRect(corner), {670, 1620}, {690, 1640}, "corner child");
    EXPECT_EQ(fill.GetComponent<RectTransform>()->size(), Vec2(500, 300));
}

TEST_F(UiTest, TheWorldPositionOfAnElementIsItsScreenPoint) {
    Object& canvas = MakeCanvas();
    Object& e = MakeElement("E", canvas, {{100, 200}, {50, 50}});
    LayoutUi(engine);
    EXPECT_EQ(Vec2(e.transform().position()), Vec2(640, 1160));
    in().SetScreenSize({540, 960});
    LayoutUi(engine);
    EXPECT_EQ(Vec2(e.transform().position()), Vec2(320, 580));
}

TEST_F(UiTest, ReparentingThatKeepsTheWorldPositionReadsTheAnchoredPositionBack) {
    // The coin flight: coins move under a destination, keep their place, then fly to (0, 0).
    Object& canvas = MakeCanvas();
    Object& coins = MakeElement("Coins", canvas, {{-300, -500}, {200, 200}});
    Object& coin = MakeElement("Coin", coins, {{30, 40}, {50, 50}});
    Object& dest =
        MakeElement("Destination", canvas, {{0, -100}, {100, 100}, {1, 1}, {1, 1}, {1, 1}});
    LayoutUi(engine);
    const Vec2 before = Centre(coin);

    coin.transform().SetParent(&dest.transform(), true);
    RectTransform& rt = *coin.GetComponent<RectTransform>();
    // Destination's centre is at (1030, 1770); the coin at (270, 500) is 760 left, 1270 down.
    EXPECT_NEAR(rt.anchoredPosition().x, before.x - 1030, 1e-3f);
    EXPECT_NEAR(rt.anchoredPosition().y, before.y - 1770, 1e-3f);
    LayoutUi(engine);
    EXPECT_NEAR(Centre(coin).x, before.x, 1e-3f);
    EXPECT_NEAR(Centre(coin).y, before.y, 1e-3f);

    rt.SetAnchoredPosition({0, 0});
    EXPECT_EQ(Centre(coin), Centre(dest));
    LayoutUi(engine);
    EXPECT_EQ(Centre(coin), Centre(dest));
}

TEST_F(UiTest, MovingTheTransformDirectlyMovesTheAnchoredPositionWithIt) {
    Object& canvas = MakeCanvas();
    Object& e = MakeElement("E", canvas, {{0, 0}, {100, 100}, {0, 0}, {0, 0}});
    LayoutUi(engine);
    e.transform().SetPosition({300, 400, 0});
    EXPECT_EQ(e.GetComponent<RectTransform>()->anchoredPosition(), Vec2(300, 400));
    LayoutUi(engine);
    EXPECT_EQ(Vec2(e.transform().position()), Vec2(300, 400));
    // A resize afterwards keeps the anchored position, not the pixels.
    in().SetScreenSize({540, 960});
    LayoutUi(engine);
    EXPECT_EQ(Vec2(e.transform().position()), Vec2(150, 200));
}

TEST_F(UiTest, ARotatedElementCoversItsTurnedRectangle) {
    Object& canvas = MakeCanvas();
    Object& bar = MakeElement("Bar", canvas, {{0, 0}, {400, 40}});
    bar.transform().SetLocalEulerAngles({0, 0, 90});
    const Vec2 c(540, 960);
    EXPECT_EQ(events().RaycastUi(c + Vec2(0, 150)), &bar);
    EXPECT_EQ(events().RaycastUi(c + Vec2(150, 0)), nullptr);
    ExpectRect(ElementScreenRect(bar), {520, 760}, {560, 1160}, "bounding box of the turned bar");
}

TEST_F(UiTest, UiElementCentreFindsActiveElementsOnCanvasesOnly) {
    Object& canvas = MakeCanvas();
    Object& hidden = MakeElement("Skip", canvas, {{-200, 0}, {100, 100}});
    hidden.SetActive(false);
    MakeElement("Skip", canvas, {{200, 0}, {100, 100}});
    engine.CreateObject("World");  // not on a canvas
    Object& panel = MakeElement("Panel", canvas, {{0, 300}, {400, 400}});
    MakeElement("Next", panel, {{0, -100}, {100, 50}});

    EXPECT_EQ(UiElementCenter(engine, "Skip"), std::optional<Vec2>(Vec2(740, 960)));
    EXPECT_EQ(UiElementCenter(engine, "Canvas/Panel/Next"), std::optional<Vec2>(Vec2(540, 1160)));
    EXPECT_EQ(UiElementCenter(engine, "World"), std::nullopt);
    EXPECT_EQ(UiElementCenter(engine, "Nowhere"), std::nullopt);
}

}  // namespace
}  // namespace sudsy::ui_test
