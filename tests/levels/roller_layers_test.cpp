// The roller layers level: the saved colour and the lists it indexes, the zoom that wakes the
// roller, the roll-out that only a new farthest point raises, drags measured in reference pixels,
// one layer change per layer with the second coat's progress kept, the finished coat that stays,
// presses on the UI, short lists, the end's timeline and the bot's plays in a row.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "levels/vehicle/RollerController.h"
#include "platform/input/input.h"
#include "platform/physics/physics.h"
#include "platform/prefs/prefs.h"
#include "platform/render/camera.h"
#include "platform/render/renderer.h"
#include "platform/tween/tween.h"
#include "platform/ui/ui.h"
#include "tests/support/level_run.h"
#include "tests/support/level_test.h"

namespace sudsy::test {
namespace {

constexpr const char* kScene = "Roller Layers";
constexpr float kRollerRestZ = 6.51f;

class RollerLayers : public LevelTest<RollerController> {
protected:
    // Boots with "paintmatindex" as stored (nullopt: never written) when the level wakes.
    void BootAt(float dt = 1.0f / 60, std::optional<int> stored = std::nullopt) {
        Boot(kScene, {.dt = dt});
        if (HasFatalFailure()) return;
        if (stored) {
            Prefs::Current().SetInt("paintmatindex", *stored);
            ASSERT_TRUE(engine().LoadSceneNow(kScene));
            level = engine().FindObjectOfType<RollerController>();
            ASSERT_NE(level, nullptr);
        }
        Frames(1);
    }
    // Past the zoom (1 s wait, 0.5 s tween), which wakes the roller's collider.
    void ZoomedIn() { ScaledSeconds(1.6); }

    Transform& Roller() { return level->transform(); }
    Vec2 RollerPoint() {
        const Vec3 p = Camera::main()->WorldToScreenPoint(Roller().position());
        return {p.x, p.y};
    }
    // Presses on the roller and moves the pointer by `by` screen pixels over `frames` frames.
    void Drag(Vec2 by, int frames = 30, bool release = true) {
        const Vec2 from = RollerPoint();
        input().PointerDown(from);
        Frames(1);
        for (int k = 1; k <= frames; ++k) {
            input().PointerMove(from + by * (static_cast<float>(k) / static_cast<float>(frames)));
            Frames(1);
        }
        if (release) {
            input().PointerUp(from + by);
            Frames(1);
        }
    }
    // A drag down the screen that rolls the current coat out past its mark.
    void RollOut() { Drag({0, -input().screenSize().y * 0.25f}); }

    SkinnedMeshRenderer& Coat(int index) {
        return *level->Layers[index]->GetComponent<SkinnedMeshRenderer>();
    }
    float Weight(int index) { return Coat(index).GetBlendShapeWeight(0); }
    Renderer& RendererOf(const std::string& path) {
        Object* o = engine().Find(path);
        EXPECT_NE(o, nullptr) << path;
        return *o->GetComponent<Renderer>();
    }
    int LogLines(const std::string& text) { return Count("log", {{"text", text}}); }
};

// ---------------------------------------------------------------------------------------------
// The colour

struct ColourCase {
    const char* name;
    std::optional<int> stored;
    int colour;
};

class RollerColour : public RollerLayers, public ::testing::WithParamInterface<ColourCase> {};

// The saved index picks the paint of the coat, the tray and the label and the roller's cover;
// an index no list holds reads as the first colour, and the last object keeps its own look.
TEST_P(RollerColour, ColoursTheObjectsWithTheSavedIndex) {
    BootAt(1.0f / 60, GetParam().stored);
    const int k = GetParam().colour;
    EXPECT_EQ(level->ColourIndex(), k);
    for (const char* path : {"Coats/TopCoat", "Tray/Paint", "PaintCan/Label"})
        EXPECT_EQ(RendererOf(path).sharedMaterial(), level->paintmaterials[k]) << path;
    for (const char* path : {"Tray/SpareCover", "Roller/Body/Cover"}) {
        const auto& slots = RendererOf(path).sharedMaterials();
        ASSERT_GE(slots.size(), 2u) << path;
        EXPECT_EQ(slots[0], level->rollermaterials[k]) << path;
        EXPECT_EQ(slots[1], level->rolermetalmaterial) << path;
    }
    EXPECT_EQ(RendererOf("PaintCan/Lid").sharedMaterial()->name, "Lid");
    EXPECT_EQ(RendererOf("Coats/Primer").sharedMaterial()->name, "Primer");
}

INSTANTIATE_TEST_SUITE_P(, RollerColour,
                         ::testing::Values(ColourCase{"FirstPlay", std::nullopt, 0},
                                           ColourCase{"Third", 2, 2}, ColourCase{"Last", 4, 4},
                                           ColourCase{"PastTheLists", 5, 0},
                                           ColourCase{"Negative", -1, 0}),
                         [](const ::testing::TestParamInfo<ColourCase>& p) {
                             return std::string(p.param.name);
                         });

// The shortest of the three lists sets the number of colours: an index only the longer lists
// hold reads as 0, and the end of a play wraps after the last colour the short list has.
TEST_F(RollerLayers, TheShortestColourListSetsTheColourCount) {
    BootAt(1.0f / 60, 4);
    level->rollermaterials.resize(3);
    EXPECT_EQ(level->ColourCount(), 3);
    EXPECT_EQ(level->ColourIndex(), 0);
    Prefs::Current().SetInt("paintmatindex", 2);
    ZoomedIn();
    RollOut();
    Seconds(1.5);
    RollOut();
    Seconds(2);
    EXPECT_EQ(Prefs::Current().GetInt("paintmatindex"), 0);
}

// Lists too short for what the level reads are one log line each, never a crash.
TEST_F(RollerLayers, TooFewColourObjectsLeaveTheRollerUncolouredWithALogLine) {
    BootAt(1.0f / 60, 1);
    level->colorschangeableobjects.resize(4);
    level->Start();
    EXPECT_TRUE(Logged("needs 5 colorschangeableobjects"));
    EXPECT_EQ(RendererOf("PaintCan/Label").sharedMaterial(), level->paintmaterials[1]);
    // Object 3 is the last of four now, so nothing gives the roller its cover.
    EXPECT_EQ(RendererOf("Roller/Body/Cover").sharedMaterial(), level->paintmaterials[1]);
}

TEST_F(RollerLayers, OneLayerIsALogLineAndTheRollerStaysStill) {
    BootAt();
    level->Layers.resize(1);
    level->Start();
    EXPECT_TRUE(Logged("needs 2 Layers, the scene gives 1"));
    ZoomedIn();
    const Vec3 before = Roller().position();
    RollOut();
    EXPECT_EQ(Roller().position(), before);
}

// ---------------------------------------------------------------------------------------------
// Rolling out

// The roller's collider wakes only when the camera has zoomed in.
TEST_F(RollerLayers, TheRollerWaitsForTheZoom) {
    BootAt();
    ScaledSeconds(0.9);
    RollOut();
    EXPECT_EQ(Roller().position().z, kRollerRestZ);
    EXPECT_EQ(Weight(0), 0);
    ZoomedIn();
    const Vec3 cam = Camera::main()->transform().localPosition();
    EXPECT_NEAR(glm::distance(cam, Vec3(0.2f, 2.2f, 2.48f)), 0, 1e-4f);
    Drag({0, -200});
    EXPECT_LT(Roller().position().z, kRollerRestZ - 0.5f);
}

// Pointer down moves the roller towards the camera at 0.0035 units per reference pixel; moving
// back towards the anchor never takes the roll-out back, only a new farthest point raises it.
TEST_F(RollerLayers, OnlyANewFarthestPointRollsTheCoatOut) {
    BootAt();
    ZoomedIn();
    Drag({0, -200}, 20, false);
    EXPECT_NEAR(Roller().position().z, kRollerRestZ - 200 * 0.0035f, 1e-3f);
    const float farthest = level->farthest();
    EXPECT_NEAR(level->blend(), farthest * 75, 1e-3f);
    EXPECT_NEAR(Weight(0), farthest * 75, 1e-3f);
    // Back up towards the anchor, still held.
    const Vec2 at = RollerPoint();
    for (int k = 1; k <= 10; ++k) {
        input().PointerMove(at + Vec2(0, 10.0f * static_cast<float>(k)));
        Frames(1);
    }
    input().PointerUp(at + Vec2(0, 100));
    Frames(1);
    EXPECT_GT(Roller().position().z, kRollerRestZ - 200 * 0.0035f + 0.3f);
    EXPECT_EQ(level->farthest(), farthest);
    EXPECT_NEAR(Weight(0), farthest * 75, 1e-3f);
}

class RollerScreen : public RollerLayers, public ::testing::WithParamInterface<Vec2> {};

// The same share of the screen moves the roller as far on a small window as on a phone: a tenth
// of the height is 192 reference pixels on a canvas that matches 1080 x 1920.
TEST_P(RollerScreen, ADragIsMeasuredInReferencePixels) {
    const Vec2 screen = GetParam();
    BootAt();
    input().SetScreenSize(screen);
    ZoomedIn();
    Drag({0, -screen.y * 0.1f}, 20);
    const float scale = level->referenceCanvas->ScaleFactor();
    EXPECT_NEAR(Roller().position().z,
                kRollerRestZ - screen.y * 0.1f / scale * RollerController::kUnitsPerPixel, 1e-3f);
    EXPECT_NEAR(Roller().position().z, kRollerRestZ - 192 * RollerController::kUnitsPerPixel, 0.1f);
}

INSTANTIATE_TEST_SUITE_P(, RollerScreen,
                         ::testing::Values(Vec2(1080, 1920), Vec2(540, 960), Vec2(720, 1600)));

// A press that starts on a button lying over the roller is the button's, not a drag.
TEST_F(RollerLayers, APressOnTheUiDoesNotDragTheRoller) {
    BootAt();
    ZoomedIn();
    const Vec2 button = ButtonPoint("Skip");
    const Ray ray = Camera::main()->ScreenPointToRay(button);
    Roller().SetPosition(ray.origin + ray.direction * 3.0f);
    Frames(2);
    const Vec3 before = Roller().position();
    input().PointerDown(button);
    Frames(1);
    for (int k = 1; k <= 10; ++k) {
        input().PointerMove(button + Vec2(0, -20.0f * static_cast<float>(k)));
        Frames(1);
    }
    input().PointerUp(button + Vec2(0, -200));
    Frames(1);
    EXPECT_EQ(Roller().position(), before);
}

// ---------------------------------------------------------------------------------------------
// Layer changes

class RollerLayerChange : public RollerLayers, public ::testing::WithParamInterface<float> {};

// Held past the mark for seconds, the first coat starts one layer change: it settles, the roller
// slides back and hops, and the second coat starts over.
TEST_P(RollerLayerChange, HeldPastTheMarkTheLayerChangesOnce) {
    BootAt(GetParam());
    ZoomedIn();
    Drag({0, -480}, static_cast<int>(0.5f / GetParam()), false);
    ASSERT_GE(level->blend(), RollerController::kLayerDoneAt);
    Seconds(3);
    input().PointerUp(RollerPoint());
    Frames(1);
    EXPECT_EQ(LogLines("1"), 1);
    EXPECT_EQ(level->layer(), 1);
    EXPECT_FALSE(level->Layers[0]->activeSelf());
    EXPECT_FALSE(level->Layers[0]->GetComponent<Rigidbody>()->isKinematic);
    EXPECT_TRUE(level->Layers[1]->GetComponent<Rigidbody>()->isKinematic);
    EXPECT_EQ(Weight(0), 100);
    EXPECT_NEAR(level->Layers[0]->transform().localPosition().z, -0.01f, 1e-5f);
    EXPECT_NEAR(Roller().position().z, kRollerRestZ, 1e-4f);
    // Still held, the second coat starts from the roller's place beside the anchor.
    EXPECT_LT(level->blend(), 4);
    EXPECT_EQ(Weight(1), level->blend());
}

// Progress on the second coat made just after the change stays: no later chain resets it.
TEST_P(RollerLayerChange, TheSecondCoatKeepsItsEarlyProgress) {
    BootAt(GetParam());
    ZoomedIn();
    RollOut();
    // The change ends 1.1 s after the mark; roll halfway right after it.
    while (level->layer() == 0) Frames(1);
    Drag({0, -200}, 10);
    const float halfway = Weight(1);
    ASSERT_GT(halfway, 30);
    ASSERT_LT(halfway, RollerController::kLayerDoneAt);
    Seconds(2.5);
    EXPECT_EQ(Weight(1), halfway);
    EXPECT_EQ(level->blend(), halfway);
}

INSTANTIATE_TEST_SUITE_P(, RollerLayerChange, ::testing::Values(1.0f / 30, 1.0f / 60, 1.0f / 144));

// Once both coats are on, touching the roller again leaves the colour coat rolled out.
TEST_F(RollerLayers, TheFinishedCoatStaysRolledOut) {
    BootAt();
    ZoomedIn();
    RollOut();
    Seconds(1.5);
    RollOut();
    Seconds(1.5);
    ASSERT_EQ(Weight(1), 99);
    Drag({0, -300});
    Drag({0, 100});
    EXPECT_EQ(Weight(1), 99);
    EXPECT_EQ(LogLines("1"), 2);
}

// Coats without bodies and a roller without its hop still change layers and end the level.
TEST_F(RollerLayers, TheLayerChangeNeedsNoBodiesAndNoHop) {
    BootAt();
    for (int k = 0; k < 2; ++k) engine().Destroy(level->Layers[k]->GetComponent<Rigidbody>());
    engine().Destroy(level->roler->GetComponent<PresetTween>());
    ZoomedIn();
    RollOut();
    Seconds(1.5);
    EXPECT_EQ(level->layer(), 1);
    RollOut();
    Seconds(5);
    EXPECT_EQ(Count("handoff", {}), 1);
}

// After the second coat: its body drops to physics, the colour moves on, the camera pulls back
// over 1 s, the bar fills, the reveal starts 1 s later and the hand-off comes 1.5 s after that.
TEST_F(RollerLayers, TheEndFollowsTheSecondCoat) {
    BootAt(1.0f / 60, 3);
    ZoomedIn();
    RollOut();
    Seconds(1.5);
    RollOut();
    while (LogLines("1") < 2) Frames(1);
    EXPECT_FALSE(level->Layers[1]->GetComponent<Rigidbody>()->isKinematic);
    EXPECT_EQ(Prefs::Current().GetInt("paintmatindex"), 4);
    ScaledSeconds(1.02);
    EXPECT_NEAR(
        glm::distance(Camera::main()->transform().localPosition(), Vec3(0.09f, 2.58f, 0.5f)), 0,
        1e-4f);
    ScaledSeconds(0.3);
    EXPECT_FLOAT_EQ(level->fill->fillAmount(), 1);
    EXPECT_FALSE(level->reveal.BeforeAfterCanvas->activeSelf());
    EXPECT_EQ(Count("handoff", {}), 0);
    ScaledSeconds(0.7 + 0.45 + 0.05);
    EXPECT_TRUE(level->reveal.BeforeAfterCanvas->activeSelf());
    EXPECT_EQ(Count("handoff", {}), 0);
    ScaledSeconds(1.6);
    EXPECT_EQ(Count("handoff", {}), 1);
}

// ---------------------------------------------------------------------------------------------
// The bot

class RollerBot : public ::testing::TestWithParam<float> {};

TEST_P(RollerBot, PlaysThroughAndHandsOffOnce) {
    const LevelRun run = PlayLevel({.scene = kScene, .dt = GetParam()});
    ASSERT_TRUE(HandedOffOnce(run));
    // Zoom 1.5 s, two coats and their changes, the end's 3.5 s.
    EXPECT_GT(run.handoffSceneTime, 8);
    EXPECT_LT(run.handoffSceneTime, 14);
}

INSTANTIATE_TEST_SUITE_P(, RollerBot, ::testing::Values(1.0f / 30, 1.0f / 144));

// Plays in a row on one save take the colours in turn and wrap after the fifth.
TEST(RollerBotInARow, TheColourCyclesThroughTheKey) {
    namespace fs = std::filesystem;
    // A folder of its own: the save's folder is locked by whichever game uses it.
    const fs::path dir = fs::temp_directory_path() / ("sudsy-roller-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path prefs = dir / "prefs.json";
    for (const int after : {1, 2, 3, 4, 0, 1}) {
        const LevelRun run = PlayLevel({.scene = kScene, .prefs = prefs.string()});
        ASSERT_TRUE(HandedOffOnce(run));
        EXPECT_EQ(Prefs(prefs.string()).GetInt("paintmatindex"), after);
    }
    fs::remove_all(dir);
}

}  // namespace
}  // namespace sudsy::test
