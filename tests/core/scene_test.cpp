/*
 * Scenes are registered as builder functions that fill the engine and report success or an error
 * text. The tests load them at once or by request at the end of a frame, then check which objects
 * remain, what was logged and when components woke. A failed load must leave the running scene as
 * it was.
 */
#include <gtest/gtest.h>

#include "platform/core/trace.h"
#include "tests/core/engine_fixture.h"

namespace sudsy::test {
namespace {

class Scenes : public EngineTest {
protected:
    Scenes() {
        engine.RegisterScene("A", [](Engine& e, std::string&) {
            e.CreateObject("inA").AddComponent<Recorder>().tagName = "a";
            return true;
        });
        engine.RegisterScene("B", [](Engine& e, std::string&) {
            e.CreateObject("inB").AddComponent<Recorder>().tagName = "b";
            return true;
        });
        engine.RegisterScene("Broken", [](Engine& e, std::string& error) {
            // An object is made before the failure, so a test can check that a half-built scene is
            // not left behind.
            e.CreateObject("half");
            error = "scenes/broken.json: /objects/0: no such thing";
            return false;
        });
    }
};

TEST_F(Scenes, LoadHappensAtTheEndOfTheFrameAndKeepsPersistentObjects) {
    ASSERT_TRUE(engine.LoadSceneNow("A"));
    Object& keeper = engine.CreateObject("keeper");
    engine.DontDestroyOnLoad(keeper);
    // Recording starts after A is loaded, so the one scene event expected below belongs to B.
    trace::Recorder rec;
    Frames(1);
    engine.LoadScene("B");
    EXPECT_NE(engine.Find("inA"), nullptr);  // not yet
    Frames(1);
    EXPECT_EQ(engine.sceneName(), "B");
    EXPECT_EQ(engine.Find("inA"), nullptr);
    EXPECT_NE(engine.Find("inB"), nullptr);
    EXPECT_NE(engine.Find("keeper"), nullptr);
    EXPECT_EQ(engine.time.sceneTime, 0);
    ASSERT_EQ(rec.Of("scene").size(), 1u);
    EXPECT_EQ(rec.Of("scene")[0]["name"], "B");
}

TEST_F(Scenes, UnknownEmptyAndBrokenScenesLeaveTheCurrentSceneRunning) {
    ASSERT_TRUE(engine.LoadSceneNow("A"));
    const char* bad[] = {"", "Nowhere", "Broken"};
    for (const char* name : bad) {
        engine.LoadScene(name);
        Frames(1);
        EXPECT_EQ(engine.sceneName(), "A") << name;
        EXPECT_NE(engine.Find("inA"), nullptr) << name;
        EXPECT_EQ(engine.Find("half"), nullptr) << name;
    }
    EXPECT_TRUE(log.Contains("the scene name is empty"));
    EXPECT_TRUE(log.Contains("no scene named 'Nowhere'"));
    EXPECT_TRUE(log.Contains("scenes/broken.json: /objects/0: no such thing"));
}

TEST_F(Scenes, StagedObjectsWakeAfterTheWholeSceneIsBuilt) {
    engine.RegisterScene("Pair", [](Engine& e, std::string&) {
        e.CreateObject("x").AddComponent<Recorder>().tagName = "x";
        EXPECT_TRUE(Journal().empty());  // nothing wakes mid-build
        e.CreateObject("y").AddComponent<Recorder>().tagName = "y";
        return true;
    });
    ASSERT_TRUE(engine.LoadSceneNow("Pair"));
    // The builder sets the names after AddComponent returns, so seeing x and y here instead of the
    // default r shows that Awake waited for the build to end.
    EXPECT_EQ(Journal(),
              (std::vector<std::string>{"x.Awake", "x.OnEnable", "y.Awake", "y.OnEnable"}));
}

}  // namespace
}  // namespace sudsy::test
