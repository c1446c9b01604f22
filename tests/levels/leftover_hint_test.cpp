// The leftover-dirt hint on a tiny scene: a camera looking down on a square whose layer holds a
// known patch of dirt, and a counter on it.
#include <gtest/gtest.h>

#include <functional>

#include "levels/frame/frame.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/input/input.h"
#include "platform/paint/components/paint_components.h"
#include "platform/physics/physics.h"
#include "platform/render/render.h"
#include "platform/ui/ui.h"
#include "tests/paint/paint_fixtures.h"

namespace sudsy {
namespace {

// The step is the same in every test, so waits are whole numbers of frames: 0.2 s is 6 frames and
// 0.4 s is 12.
constexpr float kDt = 1.0f / 30;
constexpr Vec2 kScreen{540, 960};
// The dirt: a disc around this point of the square (UV = world x, z).
constexpr Vec2 kPatch{0.3f, 0.7f};
// In UV, which is also world units here: 0.1 of a 64 texel side is a radius of 6.4 texels.
constexpr float kPatchRadius = 0.1f;
// A texel of the 64 x 64 layer seen from 2 units away: the ring sits on a texel of the patch.
constexpr float kTexelPixels = 8;

// The fixture builds the whole scene in its constructor, so a test body starts with a woken layer,
// a counter and the hint switched on, but with no frame run yet. Tests then change the scene and
// let time pass through Seconds.
class LeftoverHintTest : public ::testing::Test {
protected:
    LeftoverHintTest() {
        SetLogToStderr(false);
        input.input().SetScreenSize(kScreen);
        Object& eye = engine.CreateObject("Main Camera");
        eye.tag = "MainCamera";
        eye.transform().SetPosition({0.5f, 2, 0.5f});
        eye.transform().SetEulerAngles({90, 0, 0});  // straight down, +z up the screen
        camera = &eye.AddComponent<Camera>();

        Object& square = engine.CreateObject("Floor");
        square.SetActive(false);  // the layer is built from its fields as it wakes
        square.AddComponent<MeshFilter>().SetMesh(
            std::make_shared<MeshAsset>("floor", paint_test::FlatSquare(1, 4)));
        square.AddComponent<MeshRenderer>();
        // The box spans 0 to 1 in x and z, the same ground as the square, and is only 0.02 thick.
        auto& box = square.AddComponent<BoxCollider>();
        box.center = {0.5f, 0, 0.5f};
        box.size = {1, 0.02f, 1};
        layer = &square.AddComponent<PaintableLayer>();
        layer->width = layer->height = 64;
        layer->color = {0.4f, 0.3f, 0.2f, 1};
        layer->mask.shape = MaskShape::UvEllipse;
        layer->mask.center = kPatch;
        layer->mask.halfSize = Vec2(kPatchRadius);
        square.AddComponent<CoverageCounterComponent>();
        square.SetActive(true);
        frame::EnableLeftoverHint(engine);
    }
    ~LeftoverHintTest() override { SetLogToStderr(true); }

    // Rounds to the nearest frame: without the added half, a quotient such as 5.9999 would be cut
    // to 5 frames.
    void Seconds(float s) {
        for (int i = 0; i < static_cast<int>(s / kDt + 0.5f); ++i) engine.Frame(kDt);
    }
    // RingShown takes "found" for "shown", so the tests rely on Find giving null whenever the ring
    // is not showing.
    Object* Ring() { return engine.Find("LeftoverHint/Ring"); }
    bool RingShown() { return Ring() != nullptr; }
    // The ring's centre and radius on screen.
    std::pair<Vec2, float> RingOnScreen() {
        // Lays the UI out first, so that the rectangle belongs to the current frame. Both the ring
        // and its rectangle are dereferenced unchecked: assert RingShown before calling this.
        LayoutUi(engine);
        const ScreenRect r = *ElementScreenRect(*Ring());
        return {(r.min + r.max) * 0.5f, (r.max.x - r.min.x) * 0.5f};
    }
    Vec2 OnScreen(Vec2 squarePoint) const {
        return Vec2(camera->WorldToScreenPoint({squarePoint.x, 0, squarePoint.y}));
    }
    // A box in the way between the eye and a point of the square.
    void Occluder(Vec2 over) {
        // The shelf hangs at height 1, halfway between the eye at 2 and the square at 0. The line
        // to the patch (0.3, 0.7) crosses that height at (0.4, 0.6), inside the box's 0.15 to 0.45
        // by 0.55 to 0.85. It has a collider and no renderer, so only physics can tell that it is
        // in the way.
        Object& o = engine.CreateObject("Shelf");
        o.transform().SetPosition({over.x, 1, over.y});
        o.AddComponent<BoxCollider>().size = {0.3f, 0.05f, 0.3f};
    }

    // Declared before the engine, so it is built first and destroyed after it.
    ScopedInput input;
    Engine engine;
    LogCapture log;
    Camera* camera = nullptr;
    PaintableLayer* layer = nullptr;
};

TEST_F(LeftoverHintTest, ARingComesOverTheOnlyPatchAfterFourSecondsWithoutProgress) {
    Seconds(frame::kHintIdleSeconds - 0.2f);
    EXPECT_FALSE(RingShown());
    Seconds(0.4f);
    ASSERT_TRUE(RingShown());
    const auto [center, radius] = RingOnScreen();
    EXPECT_LE(glm::length(center - OnScreen(kPatch)), kTexelPixels);
    // The patch's radius in pixels, from projecting its centre and a point on its rim.
    const float patchPixels =
        glm::length(OnScreen(kPatch + Vec2(kPatchRadius, 0)) - OnScreen(kPatch));
    EXPECT_GT(radius, patchPixels) << "the ring goes round the patch";
    EXPECT_LT(radius, 2 * patchPixels);
}

TEST_F(LeftoverHintTest, GoesAsSoonAsTheCounterMovesAndComesBackAfterAnotherStall) {
    Seconds(frame::kHintIdleSeconds + 0.2f);
    ASSERT_TRUE(RingShown());
    Object& sponge = engine.CreateObject("Sponge");
    // The brush sits on the patch's rim and reaches 0.06 from there, so it wipes a bite out of the
    // disc: the count moves, but most of the dirt stays to be hinted at.
    sponge.transform().SetPosition({kPatch.x + kPatchRadius, 0, kPatch.y});
    auto& brush = sponge.AddComponent<SphereBrush>();
    brush.radius = 0.06f;
    brush.hardness = 1;
    Seconds(2 * kDt);
    sponge.SetActive(false);
    EXPECT_FALSE(RingShown());
    // The stall restarts during the two brushed frames, at most 0.07 s before this wait. The first
    // check therefore falls at least 0.23 s short of the limit, and the second at least 0.1 s past
    // it.
    Seconds(frame::kHintIdleSeconds - 0.3f);
    EXPECT_FALSE(RingShown());
    Seconds(0.4f);
    EXPECT_TRUE(RingShown());
}

TEST_F(LeftoverHintTest, TakesTheLargestPatchInSight) {
    Brush coat;
    coat.mode = BrushMode::LayOn;
    // A radius of 0.15 against 0.1 gives 2.25 times the area. The centres are about 0.57 apart, so
    // the two discs stay separate patches.
    coat.radius = 0.15f;
    coat.hardness = 1;
    const Vec2 larger{0.7f, 0.3f};
    layer->layer()->Stamp(layer->object().transform().localToWorld(), coat, {larger.x, 0, larger.y},
                          1);
    Seconds(frame::kHintIdleSeconds + 0.2f);
    ASSERT_TRUE(RingShown());
    EXPECT_LE(glm::length(RingOnScreen().first - OnScreen(larger)), kTexelPixels);

    Occluder(larger);
    // Two frames are far less than a new stall: the ring must move to the other patch without
    // waiting again.
    Seconds(2 * kDt);
    ASSERT_TRUE(RingShown());
    EXPECT_LE(glm::length(RingOnScreen().first - OnScreen(kPatch)), kTexelPixels);
}

TEST_F(LeftoverHintTest, StoppedTimeDoesNotCountTowardsTheStall) {
    engine.time.timeScale = 0;  // the settings panel, the gallery or a lost focus
    // Frames still run here, only scaled time stands. Were these 3 s counted, the next wait would
    // end 2.7 s past the limit and its check would fail.
    Seconds(3);
    EXPECT_FALSE(RingShown());
    engine.time.timeScale = 1;
    Seconds(frame::kHintIdleSeconds - 0.3f);
    EXPECT_FALSE(RingShown());
    Seconds(0.4f);
    EXPECT_TRUE(RingShown());
    engine.time.timeScale = 0;
    Seconds(kDt);
    EXPECT_FALSE(RingShown()) << "nor shows while the game stands still";
}

TEST_F(LeftoverHintTest, LeavesWhatAFinishedPhaseAcceptedUntilTheLayerIsWorkedAnotherWay) {
    Seconds(0.2f);  // the counter has counted once
    Object& sponge = engine.CreateObject("Sponge");
    sponge.transform().SetPosition({kPatch.x + kPatchRadius, 0, kPatch.y});
    auto& brush = sponge.AddComponent<SphereBrush>();
    brush.radius = 0.06f;
    brush.hardness = 1;
    Seconds(2 * kDt);
    sponge.SetActive(false);
    // The level's test passes on what is left, and its bar steps on.
    auto& bar = engine.CreateObject("Fill").AddComponent<Image>();
    bar.SetFillAmount(0);
    frame::TaskStep(bar, 0.5f);
    Seconds(2 * frame::kHintIdleSeconds);
    // An ending level shows no ring either, so this makes sure that the finished phase is the
    // reason.
    ASSERT_FALSE(frame::LevelEnding());
    EXPECT_FALSE(RingShown()) << "the rest of a finished phase is not pointed at";

    // The next phase lays a coat on the same layer: what it has still to cover is the hint's.
    brush.mode = BrushMode::LayOn;
    // Well clear of the old patch, about 0.7 away, so the coat lands on clean ground and the count
    // rises.
    sponge.transform().SetPosition({0.8f, 0, 0.2f});
    sponge.SetActive(true);
    Seconds(2 * kDt);
    sponge.SetActive(false);
    Seconds(frame::kHintIdleSeconds + 0.2f);
    EXPECT_TRUE(RingShown());
}

// Needed ahead of its definition: the case holds a function taking the fixture, and the fixture
// takes the case as its parameter type.
class LeftoverHintWithout;

struct NoRingCase {
    const char* name;
    std::function<void(LeftoverHintWithout&)> setup;
};

// The setups are public because the lambdas in the case table call them from outside the class;
// the base's own helpers are protected.
class LeftoverHintWithout : public LeftoverHintTest,
                            public ::testing::WithParamInterface<NoRingCase> {
public:
    // The eye slides 2 units along z and still looks straight down, which leaves the patch 1.8
    // units off its axis at a depth of 2.
    void TurnAway() { camera->object().transform().SetPosition({0.5f, 2, 2.5f}); }
    void Hide() { Occluder(kPatch); }
    // Only the renderer goes off; the object stays active and the layer keeps its dirt.
    void HideLayer() { layer->object().GetComponent<Renderer>()->SetEnabled(false); }
    void Cover() {
        Object& canvas = engine.CreateObject("Hud");
        // With the reference resolution equal to the screen, one canvas unit is one pixel, so a
        // screen point can serve as an anchored position.
        canvas.AddComponent<Canvas>().referenceResolution = kScreen;
        Object& b = engine.CreateObject("Gear", &canvas.transform());
        auto& rect = b.AddComponent<RectTransform>();
        // Anchors and pivot at zero make the position that of the button's lower left corner; 40
        // back from the patch with a size of 80 centres it there.
        rect.anchorMin = rect.anchorMax = rect.pivot = Vec2(0);
        rect.SetAnchoredPosition(OnScreen(kPatch) - Vec2(40));
        rect.sizeDelta = Vec2(80);
        b.AddComponent<Image>();
        b.AddComponent<Button>();
    }
};

TEST_P(LeftoverHintWithout, ARingNeverShows) {
    GetParam().setup(*this);
    // Twice the wait after which the untouched scene shows its ring, so a missing ring comes from
    // the setup and not from too little time.
    Seconds(2 * frame::kHintIdleSeconds);
    EXPECT_FALSE(RingShown());
}

std::string CaseName(const ::testing::TestParamInfo<NoRingCase>& info) {
    std::string n = info.param.name;
    // Test names may hold only letters, digits and underscores: "the layer hidden" becomes
    // "the_layer_hidden".
    for (char& c : n) c = c == ' ' ? '_' : c;
    return n;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LeftoverHintWithout,
    ::testing::Values(
        NoRingCase{"the leftover out of view",
                   [](LeftoverHintWithout& scene) { scene.TurnAway(); }},
        NoRingCase{"the leftover behind another object",
                   [](LeftoverHintWithout& scene) { scene.Hide(); }},
        NoRingCase{"the leftover under a button",
                   [](LeftoverHintWithout& scene) { scene.Cover(); }},
        NoRingCase{"the layer hidden", [](LeftoverHintWithout& scene) { scene.HideLayer(); }},
        NoRingCase{"the level ending", [](LeftoverHintWithout&) { frame::MarkLevelEnding(); }}),
    CaseName);

}  // namespace
}  // namespace sudsy
