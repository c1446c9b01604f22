/*
 * Checks a camera's conversions between screen pixels, world points and rays, with each expected
 * value worked out by trigonometry or by going there and back. The fixture sets a portrait screen
 * of 1000 by 2000, and the tests move and turn the camera's object before asking. The matrices are
 * then held to the same mapping, so that drawing and picking agree. The last test follows which
 * camera counts as the main one as cameras are switched off.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/render/camera.h"
#include "tests/physics/physics_fixture.h"

namespace sudsy::test {
namespace {

void ExpectVec(Vec3 actual, Vec3 expected, float tolerance) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

class CameraTest : public PhysicsTest {
protected:
    CameraTest()
        : camObject(engine.CreateObject("Main Camera")), cam(camObject.AddComponent<Camera>()) {
        camObject.tag = "MainCamera";
        input.input().SetScreenSize({1000, 2000});
    }
    // Must stay declared before cam, whose initialiser adds the component to this object.
    Object& camObject;
    Camera& cam;
};

TEST_F(CameraTest, RaysLeaveTheNearPlaneThroughTheScreenPoint) {
    const Ray centre = cam.ScreenPointToRay({500, 1000});
    ExpectVec(centre.origin, {0, 0, 0.3f}, 1e-5f);
    ExpectVec(centre.direction, {0, 0, 1}, 1e-6f);
    // The top edge is half the vertical field of view up; the right edge follows the aspect.
    const Ray top = cam.ScreenPointToRay({500, 2000});
    EXPECT_NEAR(glm::degrees(std::atan2(top.direction.y, top.direction.z)), 30, 1e-3f);
    const Ray right = cam.ScreenPointToRay({1000, 1000});
    // The aspect is 1000 / 2000 = 0.5, so the slope at the right edge is half the slope at the
    // top.
    EXPECT_NEAR(right.direction.x / right.direction.z, std::tan(glm::radians(30.0f)) * 0.5f, 1e-5f);
}

TEST_F(CameraTest, ATurnedCameraLooksWhereItsRotationSays) {
    camObject.transform().SetPosition({0, 5, 10});
    camObject.transform().SetEulerAngles({32, 180, 0});  // back along -z, tilted down
    const Ray centre = cam.ScreenPointToRay({500, 1000});
    const float down = std::sin(glm::radians(32.0f)), back = std::cos(glm::radians(32.0f));
    ExpectVec(centre.direction, {0, -down, -back}, 1e-5f);
}

TEST_F(CameraTest, ScreenAndWorldPointsRoundTrip) {
    camObject.transform().SetPosition({1, 2, -3});
    camObject.transform().SetEulerAngles({20, 30, 5});
    cam.fieldOfView = 45;
    for (Vec3 p : {Vec3(0, 0, 4), Vec3(2, 3, 1), Vec3(-1, 1, 6)}) {
        const Vec3 s = cam.WorldToScreenPoint(p);
        // z carries the depth in front of the camera, which ScreenToWorldPoint needs to find the
        // way back.
        EXPECT_GT(s.z, 0);
        ExpectVec(cam.ScreenToWorldPoint(s), p, 1e-4f);
        // The ray through that screen point passes through the point.
        const Ray r = cam.ScreenPointToRay(Vec2(s));
        // The dot product gives a distance along the ray only because the direction has unit
        // length.
        const float along = glm::dot(p - r.origin, r.direction);
        ExpectVec(r.GetPoint(along), p, 1e-4f);
    }
    EXPECT_LT(cam.WorldToScreenPoint({1, 2, -10}).z, 0);  // behind
}

TEST_F(CameraTest, TheMatricesAgreeWithTheScreenMapping) {
    camObject.transform().SetPosition({1, 2, -3});
    camObject.transform().SetEulerAngles({10, -20, 0});
    const Vec3 p(0.5f, 1.5f, 4);
    const Vec4 clip = cam.ProjectionMatrix() * cam.ViewMatrix() * Vec4(p, 1);
    const Vec3 ndc = Vec3(clip) / clip.w;
    const Vec3 s = cam.WorldToScreenPoint(p);
    // Normalised coordinates run from -1 to 1, so adding 1 and scaling by half the screen size,
    // 500 by 1000, gives pixels.
    EXPECT_NEAR((ndc.x + 1) * 500, s.x, 1e-2f);
    EXPECT_NEAR((ndc.y + 1) * 1000, s.y, 1e-2f);
    // The projection puts the view depth in w, the same number the screen point has as z.
    EXPECT_NEAR(clip.w, s.z, 1e-4f);
    EXPECT_GT(ndc.z, -1);
    EXPECT_LT(ndc.z, 1);
}

TEST_F(CameraTest, TheMainCameraIsTheFirstEnabledOneTaggedSo) {
    EXPECT_EQ(Camera::main(), &cam);
    Object& other = engine.CreateObject("other");
    auto& second = other.AddComponent<Camera>();
    other.tag = "MainCamera";
    // A second camera with the tag doesn't displace the first while that one is enabled.
    EXPECT_EQ(Camera::main(), &cam);
    cam.SetEnabled(false);
    EXPECT_EQ(Camera::main(), &second);
    // Deactivating the object rules its camera out just as disabling the component does.
    other.SetActive(false);
    EXPECT_EQ(Camera::main(), nullptr);
}

}  // namespace
}  // namespace sudsy::test
