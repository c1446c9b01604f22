// The render test scene drawn offscreen: a real picture, strokes that show where they were
// made, and layer uploads limited to what changed.
#include <set>

#include "backend_fixtures.h"

namespace sudsy::backend_test {
namespace {

constexpr long kDirtTexels = 512 * 512;
constexpr long kFoamTexels = 256 * 256;

class SceneRender : public OffscreenTest {
protected:
    void SetUp() override {
        width = 540;
        height = 960;
        OffscreenTest::SetUp();
        if (!backend) return;
        scene = &engine.CreateObject("Render Test").AddComponent<RenderTestScene>();
        input.input().SetScreenSize(backend->size());
        input.input().BeginFramesOf(engine);
        engine.Frame(1.0f / 60);
    }

    Image DrawScene() {
        BuildDrawList(engine, backend->size(), list);
        return Draw(list);
    }

    Vec2 OnScreen(Vec3 world) const {
        return Vec2(*WorldToScreenPoint(RenderTestScene::View(), backend->size(), world));
    }

    ScopedInput input;
    Engine engine;
    RenderTestScene* scene = nullptr;
    DrawList list;
};

TEST_F(SceneRender, TheTestSceneIsAFullPictureNotABlankFrame) {
    const Image frame = DrawScene();
    KeepPicture(frame, "render-test-scene");
    // Sky, counter, plate, sponge, bar and buttons: many distinct colours, and the plate in
    // the middle nothing like the sky.
    std::set<int> colours;
    for (int y = 0; y < frame.height; y += 4)
        for (int x = 0; x < frame.width; x += 4) {
            const Rgb p = PixelAt(frame, x, y);
            colours.insert((p.r / 16) << 8 | (p.g / 16) << 4 | (p.b / 16));
        }
    EXPECT_GT(colours.size(), 60u);
    const Rgb sky = PixelAt(frame, frame.width / 2, frame.height - 2);
    EXPECT_GT(sky.b, sky.r + 40);
    const Vec2 plate = OnScreen({0, RenderTestScene::kPlateTop, 0});
    EXPECT_GT(Difference(PixelAt(frame, static_cast<int>(plate.x), static_cast<int>(plate.y)), sky),
              80);
}

TEST_F(SceneRender, AStrokeShowsAsADifferenceAlongItsPathAndNowhereElse) {
    // A first touch takes the hint hand away, so only the stroke differs below.
    scene->Scrub({1.2f, RenderTestScene::kPlateTop, 0.9f}, {1.2f, RenderTestScene::kPlateTop, 0.9f},
                 0.01f);
    const Image before = DrawScene();
    const Vec3 from(-0.9f, RenderTestScene::kPlateTop, -0.3f),
        to(0.7f, RenderTestScene::kPlateTop, 0.2f);
    scene->Scrub(from, to, 0.6f);
    const Image after = DrawScene();
    KeepPicture(after, "render-test-stroke");

    const Vec2 a = OnScreen(from), b = OnScreen(to);
    const auto nearStroke = [&](Vec2 p) {
        const Vec2 ab = b - a;
        const float t = std::clamp(glm::dot(p - a, ab) / glm::dot(ab, ab), 0.0f, 1.0f);
        return glm::length(p - (a + ab * t)) < 70;  // the brush, and bubbles rising off it
    };
    int along = 0, elsewhere = 0;
    for (int y = 0; y < after.height; ++y)
        for (int x = 0; x < after.width; ++x)
            if (Difference(PixelAt(before, x, y), PixelAt(after, x, y)) > 30)
                ++(nearStroke(Vec2(x, y)) ? along : elsewhere);
    EXPECT_GT(along, 3000);
    EXPECT_LT(elsewhere, 50);
    // Dirt came off: the middle of the stroke is brighter than before.
    const Vec2 mid = (a + b) * 0.5f;
    const Rgb was = PixelAt(before, static_cast<int>(mid.x), static_cast<int>(mid.y));
    const Rgb now = PixelAt(after, static_cast<int>(mid.x), static_cast<int>(mid.y));
    EXPECT_GT(now.r + now.g + now.b, was.r + was.g + was.b + 60);
}

TEST_F(SceneRender, LayersUploadWholeOnceThenOnlyTheirChangedRectangles) {
    DrawScene();
    EXPECT_EQ(backend->stats().texelsUploaded, kDirtTexels + kFoamTexels);
    // Near the rim, so the stroke covers a narrow range of the plate's angle (its u).
    scene->Scrub({1.15f, RenderTestScene::kPlateTop, -0.1f},
                 {1.1f, RenderTestScene::kPlateTop, 0.2f}, 0.2f);
    DrawScene();
    const long strokeTexels = backend->stats().texelsUploaded;
    EXPECT_GT(strokeTexels, 0);
    EXPECT_LT(strokeTexels, (kDirtTexels + kFoamTexels) / 2);
    DrawScene();
    EXPECT_EQ(backend->stats().texelsUploaded, 0);
    EXPECT_EQ(backend->stats().texturesCached, 2);
}

TEST_F(SceneRender, DraggingThePointerOverThePlateCleansItAndFillsTheBar) {
    // What a person does: press over the plate and sweep back and forth.
    Input& in = input.input();
    const Vec2 left = OnScreen({-0.9f, RenderTestScene::kPlateTop, 0}),
               right = OnScreen({0.9f, RenderTestScene::kPlateTop, 0});
    in.PointerDown(left);
    for (int i = 0; i < 120; ++i) {
        const float t = 0.5f + 0.5f * std::sin(i * 0.2f);
        in.PointerMove(left + (right - left) * t + Vec2(0, (i % 40 - 20) * 6.0f));
        engine.Frame(1.0f / 30);
    }
    EXPECT_GT(scene->progress(), 0.2f);
    in.PointerUp(right);
    engine.Frame(1.0f / 30);
    KeepPicture(DrawScene(), "render-test-scrubbed");
}

}  // namespace
}  // namespace sudsy::backend_test
