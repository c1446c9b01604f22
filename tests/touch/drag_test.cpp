#include <gtest/gtest.h>

#include <cmath>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/input/input.h"
#include "platform/physics/physics.h"
#include "platform/touch/touch.h"
#include "platform/ui/ui.h"

namespace sudsy::test {
namespace {

void ExpectVec(Vec3 actual, Vec3 expected, float tolerance = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// A 1000 x 2000 screen, a main camera at the origin looking along +z with a 60 degree view, and
// a tool 10 units ahead: there one pixel spans 2 * 10 * tan(30 deg) / 2000 world units.
class DragTest : public ::testing::Test {
protected:
    DragTest()
        : cameraObject(engine.CreateObject("Main Camera")), tool(engine.CreateObject("tool")) {
        SetLogToStderr(false);
        input.input().SetScreenSize({1000, 2000});
        input.input().BeginFramesOf(engine);
        cameraObject.tag = "MainCamera";
        cameraObject.AddComponent<Camera>();
        tool.transform().SetPosition({0, 0, 10});
    }
    ~DragTest() override { SetLogToStderr(true); }

    // Presses at `from`, then moves by `by` in `moves` frames, then releases.
    void Drag(Vec2 from, Vec2 by, int moves = 4, float dt = 1 / 60.f) {
        input.input().PointerDown(from);
        engine.Frame(dt);
        for (int i = 1; i <= moves; ++i) {
            input.input().PointerMove(from + by * (static_cast<float>(i) / moves));
            engine.Frame(dt);
        }
        input.input().PointerUp(from + by);
        engine.Frame(dt);
    }
    Vec3 at() const { return tool.transform().position(); }

    const float perPixel = 2 * 10 * std::tan(glm::radians(30.0f)) / 2000;
    ScopedInput input;
    Engine engine;
    LogCapture log;
    Object& cameraObject;
    Object& tool;
};

TEST_F(DragTest, ThePlainDragKeepsTheToolUnderTheFingerAtItsDepth) {
    tool.AddComponent<DragTranslate>();
    Drag({500, 1000}, {100, 200});
    ExpectVec(at(), {100 * perPixel, 200 * perPixel, 10});
}

TEST_F(DragTest, SensitivityScalesTheMotion) {
    tool.AddComponent<DragTranslate>().sensitivity = 0.5f;
    Drag({300, 300}, {-200, 40});
    ExpectVec(at(), {-100 * perPixel, 20 * perPixel, 10});
}

TEST_F(DragTest, TheDragSlidesAcrossTheViewOfATurnedCamera) {
    // Looking straight down from 10 above: screen right is world +x, screen up is world +z.
    cameraObject.transform().SetPosition({0, 10, 10});
    cameraObject.transform().SetEulerAngles({90, 0, 0});
    tool.transform().SetPosition({0, 0, 10});
    tool.AddComponent<DragTranslate>();
    Drag({500, 1000}, {60, -120});
    ExpectVec(at(), {60 * perPixel, 0, 10 - 120 * perPixel});
}

TEST_F(DragTest, ASwitchedOffDragDoesNothingAndASwitchedOnOneDoesNotJump) {
    auto& drag = tool.AddComponent<DragTranslate>();
    drag.SetEnabled(false);
    input.input().PointerDown({500, 1000});
    engine.Frame(1 / 60.f);
    input.input().PointerMove({600, 1000});
    engine.Frame(1 / 60.f);
    ExpectVec(at(), {0, 0, 10});
    drag.SetEnabled(true);  // mid-press: follows from here on
    engine.Frame(1 / 60.f);
    ExpectVec(at(), {0, 0, 10});
    input.input().PointerMove({650, 1000});
    engine.Frame(1 / 60.f);
    ExpectVec(at(), {50 * perPixel, 0, 10});
}

TEST_F(DragTest, APointerThatIsNotHeldMovesNothing) {
    tool.AddComponent<DragTranslate>();
    input.input().PointerMove({900, 100});
    engine.Frame(1 / 60.f);
    input.input().PointerMove({100, 900});
    engine.Frame(1 / 60.f);
    ExpectVec(at(), {0, 0, 10});
}

TEST_F(DragTest, AGivenCameraIsUsedAndNoCameraAtAllIsReportedOnce) {
    Object& side = engine.CreateObject("side camera");
    side.transform().SetPosition({-10, 0, 10});
    side.transform().SetEulerAngles({0, 90, 0});  // looking along +x: screen right is world -z
    auto& drag = tool.AddComponent<DragTranslate>();
    drag.camera = &side.AddComponent<Camera>();
    Drag({500, 1000}, {100, 0});
    ExpectVec(at(), {0, 0, 10 - 100 * perPixel});
    drag.camera = nullptr;
    cameraObject.tag = "Untagged";
    Drag({500, 1000}, {100, 0});
    Drag({500, 1000}, {100, 0});
    EXPECT_EQ(log.Count("DragTranslate on 'tool': no camera to drag with"), 1);
}

TEST_F(DragTest, TheRigidBodyDragMovesTheBodyWithTheSteps) {
    tool.AddComponent<BoxCollider>();
    tool.AddComponent<Rigidbody>().isKinematic = true;
    tool.AddComponent<RigidbodyDragTranslate>();
    // Frames of half a step: moves asked for between two steps add up.
    Drag({500, 1000}, {100, 0}, 4, 0.01f);
    engine.Frame(0.02f);
    ExpectVec(at(), {100 * perPixel, 0, 10});
    auto hit = Physics::Raycast({100 * perPixel, 0, 0}, {0, 0, 1});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->object, &tool);
}

// A hold that starts on a button is the button's: no kind of drag moves its tool, not even once
// the pointer has slid off the button.
TEST_F(DragTest, AHoldThatBeganOnTheUiMovesNoTool) {
    Object& canvas = engine.CreateObject("Canvas");
    canvas.AddComponent<Canvas>();
    Object& button = engine.CreateObject("Button", &canvas.transform());
    auto& rect = button.AddComponent<RectTransform>();
    rect.sizeDelta = {200, 200};
    button.AddComponent<Image>();
    tool.AddComponent<BoxCollider>();
    tool.AddComponent<Rigidbody>().isKinematic = true;
    const std::vector<Component*> drags = {&tool.AddComponent<DragTranslate>(),
                                           &tool.AddComponent<RigidbodyDragTranslate>(),
                                           &tool.AddComponent<PlaneDragGesture>()};
    tool.GetComponent<RigidbodyDragTranslate>()->planeNormal = {0, 0, 1};
    for (Component* on : drags) {
        for (Component* d : drags) d->SetEnabled(d == on);
        Drag({500, 1000}, {300, 400}, 8);
        engine.Frame(0.02f);
        ExpectVec(at(), {0, 0, 10});
        EXPECT_FALSE(EventSystem::Current().holdBeganOverUi());
    }
    // The same drag begun off the button moves it.
    for (Component* d : drags) d->SetEnabled(d == drags[0]);
    Drag({500, 1300}, {300, 100}, 8);
    engine.Frame(0.02f);
    EXPECT_GT(at().x, 0.1f);
}

TEST_F(DragTest, TheRigidBodyDragNeedsABody) {
    tool.AddComponent<RigidbodyDragTranslate>();
    Drag({500, 1000}, {100, 0});
    ExpectVec(at(), {0, 0, 10});
    EXPECT_EQ(log.Count("RigidbodyDragTranslate on 'tool': no Rigidbody to move"), 1);
}

// The gesture slides over the ground (y = 0) seen from a camera above and behind.
class GestureTest : public DragTest {
protected:
    GestureTest() {
        cameraObject.transform().SetPosition({0, 6, 0});
        cameraObject.transform().SetEulerAngles({30, 0, 0});
        tool.transform().SetPosition({0, 0, 10});
    }
    Vec3 GroundUnder(Vec2 pixels) {
        const Ray r = cameraObject.GetComponent<Camera>()->ScreenPointToRay(pixels);
        return r.GetPoint(-r.origin.y / r.direction.y);
    }
};

TEST_F(GestureTest, TheTargetFollowsThePointOnThePlaneUnderThePointer) {
    auto& gesture = tool.AddComponent<PlaneDragGesture>();
    Drag({500, 1000}, {150, 100});
    const Vec3 moved = GroundUnder({650, 1100}) - GroundUnder({500, 1000});
    ExpectVec(at(), Vec3(0, 0, 10) + moved, 1e-3f);
    EXPECT_EQ(at().y, 0);
    // Another object can be the one moved.
    Object& collector = engine.CreateObject("collector");
    collector.transform().SetPosition({1, 0, 8});
    gesture.target = &collector;
    gesture.sensitivity = 2;
    Drag({500, 1000}, {150, 100});
    ExpectVec(collector.transform().position(), Vec3(1, 0, 8) + moved * 2.0f, 1e-3f);
}

// On a floor seen at a slant the body goes to the ground under the pointer, wherever the press
// began, and glides there at its speed limit rather than jumping.
TEST_F(GestureTest, TheRigidBodyDragOnAPlaneKeepsTheBodyUnderThePointer) {
    tool.AddComponent<BoxCollider>();
    tool.AddComponent<Rigidbody>().isKinematic = true;
    auto& drag = tool.AddComponent<RigidbodyDragTranslate>();
    drag.planeNormal = {0, 1, 0};
    drag.maxSpeed = 0;
    Drag({500, 1000}, {150, 300});
    engine.Frame(0.02f);
    ExpectVec(at(), GroundUnder({650, 1300}), 1e-3f);
    drag.maxSpeed = 3;
    const Vec3 from = at();
    input.input().PointerDown({100, 400});
    engine.Frame(0.02f);
    for (int i = 0; i < 3; ++i) {
        input.input().PointerMove({100, 400});
        engine.Frame(0.02f);
        engine.Frame(0.02f);
    }
    // Six frames of 0.02 s at 3 units a second, the last not yet stepped.
    const Vec3 far = GroundUnder({100, 400});
    EXPECT_GE(glm::length(at() - from), 4 * 0.06f);
    EXPECT_LE(glm::length(at() - from), 6 * 0.06f + 1e-3f);
    EXPECT_GT(glm::dot(glm::normalize(at() - from), glm::normalize(far - from)), 0.999f);
    for (int i = 0; i < 200; ++i) engine.Frame(0.02f);
    ExpectVec(at(), far, 1e-3f);
    input.input().PointerUp({100, 400});
}

TEST_F(GestureTest, TheTargetLeansIntoItsMotionAndStandsBackUp) {
    auto& gesture = tool.AddComponent<PlaneDragGesture>();
    gesture.leanFactor = 10;
    gesture.maxLean = 15;
    input.input().PointerDown({500, 1000});
    engine.Frame(1 / 60.f);
    for (int i = 1; i <= 20; ++i) {
        input.input().PointerMove({500.0f + 20 * i, 1000});
        engine.Frame(1 / 60.f);
    }
    // Moving toward +x: the top tips toward +x, by at most maxLean.
    const Vec3 up = tool.transform().up();
    EXPECT_GT(up.x, std::sin(glm::radians(10.0f)));
    EXPECT_LE(glm::degrees(std::acos(up.y)), 15.001f);
    input.input().PointerUp({900, 1000});
    for (int i = 0; i < 120; ++i) engine.Frame(1 / 60.f);
    EXPECT_NEAR(tool.transform().up().y, 1, 1e-4f);
}

}  // namespace
}  // namespace sudsy::test
