/*
 * Drives PresetTween, a component whose fields describe a tween, through direct calls, commands by
 * name, ids and scene data. The fields are set before the engine runs a frame; Start then makes
 * the tween, which takes its first step in the following frame, so a half-second preset lands at
 * frame 31. Further tests check what restarting, copying and destroying a preset do to its tween.
 * The last ones build presets from JSON and check that a wrong name fails the whole load.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/io/scene_file.h"
#include "tests/tween/tween_fixture.h"

namespace sudsy::test {
namespace {

class PresetTest : public TweenTest {
protected:
    // A preset on a new object; fields are set before its Start (the first frame).
    PresetTween& Preset(const std::string& objectName, PresetKind kind, Vec3 end, float duration) {
        // Reusing an object by name lets two presets sit on one object, as the roller test needs.
        Object* o = engine.Find(objectName);
        if (o == nullptr) o = &engine.CreateObject(objectName);
        auto& p = o->AddComponent<PresetTween>();
        p.kind = kind;
        p.endValue = end;
        p.duration = duration;
        p.ease = Ease::Linear;
        return p;
    }
    // An endless spin about y by a turn a second, the way `sign` says, from wherever it is.
    PresetTween& Spin(const std::string& objectName, const std::string& id, float sign) {
        auto& p = Preset(objectName, PresetKind::LocalRotate, {0, 360 * sign, 0}, 1);
        p.rotateMode = RotateMode::FullTurn;
        // Relative with incremental loops adds a turn to wherever the last one ended, so the spin
        // does not jump between loops.
        p.relative = true;
        p.loops = -1;
        p.loopType = LoopType::Incremental;
        p.id = id;
        p.autoPlay = false;
        return p;
    }
    static float Y(Object& o) { return o.transform().localEulerAngles().y; }
};

TEST_F(PresetTest, AnAutoPlayPresetStartsWithItsObjectAndLands) {
    auto& p = Preset("Brush", PresetKind::LocalMove, {0, 5, 0}, 0.5f);
    Frames(1);  // Start: the tween is made and waits for the next frame
    Frames(29);
    EXPECT_NEAR(p.transform().localPosition().y, 5 * 29 / 30.0f, 1e-3);
    Frames(1);
    EXPECT_EQ(p.transform().localPosition().y, 5);
    EXPECT_TRUE(p.tween().IsComplete()) << "kept, so it can be restarted";
}

TEST_F(PresetTest, ACommandByNameDrivesAPresetThatDoesNotAutoPlay) {
    auto& p = Preset("CleanPlane", PresetKind::Scale, {2, 2, 2}, 1);
    p.autoPlay = false;
    Frames(30);
    EXPECT_EQ(p.transform().localScale(), Vec3(1));
    ASSERT_TRUE(engine.Call(p, "Play"));
    Frames(30);
    EXPECT_NEAR(p.transform().localScale().x, 1.5f, 1e-3);
    ASSERT_TRUE(engine.Call(p, "Pause"));
    Frames(30);
    EXPECT_NEAR(p.transform().localScale().x, 1.5f, 1e-3);
    ASSERT_TRUE(engine.Call(p, "Complete"));
    EXPECT_EQ(p.transform().localScale(), Vec3(2));
}

TEST_F(PresetTest, PlayAndPauseByIdTurnTheRollerOneWayOrTheOther) {
    Spin("RollerCylinder", "360", +1);
    Spin("RollerCylinder", "-360", -1);
    Object& roller = *engine.Find("RollerCylinder");
    Frames(1);
    // This preset is already still, as autoPlay is off, yet it is counted: the result is the
    // number matched, not the number changed.
    EXPECT_EQ(tween::PauseById("-360"), 1);
    EXPECT_EQ(tween::PlayById("360"), 1);
    Frames(15);
    EXPECT_NEAR(Y(roller), 90, 1e-2);
    tween::PauseById("360");
    // This spin sets out from the 90 degrees the other one reached, so half a second turns it to
    // 90 - 180 = -90. That may be read back as 270, hence the remainder below.
    tween::PlayById("-360");
    Frames(30);
    EXPECT_NEAR(std::remainder(Y(roller) - (90 - 180), 360.0f), 0, 1e-2);
    tween::PauseById("-360");
    tween::PauseById("360");
    const float held = Y(roller);
    Frames(30);
    EXPECT_EQ(Y(roller), held);
}

TEST_F(PresetTest, ByIdReachesEveryObjectWhileOnAnObjectReachesOnlyThatOne) {
    Object& a = engine.CreateObject("a");
    Object& b = engine.CreateObject("b");
    Spin("a", "360", +1);
    Spin("b", "360", +1);
    Frames(1);
    EXPECT_EQ(tween::PlayById(a, "360"), 1);
    Frames(15);
    EXPECT_NEAR(Y(a), 90, 1e-2);
    EXPECT_EQ(Y(b), 0);
    // The result is 2 although a is already turning; a goes on from 90 to 180 while b makes its
    // first quarter turn.
    EXPECT_EQ(tween::PlayById("360"), 2);
    Frames(15);
    EXPECT_NEAR(Y(a), 180, 1e-2);
    EXPECT_NEAR(Y(b), 90, 1e-2);
    EXPECT_EQ(tween::PlayById("nothing"), 0);
}

TEST_F(PresetTest, APauseByIdBeforeStartKeepsAnAutoPlayPresetStill) {
    auto& idle = Preset("Vacum", PresetKind::LocalMove, {3, 0, 0}, 1);
    idle.id = "B";
    // No frame has run, so Start has not been called, yet the id is found and the pause outlasts
    // the Start that would have played the tween.
    EXPECT_EQ(tween::PauseById("B"), 1);
    Frames(60);
    EXPECT_EQ(idle.transform().localPosition().x, 0);
    tween::PlayById("B");
    Frames(60);
    EXPECT_EQ(idle.transform().localPosition().x, 3);
}

TEST_F(PresetTest, RestartReplaysAFinishedPresetEvenOneThatWasDropped) {
    auto& kept = Preset("roler", PresetKind::LocalMove, {0, 0, 6.51f}, 0.5f);
    auto& dropped = Preset("door", PresetKind::LocalMove, {0, 1, 0}, 0.5f);
    dropped.autoKill = true;
    Frames(40);
    EXPECT_FALSE(dropped.tween().IsActive());
    kept.Play();  // a finished preset stays at its end on Play
    Frames(5);
    EXPECT_EQ(kept.transform().localPosition().z, 6.51f);
    // The new position tells the two cases apart: kept goes back to its old start at 0, while
    // dropped is built again from y 2 towards 1 and stands at 1.5 halfway.
    dropped.transform().SetLocalPosition({0, 2, 0});
    ASSERT_TRUE(engine.Call(kept, "Restart"));
    ASSERT_TRUE(engine.Call(dropped, "Restart"));
    EXPECT_EQ(kept.transform().localPosition().z, 0);
    Frames(15);
    EXPECT_NEAR(kept.transform().localPosition().z, 6.51f / 2, 1e-3);
    EXPECT_NEAR(dropped.transform().localPosition().y, 1.5f, 1e-3)
        << "made afresh, from where it is now";
    Frames(15);
    EXPECT_EQ(kept.transform().localPosition().z, 6.51f);
}

TEST_F(PresetTest, APropertyPresetTweensTheComponentThatHasThePropertyOrSaysWhatIsMissing) {
    Object& panel = engine.CreateObject("LevelPanel");
    auto& g = panel.AddComponent<Gauge>();
    auto& fade = panel.AddComponent<PresetTween>();
    fade.kind = PresetKind::Fade;
    // Fade takes its end from this single number, where the moving presets use endValue.
    fade.endValueFloat = 1;
    fade.duration = 0.25f;
    Object& bare = engine.CreateObject("bare");
    auto& zoom = bare.AddComponent<PresetTween>();
    zoom.kind = PresetKind::FieldOfView;
    Frames(20);
    EXPECT_EQ(g.a, 1);
    EXPECT_FALSE(zoom.tween().IsActive());
    EXPECT_EQ(log.Count("PresetTween on 'bare': a FieldOfView preset needs a component that has a "
                        "field of view on 'bare'"),
              1);
    zoom.Play();  // harmless
}

TEST_F(PresetTest, ACopiedObjectGetsATweenOfItsOwn) {
    auto& p = Preset("template", PresetKind::LocalMove, {4, 0, 0}, 1);
    Frames(1);
    // p has already made its tween, so the copy has to make its own in its own Start instead of
    // sharing. It stays one step behind: 30 steps give 2 where p's 31 give 2.07.
    Object& copy = engine.Instantiate(p.object());
    Frames(1);
    Frames(30);
    EXPECT_NEAR(p.transform().localPosition().x, 4 * 31 / 60.0f, 1e-3);
    EXPECT_NEAR(copy.transform().localPosition().x, 2, 1e-3);  // started one frame later
    copy.GetComponent<PresetTween>()->Pause();
    // With a shared tween, pausing the copy would hold p at 2.07; instead p reaches 4 * 41 / 60 =
    // 2.73.
    Frames(10);
    EXPECT_GT(p.transform().localPosition().x, 2.5f);
}

TEST_F(PresetTest, DestroyingThePresetStopsItsTween) {
    auto& p = Preset("Spark", PresetKind::LocalMove, {10, 0, 0}, 1);
    Object& o = p.object();
    Frames(30);
    // Removes just the component; the object stays, so its x can still be read afterwards.
    engine.Destroy(&p);
    Frames(1);
    const float x = o.transform().localPosition().x;
    Frames(60);
    EXPECT_EQ(o.transform().localPosition().x, x);
    EXPECT_EQ(runner().active(), 0);
}

class PresetSceneTest : public PresetTest {
protected:
    // The tween types must be in the global registry before Load, so that scene data can name
    // PresetTween.
    PresetSceneTest() { RegisterTweenTypes(TypeRegistry::Global()); }
    bool Load(const char* text) {
        const nlohmann::json doc = nlohmann::json::parse(text, nullptr, true, true);
        // doc is captured by value, so the registered builder has its own copy once Load's local
        // is gone.
        engine.RegisterScene("s", [doc](Engine& e, std::string& error) {
            try {
                BuildScene(e, doc, "s.json", {});
            } catch (const SceneLoadError& x) {
                error = x.what();
                return false;
            }
            return true;
        });
        return engine.LoadSceneNow("s");
    }
};

TEST_F(PresetSceneTest, AScenePresetNamesItsKindEaseLoopAndModeAndPlays) {
    ASSERT_TRUE(Load(R"({
        "scene": "s",
        "objects": [{"name": "pivot", "components": [{
            "type": "PresetTween", "kind": "LocalRotate", "endValue": [0, 360, 0],
            "duration": 0.05, "ease": "Linear", "loops": -1, "loopType": "Incremental",
            "rotateMode": "FullTurn", "id": "spin"}]}]
    })"))
        << log.lines().back();
    Object& pivot = *engine.Find("pivot");
    // 0.05 s is three frames, so after Start's frame a single step turns 360 / 3 = 120 degrees.
    Frames(2);
    EXPECT_NEAR(pivot.transform().localEulerAngles().y, 120, 1e-2);
    tween::PauseById("spin");
    Frames(5);
    EXPECT_NEAR(pivot.transform().localEulerAngles().y, 120, 1e-2);
}

TEST_F(PresetSceneTest, AnUnknownEaseNameFailsTheLoadNamingThePathAndTheKnownNames) {
    EXPECT_FALSE(Load(R"({
        "scene": "s",
        "objects": [{"name": "pivot", "components": [{"type": "PresetTween", "ease": "OutBak"}]}]
    })"));
    // Stops the test if nothing was logged, since back() on an empty container is undefined.
    ASSERT_FALSE(log.lines().empty());
    const std::string& line = log.lines().back();
    EXPECT_NE(line.find("s.json"), std::string::npos) << line;
    EXPECT_NE(line.find("/objects/0/components/0/ease"), std::string::npos) << line;
    EXPECT_NE(line.find("unknown ease 'OutBak'"), std::string::npos) << line;
    // The misspelt 'OutBak' does not contain this text, so a match has to come from the list of
    // known names.
    EXPECT_NE(line.find("OutBack"), std::string::npos) << line;
    EXPECT_EQ(engine.Find("pivot"), nullptr) << "nothing of a failed load is kept";
}

}  // namespace
}  // namespace sudsy::test
