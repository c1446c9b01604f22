// The canvas drawn offscreen: fills, scaling with the frame, text, icons and button looks.
#include "backend_fixtures.h"

namespace sudsy::backend_test {
namespace {

// Draws hand-made canvas items on a black frame and measures the lit pixels, to check fills,
// scaling, text alignment, sprite shapes and button states. Bar makes a white item, Canvas wraps
// items in a draw list, and the fixture's Draw turns that into an image in which Lit pixels are
// boxed or sampled. Positions and sizes are given in canvas units and pixels are read from the
// frame, so expected values go through the scale for the current frame size. Both count y upwards.
class UiRender : public OffscreenTest {
protected:
    // A dark frame with nothing but the canvas.
    DrawList Canvas(std::vector<UiDraw> ui) {
        DrawList list;
        // Both background colours are black, so a lit pixel can come from the canvas alone.
        list.background = {{0, 0, 0, 1}, {0, 0, 0, 1}};
        list.ui = std::move(ui);
        return list;
    }
    // The canvas's middle, in canvas units, for this frame.
    Vec2 Middle() const { return CanvasScaler{}.CanvasSize(backend->size()) * 0.5f; }
};

// White sums to 765, so an edge pixel a little over a quarter covered already counts as lit. The
// pixel tolerances in the tests leave room for this.
bool Lit(Rgb p) {
    return p.r + p.g + p.b > 200;
}

// Center and size are in canvas units. For straight fills, origin 0 starts at the left or bottom
// and 1 at the right or top.
UiDraw Bar(Vec2 center, Vec2 size, FillMethod method, float amount, int origin = 0) {
    UiDraw d;
    d.center = center;
    d.size = size;
    d.color = {1, 1, 1, 1};
    d.fill.method = method;
    d.fill.amount = amount;
    d.fill.origin = origin;
    return d;
}

TEST_F(UiRender, TheFillAmountSetsHowMuchOfTheBarIsDrawn) {
    const float scale = CanvasScaler{}.ScaleFor(backend->size());
    const Vec2 barSize{800, 60};
    struct Case {
        FillMethod method;
        float amount;
        int origin;
    };
    const Case cases[] = {{FillMethod::Horizontal, 0.25f, 0}, {FillMethod::Horizontal, 0.5f, 0},
                          {FillMethod::Horizontal, 1, 0},     {FillMethod::Horizontal, 0.3f, 1},
                          {FillMethod::Vertical, 0.5f, 0},    {FillMethod::Vertical, 0.5f, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "method " << static_cast<int>(c.method) << " amount "
                                          << c.amount << " origin " << c.origin);
        // Vertical cases turn the bar on its side, so the fill still runs along the 800-unit
        // length.
        const Vec2 size = c.method == FillMethod::Vertical ? Vec2(barSize.y, barSize.x) : barSize;
        const PixelBox drawn =
            BoxWhere(Draw(Canvas({Bar(Middle(), size, c.method, c.amount, c.origin)})), Lit);
        ASSERT_FALSE(drawn.empty());
        const int axis = c.method == FillMethod::Vertical ? 1 : 0;
        const float full = size[axis] * scale;
        const float start = Middle()[axis] * scale - full / 2;
        const float drawnSize = axis == 0 ? drawn.width() : drawn.height();
        const float drawnStart = axis == 0 ? drawn.minX : drawn.minY;
        EXPECT_NEAR(drawnSize, full * c.amount, 2.5);
        // A fill from the far end keeps that end fixed and moves its start. At a scale of 0.5 the
        // bar is 400 pixels long, so 0.3 from origin 1 draws 120 pixels beginning 280 after the
        // bar's start.
        EXPECT_NEAR(drawnStart, c.origin == 0 ? start : start + full * (1 - c.amount), 2.5);
    }
    // An amount of zero stands apart from the loop because it leaves no box to measure.
    EXPECT_TRUE(
        BoxWhere(Draw(Canvas({Bar(Middle(), barSize, FillMethod::Horizontal, 0)})), Lit).empty());
}

TEST_F(UiRender, ARadialFillSweepsFromItsOriginInItsDirection) {
    UiDraw dial = Bar(Middle(), {400, 400}, FillMethod::Radial, 0.25f, 2);  // from the top
    dial.sprite.shape = SpriteShape::Circle;
    // Half the dial's radius of 200 units. An offset of 0.5 on both axes then lands about 71 units
    // from the centre, well inside the circle and in the middle of a quarter.
    const float r = 100 * CanvasScaler{}.ScaleFor(backend->size());
    const Vec2 c = Middle() * CanvasScaler{}.ScaleFor(backend->size());
    const auto litAt = [&](const Image& img, Vec2 offset) {
        return Lit(PixelAt(img, static_cast<int>(c.x + offset.x * r),
                           static_cast<int>(c.y + offset.y * r)));
    };
    const Image clockwise = Draw(Canvas({dial}));
    EXPECT_TRUE(litAt(clockwise, {0.5f, 0.5f})) << "top right quarter";
    EXPECT_FALSE(litAt(clockwise, {-0.5f, 0.5f}));
    // A sweep in the right direction but longer than a quarter turn would light this next quarter.
    EXPECT_FALSE(litAt(clockwise, {0.5f, -0.5f}));
    dial.fill.clockwise = false;
    const Image counter = Draw(Canvas({dial}));
    EXPECT_TRUE(litAt(counter, {-0.5f, 0.5f})) << "top left quarter";
    EXPECT_FALSE(litAt(counter, {0.5f, 0.5f}));
}

TEST_F(UiRender, ResizingTheFrameKeepsTheCanvasScaledFromItsReference) {
    // A square of 200 units in the middle of the canvas, drawn at three frame sizes.
    const Vec2 sizes[] = {{540, 960}, {1080, 1920}, {960, 540}};
    for (const Vec2 size : sizes) {
        SCOPED_TRACE(::testing::Message() << size.x << " x " << size.y);
        backend->Resize(static_cast<int>(size.x), static_cast<int>(size.y));
        ScopedInput input;
        // Pumping events after the resize is what carries the new size to this fresh input.
        backend->PumpEvents(input.input());
        EXPECT_EQ(input.input().screenSize(), size) << "the input's screen follows the frame";
        UiDraw square = Bar(Middle(), {200, 200}, FillMethod::None, 1);
        const Image frame = Draw(Canvas({square}));
        EXPECT_EQ(frame.width, static_cast<int>(size.x));
        const PixelBox box = BoxWhere(frame, Lit);
        // One scale serves both axes, so the square must stay square even in the landscape frame.
        const float expected = 200 * CanvasScaler{}.ScaleFor(size);
        EXPECT_NEAR(box.width(), expected, 2);
        EXPECT_NEAR(box.height(), expected, 2);
        EXPECT_NEAR(box.center().x, size.x / 2, 1.5);
        EXPECT_NEAR(box.center().y, size.y / 2, 1.5);
    }
}

TEST_F(UiRender, TextDrawsInsideItsBoxAtItsAlignment) {
    UiDraw text;
    text.kind = UiDraw::Kind::Text;
    text.center = Middle();
    text.size = {900, 200};
    // Capitals only, with no descenders, so the ink's height is the capital height.
    text.text.text = "NEXT";
    text.text.fontSize = 120;
    const float scale = CanvasScaler{}.ScaleFor(backend->size());
    const float left = (text.center.x - 450) * scale, right = (text.center.x + 450) * scale;
    for (const TextAlign align : {TextAlign::Left, TextAlign::Center, TextAlign::Right}) {
        SCOPED_TRACE(static_cast<int>(align));
        text.text.align = align;
        const PixelBox ink = BoxWhere(Draw(Canvas({text})), Lit);
        ASSERT_FALSE(ink.empty());
        EXPECT_NEAR(ink.height(), 120 * scale * 0.73f, 4) << "capitals are about 0.73 of the size";
        EXPECT_NEAR(ink.center().y, text.center.y * scale, 3) << "capitals sit in the middle";
        // Each alignment pins a different part of the ink: its left edge, its centre or its right
        // edge. The edges get a wider tolerance than the centre, as glyphs carry some blank space
        // at their sides.
        if (align == TextAlign::Left) {
            EXPECT_NEAR(ink.minX, left, 6);
        } else if (align == TextAlign::Center) {
            EXPECT_NEAR(ink.center().x, text.center.x * scale, 3);
        } else {
            EXPECT_NEAR(ink.maxX, right, 6);
        }
    }
}

TEST_F(UiRender, SpritesAndIconsFillTheirRectWithTheirShape) {
    const float scale = CanvasScaler{}.ScaleFor(backend->size());
    for (const SpriteShape shape :
         {SpriteShape::RoundedRect, SpriteShape::Circle, SpriteShape::Star, SpriteShape::Coin,
          SpriteShape::Diamond, SpriteShape::Icon}) {
        SCOPED_TRACE(static_cast<int>(shape));
        UiDraw d = Bar(Middle(), {300, 300}, FillMethod::None, 1);
        d.sprite.shape = shape;
        d.sprite.cornerRadius = 60;
        d.sprite.icon = UiIcon::Plus;
        const Image frame = Draw(Canvas({d}));
        const PixelBox box = BoxWhere(frame, Lit);
        ASSERT_FALSE(box.empty());
        EXPECT_LE(box.width(), 300 * scale + 3);
        // Shapes need not reach the sides of their rect, so the lower bound is just half its
        // width.
        EXPECT_GT(box.width(), 300 * scale * 0.5f);
        // Round and pointed shapes leave the rect's corner empty.
        const Vec2 corner = (Middle() - Vec2(140, 140)) * scale;
        if (shape != SpriteShape::Icon) {
            EXPECT_FALSE(
                Lit(PixelAt(frame, static_cast<int>(corner.x), static_cast<int>(corner.y))));
        }
    }
}

TEST_F(UiRender, PressedButtonsDarkenAndDisabledOnesGreyOut) {
    UiDraw button = Bar(Middle(), {400, 160}, FillMethod::None, 1);
    button.sprite.shape = SpriteShape::RoundedRect;
    button.sprite.cornerRadius = 40;
    button.color = {1.0f, 0.55f, 0.1f, 1};
    // Changes the captured button and redraws it for each state, so the three samples differ in
    // nothing but the state. The middle is clear of the rounded corners.
    const auto middleOf = [&](UiState state) {
        button.state = state;
        const Vec2 c = Middle() * CanvasScaler{}.ScaleFor(backend->size());
        return PixelAt(Draw(Canvas({button})), static_cast<int>(c.x), static_cast<int>(c.y));
    };
    const Rgb normal = middleOf(UiState::Normal), pressed = middleOf(UiState::Pressed),
              disabled = middleOf(UiState::Disabled);
    EXPECT_LT(pressed.r + pressed.g + pressed.b, normal.r + normal.g + normal.b - 40);
    // The gap between the strongest and weakest channel is zero for a pure grey. The button's
    // orange, about 255, 140, 26, has a gap near 229, so the disabled look must come in under
    // about 76.
    const auto spread = [](Rgb p) { return std::max({p.r, p.g, p.b}) - std::min({p.r, p.g, p.b}); };
    EXPECT_LT(spread(disabled), spread(normal) / 3);
}

}  // namespace
}  // namespace sudsy::backend_test
