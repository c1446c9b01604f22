// Every tool and prop as a scene file names it: the fields load by their scene names.
#include <gtest/gtest.h>

#include "platform/audio/audio_source.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/input/input.h"
#include "platform/io/scene_file.h"
#include "platform/physics/physics.h"
#include "platform/render/camera.h"
#include "platform/render/render.h"
#include "tools/tools.h"

namespace sudsy::test {
namespace {

// References are written as object paths, such as "Sounds/a", and resolve to the object or to the
// component that the field's type asks for. An object may refer to itself, as Vacuum does, or to
// an inactive one, as Water does with Ball. Fields left out, like most of objLimit, keep their
// defaults. A curve is a list of pairs.
constexpr const char* kScene = R"({
  "scene": "Tools",
  "objects": [
    {"name": "Main Camera", "tag": "MainCamera", "components": [{"type": "Camera"}]},
    {"name": "Sounds", "children": [
      {"name": "a", "components": [{"type": "AudioSource"}]},
      {"name": "b", "components": [{"type": "AudioSource"}]}]},
    {"name": "Sponge", "position": [0, 0, 5], "components": [
      {"type": "BoxCollider"},
      {"type": "LocalPosClamp", "minX": -1, "maxX": 1, "minY": -2, "maxY": 2, "minZ": 4, "maxZ": 6},
      {"type": "Drag", "speed": 12, "l": "Sponge"},
      {"type": "SpongeDragController", "xmin": -1, "xmax": 1, "ymin": 0, "ymax": 2, "zmin": 3,
       "zmax": 7, "spongesound": "Sounds/a"},
      {"type": "SpongeRotation", "Factor": 20},
      {"type": "SpongeDragScript", "cleaning": ["Sounds/a", "Sounds/b"]}]},
    {"name": "Props", "components": [
      {"type": "ClampScript", "minZ": 1, "maxZ": 2, "minY": 3, "maxY": 4, "minX": 5, "maxX": 6},
      {"type": "ClampYPos", "minY": -1, "maxY": 1},
      {"type": "objLimit", "maxX": 3},
      {"type": "ClampRadius", "centerPt": [1, 2, 3], "radius": 4},
      {"type": "RotationControl", "Factor": 2},
      {"type": "FoamSprayRotation"},
      {"type": "Speed", "speed": 7.5},
      {"type": "hitGear"},
      {"type": "RollerTriggerDetection", "dropsound": "Sounds/b"},
      {"type": "SphereCollision"},
      {"type": "DestroyAnimCallback"}],
      "children": [{"name": "Roller", "components": [{"type": "RollerRottaion", "Factor": 3}]}]},
    {"name": "Vacuum", "components": [
      {"type": "ParticleSystem", "playOnAwake": false},
      {"type": "VacumeSuckingScript", "PositionObj": "Props", "hitObj": 2, "garbage": ["Props"],
       "SuckSfx": "Sounds/a", "DustVfx": "Vacuum"},
      {"type": "PowderScript", "Mound": "Props", "VinegarBottle": "Props", "PowderBottle": "Props",
       "VinegarMud": "Props", "Cam1": "Main Camera"},
      {"type": "BubblesScaleUp", "Bubbles": ["Props"], "BlendDrop": "Props",
       "SpongeBubble": "Vacuum"},
      {"type": "ParticleCollisionController", "bubbletemplate": "Props"},
      {"type": "ParticleCollision", "BubblePs": "Vacuum"}]},
    {"name": "Ball", "active": false, "components": [
      {"type": "ParticleSystem", "playOnAwake": false},
      {"type": "WaterBall", "_WaterBallParticleSystem": "Ball", "_SpeedCurve": [[0, 0], [1, 1]],
       "_Speed": 3, "_SplashTemplate": "Props", "_SpillTemplate": "Props"}]},
    {"name": "Water", "components": [
      {"type": "WaterBallControll", "_update": true, "_CreationPoint": "Props",
       "WaterBallTemplate": "Ball"},
      {"type": "WaterTubeController", "_update": true, "_CreationPoint": "Props",
       "_WaterTubeTemplate": "Props"}]}
  ]
})";

// Unlike the other tool tests, this fixture builds nothing by hand. It registers the component
// types and a scene loader, and the tests then read the loaded components back by path.
class ToolSceneData : public ::testing::Test {
protected:
    ToolSceneData() {
        // This setting is global, so the destructor switches it back on for the tests that follow.
        SetLogToStderr(false);
        // A component type must be registered before a scene can name it, so all registration
        // comes ahead of any load. The constructor runs once per test, so these calls repeat on
        // the same global registry.
        TypeRegistry& r = TypeRegistry::Global();
        RegisterCameraTypes(r);
        RegisterRenderTypes(r);
        RegisterAudioTypes(r);
        RegisterPhysicsTypes(r);
        RegisterToolTypes(r);
        // The loader runs only when the scene is loaded. It reports failure through its return
        // value and the error string, so the exception from BuildScene is turned into both here.
        engine.RegisterScene("Tools", [](Engine& e, std::string& error) {
            try {
                // The last two parse arguments make malformed JSON throw and let the text contain
                // comments.
                BuildScene(e, nlohmann::json::parse(kScene, nullptr, true, true), "tools.json", {});
                return true;
            } catch (const SceneLoadError& x) {
                error = x.what();
                return false;
            }
        });
    }
    ~ToolSceneData() override { SetLogToStderr(true); }

    // Finds a component by its object's path. The path is streamed into both checks so that a
    // failure names the object that is missing or lacks the component.
    template <class T>
    T& On(const std::string& path) {
        Object* o = engine.Find(path);
        EXPECT_NE(o, nullptr) << path;
        T* c = o->GetComponent<T>();
        EXPECT_NE(c, nullptr) << path;
        return *c;
    }

    // Members are destroyed in reverse order, so the input outlives the engine, whose components
    // may read it.
    ScopedInput input;
    Engine engine;
    LogCapture log;
};

TEST_F(ToolSceneData, EveryToolLoadsWithItsSceneFields) {
    // Everything below needs a loaded scene, so a failed load ends the test here and prints the
    // last log line, if there is one, as the reason.
    ASSERT_TRUE(engine.LoadSceneNow("Tools")) << (log.lines().empty() ? "" : log.lines().back());
    auto& clamp = On<LocalPosClamp>("Sponge");
    EXPECT_EQ(clamp.minY, -2);
    EXPECT_EQ(clamp.maxZ, 6);
    auto& drag = On<Drag>("Sponge");
    EXPECT_EQ(drag.speed, 12);
    // The scene gives only the object name "Sponge" for this field, so comparing addresses proves
    // that it was resolved to the LocalPosClamp on that object.
    EXPECT_EQ(drag.l.get(), &clamp);
    auto& controller = On<SpongeDragController>("Sponge");
    EXPECT_EQ(controller.zmax, 7);
    EXPECT_EQ(controller.spongesound.get(), &On<AudioSource>("Sounds/a"));
    // Loading alone must claim the shared instance, as no frame has been run by the test.
    EXPECT_EQ(SpongeDragController::_instance.get(), &controller);
    EXPECT_EQ(On<SpongeDragScript>("Sponge").cleaning.size(), 2u);
    EXPECT_EQ(On<ClampScript>("Props").maxX, 6);
    EXPECT_EQ(On<objLimit>("Props").maxX, 3);
    // Only maxX is given for objLimit in the scene, so maxY still holds its default of 1.
    EXPECT_EQ(On<objLimit>("Props").maxY, 1);
    EXPECT_EQ(On<ClampRadius>("Props").centerPt, Vec3(1, 2, 3));
    EXPECT_EQ(On<Speed>("Props").speed, 7.5f);
    EXPECT_EQ(On<RollerRottaion>("Props/Roller").Factor, 3);
    // The scene sets 2 because the field is 0 on a fresh component, so a value that was not loaded
    // would be noticed.
    EXPECT_EQ(On<VacumeSuckingScript>("Vacuum").hitObj, 2);
    EXPECT_EQ(On<VacumeSuckingScript>("Vacuum").garbage.size(), 1u);
    EXPECT_EQ(On<BubblesScaleUp>("Vacuum").Bubbles.size(), 1u);
    auto& control = On<WaterBallControll>("Water");
    EXPECT_TRUE(control._update);
    // The template pointer is checked first because the next lines read through it. Its object,
    // Ball, is inactive in the scene, and the reference must resolve all the same.
    ASSERT_TRUE(control.WaterBallTemplate);
    EXPECT_EQ(control.WaterBallTemplate->_Speed, 3);
    EXPECT_EQ(control.WaterBallTemplate->_SpeedCurve.size(), 2u);
    // The curve runs from (0, 0) to (1, 1), so a quarter of the way along it gives 0.25.
    EXPECT_FLOAT_EQ(EvaluateCurve(control.WaterBallTemplate->_SpeedCurve, 0.25f), 0.25f);
}

// The text "fast" stands where Drag expects a number. The load must fail as a whole.
TEST_F(ToolSceneData, AFieldOfTheWrongKindIsALoadErrorThatLoadsNothing) {
    engine.RegisterScene("Bad", [](Engine& e, std::string& error) {
        try {
            BuildScene(e, nlohmann::json::parse(R"({"scene": "Bad", "objects": [
                {"name": "Sponge", "components": [{"type": "Drag", "speed": "fast"}]}]})"),
                       "bad.json", {});
            return true;
        } catch (const SceneLoadError& x) {
            error = x.what();
            return false;
        }
    });
    EXPECT_FALSE(engine.LoadSceneNow("Bad"));
    // The Sponge object itself is well formed, so its absence shows that a failed load leaves no
    // partly built objects behind.
    EXPECT_EQ(engine.Find("Sponge"), nullptr);
    // The log must name the offending field, so that whoever edits the scene can find the mistake.
    EXPECT_TRUE(log.Contains("speed"));
}

}  // namespace
}  // namespace sudsy::test
