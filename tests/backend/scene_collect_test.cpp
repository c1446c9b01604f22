// The scene collector: a scene's camera, renderer, paint layer and canvas reach the frame.
#include "backend_fixtures.h"
#include "platform/paint/components/paint_components.h"
#include "platform/render/render.h"
#include "platform/ui/ui.h"

namespace sudsy::backend_test {
namespace {

// Builds a small scene in code, runs it for one frame, and checks that what its components
// describe arrives in both the draw list and the pixels. SetUp makes a camera, a red board under a
// blue paint layer, and a canvas with a half-filled bar and a label. DrawScene rebuilds the shared
// list from the engine and draws it, so a test can compare the list with the picture made from it.
class SceneCollect : public OffscreenTest {
protected:
    void SetUp() override {
        OffscreenTest::SetUp();
        // A return inside the base SetUp does not stop this one, so without this check a missing
        // backend would be dereferenced on the next line.
        if (!backend) return;
        input.input().SetScreenSize(backend->size());

        Object& eye = engine.CreateObject("Main Camera");
        eye.tag = "MainCamera";
        eye.transform().SetPosition({0, 0, -3});
        Camera& camera = eye.AddComponent<Camera>();
        camera.fieldOfView = 40;
        camera.backgroundColor = {0.2f, 0.5f, 0.9f, 1};

        Object& board = engine.CreateObject("Board");
        board.SetActive(false);  // the layer is built from its fields when it wakes
        board.transform().SetEulerAngles({-90, 0, 0});  // facing the camera
        PlaneDef plane;
        plane.size = {1, 1};
        board.AddComponent<MeshFilter>().SetMesh(
            std::make_shared<MeshAsset>("Quad", MakePlane(plane)));
        auto red = std::make_shared<Material>();
        red->color = {1, 0, 0, 1};
        board.AddComponent<MeshRenderer>().SetSharedMaterial(red);
        PaintableLayer& layer = board.AddComponent<PaintableLayer>();
        layer.width = layer.height = 64;
        layer.color = {0, 0, 1, 1};
        layer.look = PaintLook::Plain;
        board.SetActive(true);

        Object& canvas = engine.CreateObject("Canvas");
        canvas.AddComponent<Canvas>();
        Object& bar = engine.CreateObject("Bar", &canvas.transform());
        bar.AddComponent<RectTransform>().sizeDelta = {600, 80};
        bar.GetComponent<RectTransform>()->SetAnchoredPosition({0, -700});
        sudsy::Image& fill = bar.AddComponent<sudsy::Image>();
        fill.imageType = ImageType::Filled;
        fill.fillMethod = sudsy::FillMethod::Horizontal;
        fill.SetFillAmount(0.5f);
        Object& label = engine.CreateObject("Label", &canvas.transform());
        label.AddComponent<RectTransform>().sizeDelta = {600, 120};
        label.GetComponent<RectTransform>()->SetAnchoredPosition({0, 700});
        label.AddComponent<Text>().text = "Hi";

        engine.Frame(1.0f / 60);
    }

    gfx::Image DrawScene() {
        BuildDrawList(engine, backend->size(), list);
        return Draw(list);
    }

    // Declared before the engine, so it is destroyed after it and the input outlives the scene.
    ScopedInput input;
    Engine engine;
    gfx::DrawList list;
};

bool Reddish(Rgb p) {
    return p.r > 150 && p.g < 90 && p.b < 90;
}
// The background's green of 0.5 is about 128 of 255, over the limit of 90, so the sky does not
// pass for the blue layer.
bool Bluish(Rgb p) {
    return p.b > 150 && p.r < 90 && p.g < 90;
}
bool White(Rgb p) {
    return p.r > 220 && p.g > 220 && p.b > 220;
}

TEST_F(SceneCollect, TheCameraRendererLayerAndCanvasAllReachTheFrame) {
    const gfx::Image frame = DrawScene();
    KeepPicture(frame, "scene-collect");
    EXPECT_EQ(list.camera.fieldOfView, 40);
    EXPECT_EQ(list.background.top, (Color{0.2f, 0.5f, 0.9f, 1}));
    ASSERT_EQ(list.meshes.size(), 1u);
    ASSERT_EQ(list.meshes[0].layers.size(), 1u);
    EXPECT_EQ(list.meshes[0].layers[0].dirty.width, 64) << "a new layer hands over all of it";
    ASSERT_EQ(list.ui.size(), 2u);
    EXPECT_EQ(list.ui[0].name, "Bar");
    EXPECT_FALSE(list.ui[0].cover.empty()) << "the half fill comes as the UI's own triangles";
    EXPECT_EQ(list.ui[1].kind, gfx::UiDraw::Kind::Text);

    // The layer covers the red surface; the bar shows its left half; the label has ink.
    EXPECT_TRUE(Bluish(PixelAt(frame, width / 2, height / 2)));
    EXPECT_TRUE(BoxWhere(frame, Reddish).empty());
    const PixelBox bar = BoxWhere(frame, [&](Rgb p) { return White(p); });
    ASSERT_FALSE(bar.empty());
    const float scale = input.input().screenSize().x / 1080;  // the canvas matches the width
    EXPECT_NEAR(bar.width(), 300 * scale, 2);
    // The full bar is 600 units wide and centred, so its left edge lies 300 units left of the
    // middle. A half fill keeps that edge and stops at the middle: 150 pixels at a scale of 0.5.
    EXPECT_NEAR(bar.minX, width / 2 - 300 * scale, 2);
}

TEST_F(SceneCollect, APaintStrokeShowsThroughItsLayerAndOnlyItsRectangleIsSent) {
    // Uploads the whole new layer now, so the count read after the second draw covers just the
    // stroke.
    DrawScene();
    Object& sponge = engine.CreateObject("Sponge");
    SphereBrush& brush = sponge.AddComponent<SphereBrush>();
    brush.radius = 0.15f;
    brush.hardness = 1;
    engine.Frame(1.0f / 60);
    const gfx::Image frame = DrawScene();
    EXPECT_TRUE(Reddish(PixelAt(frame, width / 2, height / 2)))
        << "the surface under the wiped spot";
    EXPECT_GT(backend->stats().texelsUploaded, 0);
    // The brush is about 0.3 wide on a board 1 wide, some 19 of 64 texels, so its rectangle holds
    // roughly 370 texels against a limit of 1024.
    EXPECT_LT(backend->stats().texelsUploaded, 64 * 64 / 4);
}

}  // namespace
}  // namespace sudsy::backend_test
