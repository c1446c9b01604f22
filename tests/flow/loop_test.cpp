// The whole loop on the scene files, driven as a player would: first launch, the loading pass,
// the test level played to its hand-off, the next button, the promotion and interstitial pass,
// and the stored level.
#include "tests/flow/flow_fixture.h"

namespace sudsy::test {
namespace {

class LoopTest : public FlowTest {
protected:
    // The first launch goes to the first level; the test level stands in for it.
    LoopTest() { SceneFromFile(kFirstLevel, "test_level.json"); }

    void Scrub(int times) {
        for (int n = 0; n < times; ++n) {
            Tap(Vec2(540, 760));
            Frames(3);
        }
    }
    bool RunUntilEvent(const std::string& event, float seconds) {
        for (int k = 0; k < static_cast<int>(seconds / kDt); ++k) {
            if (!trace.Of(event).empty()) return true;
            engine->Frame(kDt);
        }
        return !trace.Of(event).empty();
    }
};

TEST_F(LoopTest, FirstLaunchThroughALevelAndBackToTheStoredLevel) {
    bool revealedBeforeHandOff = false;
    const int listener = trace::AddListener([&](const nlohmann::json& e) {
        if (e["event"] == "handoff") revealedBeforeHandOff = Shown("BeforeAfterCanvas");
    });

    ASSERT_TRUE(engine->LoadSceneNow(kLoadingScene));
    ASSERT_TRUE(RunUntilScene(kFirstLevel, 3));
    EXPECT_EQ(prefs.GetInt("Begin"), 1);
    EXPECT_EQ(prefs.GetString("SceneName"), kFirstLevel);

    // Scrubbing at once: the test waits for the paint-enabling delay before it passes.
    Scrub(5);
    Object* fillObject = FindAny("LevelCanvas/TaskBar/fill");
    ASSERT_NE(fillObject, nullptr);
    Image& fill = *fillObject->GetComponent<Image>();
    EXPECT_FLOAT_EQ(fill.fillAmount(), 0);
    ASSERT_TRUE(RunUntilEvent("handoff", 6));
    EXPECT_TRUE(revealedBeforeHandOff);
    EXPECT_FLOAT_EQ(fill.fillAmount(), 1);
    trace::RemoveListener(listener);

    Seconds(2);  // the star pop
    ASSERT_TRUE(Click("LevelCanvas/LevelPanel/Backdrop/Content/NextButton"));
    ASSERT_TRUE(RunUntilScene(kLoadingScene, 4));
    Frames(1);
    EXPECT_TRUE(Shown("Canvas/AdsPanel"));
    EXPECT_FALSE(Shown("Canvas/PrivacyButton"));
    ASSERT_TRUE(Click("Canvas/AdsPanel/NextButton"));
    EXPECT_EQ(prefs.GetInt("AdsNumber"), 1);
    ASSERT_TRUE(RunUntilScene(kTestLevel, 3));

    EXPECT_EQ(prefs.GetString("SceneName"), kTestLevel);
    EXPECT_EQ(prefs.GetInt("Diamonds"), 300);
    EXPECT_EQ(prefs.GetInt("LevelCounter"), 2);
    EXPECT_FLOAT_EQ(prefs.GetFloat("FS1"), 0.25f);
    EXPECT_EQ(trace.Of("handoff").size(), 1u);
    EXPECT_EQ(InterstitialRequests(), 1);
    EXPECT_EQ(log.Count("AddCalled"), 1);
    std::vector<std::string> scenes;
    for (const auto& e : trace.Of("scene")) scenes.push_back(e["name"]);
    EXPECT_EQ(scenes,
              (std::vector<std::string>{kLoadingScene, kFirstLevel, kLoadingScene, kTestLevel}));
    // The counter shows the balance in the next level.
    Frames(1);
    EXPECT_EQ(TextAt("LevelCanvas/LevelPanel/Hud/DiamondCounter/Count"), "300");
    EXPECT_EQ(TextAt("LevelCanvas/LevelPanel/Hud/LevelLabel"), "Level : 2");
}

// What the bot needs from the game: object points through the main camera, UI element centres.
class FlowScriptWorld : public ScriptWorld {
public:
    explicit FlowScriptWorld(Engine& engine) : engine_(engine) {}
    std::optional<Vec2> ObjectScreenPoint(const std::string& name) override {
        Object* o = engine_.Find(name);
        Camera* camera = Camera::main();
        if (o == nullptr || camera == nullptr) return std::nullopt;
        const Vec3 p = camera->WorldToScreenPoint(o->transform().position());
        if (p.z <= 0) return std::nullopt;
        return Vec2(p.x, p.y);
    }
    std::optional<ScreenRect> ObjectScreenBounds(const std::string&) override {
        return std::nullopt;
    }
    std::optional<Vec2> UiElementCenter(const std::string& name) override {
        return sudsy::UiElementCenter(engine_, name);
    }
    const std::string& CurrentScene() override { return engine_.sceneName(); }
    double SceneTime() override { return engine_.time.sceneTime; }

private:
    Engine& engine_;
};

TEST_F(LoopTest, TheTestLevelBotPlaysFromTheLevelBackToItself) {
    const ScriptLoad load =
        LoadInputScript(std::string(SUDSY_SOURCE_DIR) + "/scenes/test_level.bot.json");
    ASSERT_TRUE(load) << load.error;
    FlowScriptWorld world(*engine);
    ScriptPlayer bot(*load.script, world, input.input());
    // The bot plays into the input before each frame reads it.
    engine->AddPhaseHandler(Phase::Input, phase_order::kScriptFeed, [&] { bot.Update(kDt); });

    StartTestLevel();
    for (int k = 0; k < 60 * 30 && !bot.done(); ++k) engine->Frame(kDt);
    ASSERT_EQ(bot.status(), ScriptStatus::Finished) << bot.message();
    EXPECT_EQ(trace.Of("handoff").size(), 1u);
    EXPECT_EQ(prefs.GetInt("Diamonds"), 300);
    EXPECT_EQ(InterstitialRequests(), 1);
    EXPECT_EQ(engine->sceneName(), kTestLevel);
}

}  // namespace
}  // namespace sudsy::test
