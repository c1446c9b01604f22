// The UI from scene files: fields, bindings and sprites by name, load errors, copies of prefabs,
// tweens on UI targets, and a scripted click.
#include "platform/core/trace.h"
#include "platform/io/scene_file.h"
#include "tests/ui/ui_fixture.h"

namespace sudsy::ui_test {
namespace {

using nlohmann::json;

// The bindings name their targets by path, so LevelComplete sits outside Canvas as a root object
// of its own. The order of entries matters too: the error path /objects/1/children/1/components/2
// means Canvas, then Next, then its Button, counting from zero. BadUiScenes edits this text by
// exact match, so a change of spacing or key order here must be repeated in its cases.
const char* kScene = R"({
  "scene": "UiScene",
  "assets": [{"name": "Green", "kind": "sprite", "shape": "roundedRect", "color": "#33cc33"}],
  "objects": [
    {"name": "LevelComplete", "components": [{"type": "UiProbe"}]},
    {"name": "Canvas", "components": [{"type": "Canvas", "sortOrder": 2}], "children": [
      {"name": "fill", "components": [
        {"type": "RectTransform", "anchorMin": [0, 1], "anchorMax": [1, 1],
         "anchoredPosition": [0, -100], "sizeDelta": [-200, 60]},
        {"type": "Image", "sprite": "Green", "imageType": "Filled", "fillMethod": "Horizontal",
         "fillAmount": 1.5, "color": [1, 1, 1, 0.5]}]},
      {"name": "Next", "components": [
        {"type": "RectTransform", "anchoredPosition": [0, -400], "sizeDelta": [500, 160]},
        {"type": "Image"},
        {"type": "Button", "onClick": [
          {"object": "LevelComplete", "component": "UiProbe", "call": "Say", "arg": "Tile Floor"},
          {"object": "Canvas/Next", "call": "SetActive", "arg": false}]}],
       "children": [
        {"name": "Label", "components": [
          {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
          {"type": "Text", "text": "Next", "fontSize": 64, "alignment": "MiddleCenter",
           "raycastTarget": false}]}]},
      {"name": "Hold", "components": [
        {"type": "RectTransform", "anchoredPosition": [0, 400]},
        {"type": "Image"},
        {"type": "EventTrigger",
         "pointerDown": [{"object": "LevelComplete", "component": "UiProbe", "call": "Count", "arg": 1}],
         "pointerUp": [{"object": "LevelComplete", "component": "UiProbe", "call": "Count", "arg": 0}]}]}
    ]}
  ]
})";

// Adds loading from JSON text to the UI fixture, so a test can start from kScene or from an
// altered copy of it.
class SceneUi : public UiTest {
protected:
    // Loads `text` as the scene "T"; returns the load error, empty on success.
    std::string Load(const std::string& text) {
        std::string error;
        // The builder keeps its own copy of the text, so it does not depend on the caller's string
        // staying alive.
        engine.RegisterScene("T", [text](Engine& e, std::string& err) {
            try {
                // The flags after the null callback make a syntax error throw and let comments in
                // the JSON through. The name "ui.json" is no file on disk; it is what load errors
                // quote, and BadUiScenes looks for it.
                BuildScene(e, json::parse(text, nullptr, true, true), "ui.json", {});
                return true;
            } catch (const SceneLoadError& x) {
                // The message leaves through `err`, while Load picks it up again from the log
                // lines.
                err = x.what();
                return false;
            }
        });
        // The capture must exist before the load starts, because LoadSceneNow returns just a bool
        // and the reason for a failure is read from what was logged meanwhile.
        LogCapture log;
        if (engine.LoadSceneNow("T")) return "";
        for (const auto& l : log.lines()) error += l + "\n";
        // A failure that logged nothing still gives a text, so an empty string keeps meaning
        // success.
        return error.empty() ? "failed" : error;
    }
    // Looks the probe up afresh on each call and checks nothing on the way, so call it only after
    // Load has returned an empty string.
    Probe& probe() { return *engine.Find("LevelComplete")->GetComponent<Probe>(); }
};

TEST_F(SceneUi, ASceneFileBuildsACanvasWhoseButtonsCallByName) {
    ASSERT_EQ(Load(kScene), "");
    Object& fill = *engine.Find("Canvas/fill");
    const Image& image = *fill.GetComponent<Image>();
    EXPECT_EQ(image.fillAmount(), 1) << "1.5 in the scene reads as full";
    EXPECT_EQ(image.imageType, ImageType::Filled);
    EXPECT_EQ(image.fillMethod, FillMethod::Horizontal);
    // An ASSERT, because the next line reads through the sprite.
    ASSERT_TRUE(image.sprite);
    EXPECT_EQ(image.sprite->shape, SpriteShape::RoundedRect);
    EXPECT_EQ(engine.Find("Canvas")->GetComponent<Canvas>()->sortOrder, 2);
    EXPECT_EQ(engine.Find("Canvas/Next/Label")->GetComponent<Text>()->alignment,
              TextAlign::MiddleCenter);

    const auto next = UiElementCenter(engine, "Next");
    ASSERT_TRUE(next);
    // Next is offset by (0, -400) from the middle of the 1080 by 1920 screen: 540 + 0 and 960 -
    // 400. Screen y therefore grows upwards.
    EXPECT_EQ(*next, Vec2(540, 560));
    // Started after the load and right before the tap, so the count below covers just what the tap
    // caused.
    trace::Recorder trace;
    Tap(*next);
    EXPECT_EQ(probe().calls, std::vector<std::string>{"Say Tile Floor"});
    // The button is inactive by now, so it is reached through its parent's transform.
    EXPECT_FALSE(engine.Find("Canvas")->transform().Find("Next")->object().activeSelf())
        << "the second binding hid the button";
    // One tap gives three entries: press, release and click.
    ASSERT_EQ(trace.Of("ui").size(), 3u);

    // Hold lies 400 above the middle, at (540, 1360), well clear of Next. Its two triggers pass 1
    // and 0 to the same operation, which tells the press from the release in the record.
    const Vec2 hold = *UiElementCenter(engine, "Hold");
    Press(hold);
    Release(hold);
    // The probe never clears its record, so the call from the tap still comes first.
    EXPECT_EQ(probe().calls, (std::vector<std::string>{"Say Tile Floor", "Count 1", "Count 0"}));
}

// One way to spoil kScene. `name` becomes part of the test's name, so it must be unique and made
// of letters and digits; `message` need only be a part of the error.
struct BadScene {
    const char* name;
    const char* from;  // text in kScene to replace
    const char* to;
    const char* message;
};

class BadUiScenes : public SceneUi, public ::testing::WithParamInterface<BadScene> {};

// Runs once per BadScene: replaces one piece of kScene, loads the result, and expects an error
// that holds both the file name and the message.
TEST_P(BadUiScenes, NameTheFileThePathAndWhatIsWrongAndLoadNothing) {
    const BadScene& c = GetParam();
    std::string text = kScene;
    // Finds the first match only, so `from` must be long enough to hit the intended spot. "call"
    // alone would land on the first binding, whichever case was meant.
    const size_t at = text.find(c.from);
    // Stops a case whose text has drifted away from kScene; replacing at npos would throw
    // std::out_of_range instead of naming the case.
    ASSERT_NE(at, std::string::npos) << c.from;
    text.replace(at, std::string(c.from).size(), c.to);
    const std::string error = Load(text);
    EXPECT_NE(error.find("ui.json"), std::string::npos) << error;
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
    // Most of these mistakes sit deep inside Canvas, yet no Canvas may be left behind: a scene
    // loads whole or not at all.
    EXPECT_EQ(engine.Find("Canvas"), nullptr);
}

// Each replacement leaves valid JSON, so the loader's own checks are what fails; NoCall, for one,
// removes the comma along with the key. UnknownOperation quotes the full list of operations in
// alphabetical order, not in the order Probe::Type adds them, so a new operation on Probe means
// editing that message.
INSTANTIATE_TEST_SUITE_P(
    Ui, BadUiScenes,
    ::testing::Values(
        BadScene{"UnknownOperation", "\"call\": \"Say\"", "\"call\": \"Sing\"",
                 "/objects/1/children/1/components/2/onClick: [0]: UiProbe has no operation 'Sing' "
                 "(operations: Count, Flag, HideSelf, Hit, Say, Scale)"},
        BadScene{"MissingComponent", "\"component\": \"UiProbe\", \"call\": \"Say\"",
                 "\"component\": \"LevelCompleteScript\", \"call\": \"Say\"",
                 "object 'LevelComplete' has no LevelCompleteScript"},
        BadScene{"MissingObject",
                 "{\"object\": \"LevelComplete\", \"component\": \"UiProbe\", \"call\": \"Say\"",
                 "{\"object\": \"Nobody\", \"component\": \"UiProbe\", \"call\": \"Say\"",
                 "no object at path 'Nobody'"},
        BadScene{"ArgOfTheWrongKind", "\"arg\": \"Tile Floor\"", "\"arg\": [1, 2]",
                 "\"arg\" must be a string, a number or a bool, not an array"},
        BadScene{"UnknownBindingKey", "\"arg\": \"Tile Floor\"", "\"args\": \"Tile Floor\"",
                 "unknown key \"args\" of a binding"},
        BadScene{"NoCall", "\"call\": \"Say\", ", "", "a binding needs the name of its \"call\""},
        BadScene{"SetActiveWithoutABool", "\"call\": \"SetActive\", \"arg\": false",
                 "\"call\": \"SetActive\"", "SetActive takes \"arg\": true or false"},
        BadScene{"UnknownFillMethod", "\"fillMethod\": \"Horizontal\"",
                 "\"fillMethod\": \"Sideways\"",
                 "unknown value \"Sideways\" (expected one of Horizontal, Vertical, Radial90, "
                 "Radial180, Radial360)"},
        BadScene{"EnumOutOfRange", "\"imageType\": \"Filled\"", "\"imageType\": 7",
                 "expected a number from 0 to 3, found 7"},
        BadScene{"BadSprite", "\"shape\": \"roundedRect\"", "\"shape\": \"blob\"",
                 "/assets/0: \"shape\": unknown shape \"blob\""}),
    [](const ::testing::TestParamInfo<BadScene>& p) { return std::string(p.param.name); });

// The button's binding points at a probe inside the panel being copied. The copy's binding must
// follow to the copied probe and not keep calling the original.
TEST_F(UiTest, ACopiedPanelsBindingsCallIntoTheCopy) {
    Object& canvas = MakeCanvas();
    Object& panel = MakeElement("Panel", canvas, {{-300, 0}, {300, 300}});
    Probe& original = panel.AddComponent<Probe>();
    MakeButton("Ok", panel, original, "Hit");

    Object& copy = engine.Instantiate(panel, &canvas.transform());
    // The copy must be moved off the original for the tap to tell them apart. The panels are 300
    // wide with centres at x = 540 - 300 = 240 and 540 + 300 = 840, so they span 90 to 390 and 690
    // to 990.
    copy.GetComponent<RectTransform>()->SetAnchoredPosition({300, 0});
    // Both panels hold an "Ok", so the search starts from the copy.
    Object& copyButton = copy.transform().Find("Ok")->object();
    Tap(Centre(copyButton));
    EXPECT_TRUE(original.calls.empty());
    EXPECT_EQ(copy.GetComponent<Probe>()->calls, std::vector<std::string>{"Hit"});
}

TEST_F(UiTest, FadeFillAndAnchoredTweensDriveUiElements) {
    Object& canvas = MakeCanvas();
    Object& award = MakeElement("Award", canvas);
    Image& image = *award.GetComponent<Image>();
    image.SetFillAmount(0.9f);
    // Starts transparent, so the fade has the whole way from 0 to 1 to go.
    image.color.a = 0;
    RectTransform& label = *MakeElement("BeforeText", canvas).GetComponent<RectTransform>();

    // Aims at 0.9 + 0.25 = 1.15, past the full amount, to show that the value ends at 1.
    tween::FillAmount(image, image.fillAmount() + 0.25f, 0.5f);
    tween::Fade(image, 1, 0.25f);
    tween::AnchorPosX(label, -290, 0.25f).SetEase(Ease::Linear);
    // 40 frames of 1/60 second are about 0.67 seconds, enough for the longest tween, which takes
    // 0.5 seconds or 30 frames.
    for (int i = 0; i < 40; ++i) Frame();
    EXPECT_EQ(image.fillAmount(), 1) << "a full picture stays full";
    EXPECT_EQ(image.color.a, 1);
    EXPECT_EQ(label.anchoredPosition(), Vec2(-290, 0));
    // The tween has to move the element on screen as well as change its field: 540 - 290 = 250.
    EXPECT_EQ(Centre(label.object()), Vec2(250, 960));
}

// What a script asks of the game, answered by the UI.
class UiWorld : public ScriptWorld {
public:
    explicit UiWorld(Engine& e) : engine_(e) {}
    // The scripts here aim at UI elements by name, so the two questions about scene objects get no
    // answer.
    std::optional<Vec2> ObjectScreenPoint(const std::string&) override { return std::nullopt; }
    std::optional<ScreenRect> ObjectScreenBounds(const std::string&) override {
        return std::nullopt;
    }
    std::optional<Vec2> UiElementCenter(const std::string& name) override {
        // The qualification is needed: inside the class the bare name finds this method, which
        // takes one argument, and the call would not compile.
        return sudsy::UiElementCenter(engine_, name);
    }
    const std::string& CurrentScene() override { return engine_.sceneName(); }
    double SceneTime() override { return engine_.time.sceneTime; }

private:
    Engine& engine_;
};

// Drives the same scene through a script instead of direct pointer calls. Hold comes first this
// time, so the expected calls are in the reverse order of the first test.
TEST_F(SceneUi, AScriptClicksButtonsByNameAndTheTraceShowsIt) {
    ASSERT_EQ(Load(kScene), "");
    const auto script = ParseInputScript(R"({"steps": [
        {"hold": {"ui": "Hold"}, "seconds": 0.1},
        {"click": "Next"},
        {"wait_frames": 2}]})",
                                         "test");
    ASSERT_TRUE(script) << script.error;
    UiWorld world(engine);
    ScriptPlayer player(*script.script, world, in());
    // The player feeds its input inside the frame's Input phase, one step of kFrame per frame. The
    // handler holds `player` by reference, so no frame may run once the player is gone.
    engine.AddPhaseHandler(Phase::Input, phase_order::kScriptFeed, [&] { player.Update(kFrame); });
    trace::Recorder trace;
    // The limit of 60 frames, one second, makes a stuck script fail at the status check below
    // instead of looping for ever.
    for (int i = 0; i < 60 && !player.done(); ++i) Frame();
    ASSERT_EQ(player.status(), ScriptStatus::Finished) << player.message();

    EXPECT_EQ(probe().calls, (std::vector<std::string>{"Count 1", "Count 0", "Say Tile Floor"}));
    std::vector<std::string> seen;
    // Hold has an EventTrigger but no Button, and its press and release are not followed by a
    // click; Next gives all three.
    for (const auto& e : trace.Of("ui"))
        seen.push_back(e["action"].get<std::string>() + " " + e["object"].get<std::string>());
    EXPECT_EQ(seen, (std::vector<std::string>{"press Hold", "release Hold", "press Next",
                                              "release Next", "click Next"}));
}

}  // namespace
}  // namespace sudsy::ui_test
