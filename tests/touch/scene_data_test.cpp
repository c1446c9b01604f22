// The touch, physics, camera and constraint components as a scene file names them.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/constraint/constraint.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/input/input.h"
#include "platform/io/scene_file.h"
#include "platform/physics/physics.h"
#include "platform/touch/touch.h"

namespace sudsy::test {
namespace {

// References are written as paths from the scene root. The camera's constraint names Tools/Sponge
// before that object appears in the text, so loading must also resolve references to objects
// further down. The constraint starts inactive, which leaves the camera at the origin for the ray
// and drag checks.
constexpr const char* kScene = R"({
  "scene": "Play",
  "objects": [
    {"name": "Main Camera", "tag": "MainCamera", "position": [0, 0, 0],
     "components": [{"type": "Camera", "fieldOfView": 60, "farClipPlane": 200},
                    {"type": "AudioListener", "enabled": false},
                    {"type": "PositionConstraint", "constraintActive": false, "weight": 0.5,
                     "translationAtRest": [0, 0, 0], "translationOffset": [0, 0, -10],
                     "sources": [{"source": "Tools/Sponge", "weight": 1}]}]},
    {"name": "Tools", "children": [
      {"name": "Sponge", "position": [0, 0, 10], "layer": 2,
       "components": [{"type": "BoxCollider", "isTrigger": true, "size": [1, 0.5, 1],
                       "center": [0, 0.25, 0]},
                      {"type": "Rigidbody", "isKinematic": true, "mass": 2, "constraints": 112},
                      {"type": "DragTranslate", "camera": "Main Camera", "sensitivity": 2}]},
      {"name": "Collector", "position": [0, 0, 20],
       "components": [{"type": "SphereCollider", "radius": 2},
                      {"type": "CapsuleCollider", "direction": 0, "height": 5, "radius": 0.5},
                      {"type": "MeshCollider", "convex": true},
                      {"type": "PlaneDragGesture", "target": "Tools/Sponge",
                       "planeNormal": [0, 0, 1], "leanFactor": 0, "maxLean": 10, "leanSpeed": 5, "sensitivity": 1},
                      {"type": "RigidbodyDragTranslate", "enabled": false, "sensitivity": 1}]}]}
  ]
})";

class SceneData : public ::testing::Test {
protected:
    SceneData() {
        SetLogToStderr(false);
        // The registry is global and this constructor runs for each test, so registering the same
        // types again must be harmless. It has to happen before a scene is loaded, because the
        // JSON names components by type.
        TypeRegistry& r = TypeRegistry::Global();
        RegisterCameraTypes(r);
        RegisterPhysicsTypes(r);
        RegisterTouchTypes(r);
        RegisterConstraintTypes(r);
        input.input().SetScreenSize({1000, 2000});
        input.input().BeginFramesOf(engine);
        engine.RegisterScene("Play", [](Engine& e, std::string& error) {
            try {
                // The last two parse arguments make malformed text throw and let comments in the
                // JSON be skipped.
                BuildScene(e, nlohmann::json::parse(kScene, nullptr, true, true), "play.json", {});
                return true;
            } catch (const SceneLoadError& x) {
                // A scene that cannot be built is reported through the error string and a false
                // result, not by an exception leaving the builder.
                error = x.what();
                return false;
            }
        });
        // A scene with nothing in it, used to unload Play.
        engine.RegisterScene("Empty", [](Engine&, std::string&) { return true; });
    }
    ~SceneData() override { SetLogToStderr(true); }

    // Members are built in this order and destroyed in reverse, so the scripted input exists
    // before the engine and outlives it.
    ScopedInput input;
    Engine engine;
    LogCapture log;
};

TEST_F(SceneData, EveryFieldLoadsAndTheComponentsWork) {
    // Everything below dereferences loaded objects, so a failed load stops the test here and
    // prints the last log line, if there is one.
    ASSERT_TRUE(engine.LoadSceneNow("Play")) << (log.lines().empty() ? "" : log.lines().back());
    Object& sponge = *engine.Find("Tools/Sponge");
    Camera* cam = Camera::main();
    ASSERT_NE(cam, nullptr);
    EXPECT_EQ(cam->farClipPlane, 200);
    EXPECT_FALSE(cam->object().GetComponent<AudioListener>()->enabled());
    auto* box = sponge.GetComponent<BoxCollider>();
    EXPECT_TRUE(box->isTrigger);
    EXPECT_EQ(box->size, Vec3(1, 0.5f, 1));
    // The file gives the constraints as the number 112, which has to equal the named flags.
    EXPECT_EQ(sponge.GetComponent<Rigidbody>()->constraints, kFreezeRotation);
    auto* c = cam->object().GetComponent<PositionConstraint>();
    ASSERT_EQ(c->sourceCount(), 1);
    EXPECT_EQ(c->GetSource(0).sourceTransform(), &sponge.transform());

    // The sponge sits on the ignored layer; the collector's sphere is what rays meet.
    auto hit = Physics::Raycast({0, 0, 0}, {0, 0, 1});
    // The sphere at z = 20 with radius 2 starts at 18. The capsule must lie across the ray: with
    // its length of 5 along z it would reach 17.5 and be hit first.
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->object->name, "Collector");
    EXPECT_NEAR(hit->distance, 18, 1e-3f);  // its sphere reaches furthest toward the camera

    // Dragging 50 pixels right at sensitivity 2 moves the sponge 100 pixels' worth at depth 10.
    input.input().PointerDown({500, 1000});
    // The press needs a frame of its own, so that the move in the next one is measured from it.
    engine.Frame(1 / 60.f);
    input.input().PointerMove({550, 1000});
    engine.Frame(1 / 60.f);
    // About 0.00577 units per pixel, so the two drags together, 100 + 50 pixels' worth, bring the
    // sponge to x of about 0.866.
    const float perPixel = 2 * 10 * std::tan(glm::radians(30.0f)) / 2000;
    // The gesture slides the sponge across its own z plane by the same screen motion as well.
    EXPECT_NEAR(sponge.transform().position().x, 100 * perPixel + 50 * perPixel, 1e-4f);

    // At weight 0.5 the camera goes halfway from its rest z of 0 to the sponge's z plus the offset
    // of -10; a sponge at z = 14 would put it at 2.
    c->constraintActive = true;
    engine.Frame(1 / 60.f);
    const Vec3 s = sponge.transform().position();
    EXPECT_NEAR(cam->transform().position().z, (s.z - 10) * 0.5f, 1e-4f);
}

TEST_F(SceneData, LoadingAnotherSceneEndsEveryPairQuietly) {
    ASSERT_TRUE(engine.LoadSceneNow("Play"));
    engine.Find("Tools/Sponge")->transform().SetPosition({0, 0, 19});  // inside the collector
    // The sphere spans z = 18 to 22, so the sponge at 19 overlaps it. This frame lets physics
    // notice the pair before both objects are unloaded.
    engine.Frame(1 / 30.f);
    ASSERT_TRUE(engine.LoadSceneNow("Empty"));
    // Several more frames run so that anything still held about the vanished pair would be used
    // now.
    for (int i = 0; i < 5; ++i) engine.Frame(1 / 30.f);
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}));
    // Loading Play a second time must bring its colliders back into the ray's reach.
    ASSERT_TRUE(engine.LoadSceneNow("Play"));
    EXPECT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}));
}

}  // namespace
}  // namespace sudsy::test
