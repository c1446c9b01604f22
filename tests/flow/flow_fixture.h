#pragma once
// A headless game for the flow tests: the real scene files, prefs in memory, the simulated ads
// package and haptics, the trace and the log.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ads/ads_layer.h"
#include "flow/flow.h"
#include "levels/frame/frame.h"
#include "levels/frame/test_level.h"
#include "platform/ads/ads.h"
#include "platform/audio/audio_source.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/trace.h"
#include "platform/haptics/haptics.h"
#include "platform/input/input.h"
#include "platform/io/scene_file.h"
#include "platform/prefs/prefs.h"
#include "platform/render/camera.h"
#include "platform/render/render.h"
#include "platform/tween/tween.h"
#include "platform/ui/ui.h"
#include "platform/web/web.h"

namespace sudsy::test {

inline void RegisterFlowTestTypes() {
    static bool done = false;
    if (done) return;
    done = true;
    TypeRegistry& r = TypeRegistry::Global();
    RegisterTweenTypes(r);
    RegisterUiTypes(r);
    RegisterCameraTypes(r);
    RegisterRenderTypes(r);
    RegisterRenderAssets();
    RegisterAudioTypes(r);
    RegisterAudioAssets();
    RegisterAdsLayerTypes(r);
    RegisterFlowTypes(r);
    RegisterFrameTypes(r);
}

class FlowTest : public ::testing::Test {
protected:
    static constexpr float kDt = 1.0f / 60.0f;

    FlowTest() {
        SetLogToStderr(false);
        RegisterFlowTestTypes();
        Prefs::SetCurrent(&prefs);
        haptics::Haptics::SetCurrent(&haptics);
        web::SetMode(web::Mode::Record);
        NewRun();
    }
    ~FlowTest() override {
        engine.reset();
        ads.reset();
        ads::Mediation::SetCurrent(nullptr);
        haptics::Haptics::SetCurrent(nullptr);
        Prefs::SetCurrent(nullptr);
        SetGameLinks(web::Links::Defaults());
        SetLogToStderr(true);
    }

    // A new run of the game on the same saved preferences (an app restart).
    void NewRun() {
        engine.reset();
        ads.reset();
        ads::AdsSettings settings = ads::AdsSettings::Defaults();
        settings.headlessConsent = ads::HeadlessConsent::Granted;
        ads = std::make_unique<ads::Mediation>(settings, prefs);
        ads->SetHeadless(true);
        ads::Mediation::SetCurrent(ads.get());
        engine = std::make_unique<Engine>();
        Engine& e = *engine;
        input.input().BeginFramesOf(e);
        // As the app does: outside services call back after the frame handlers.
        e.AddPhaseHandler(Phase::Tweens, phase_order::kOutsideCallbacks, [this, &e] {
            ads->Update(e.time.unscaledDeltaTime);
            haptics.Update(e.time.unscaledDeltaTime);
        });
        RegisterSceneFiles(e, std::string(SUDSY_SOURCE_DIR) + "/scenes");
        // The first level is another module's scene: an empty stand-in keeps these tests apart.
        StandInScene(kFirstLevel);
    }

    void StandInScene(const std::string& name) {
        engine->RegisterScene(name, [name](Engine& en, std::string&) {
            en.CreateObject("StandIn " + name);
            return true;
        });
    }

    // Plays `scene` under `name` (the loop test plays the test level as the first level).
    void SceneFromFile(const std::string& name, const std::string& file) {
        const std::string path = std::string(SUDSY_SOURCE_DIR) + "/scenes/" + file;
        engine->RegisterScene(name, [path](Engine& en, std::string& error) {
            try {
                BuildScene(en, ReadJsonFile(path), path,
                           {std::string(SUDSY_SOURCE_DIR) + "/scenes/prefabs"});
            } catch (const std::exception& ex) {
                error = ex.what();
                return false;
            }
            return true;
        });
    }

    void Frames(int n) {
        for (int k = 0; k < n; ++k) engine->Frame(kDt);
    }
    // Frames covering `seconds` of unscaled time.
    void Seconds(float seconds) { Frames(static_cast<int>(seconds / kDt + 0.5f)); }
    // Runs frames until the scene is `name` (at most `seconds`); true if it got there.
    bool RunUntilScene(const std::string& name, float seconds) {
        for (int k = 0; k < static_cast<int>(seconds / kDt); ++k) {
            if (engine->sceneName() == name) return true;
            engine->Frame(kDt);
        }
        return engine->sceneName() == name;
    }

    // An object by path, active or not.
    Object* FindAny(const std::string& path) {
        const auto slash = path.find('/');
        for (const auto& o : engine->objects()) {
            if (!o->alive() || o->transform().parent() != nullptr) continue;
            if (o->name != path.substr(0, slash)) continue;
            if (slash == std::string::npos) return o.get();
            if (Transform* t = o->transform().Find(path.substr(slash + 1))) return &t->object();
        }
        return nullptr;
    }
    bool Shown(const std::string& path) {
        Object* o = FindAny(path);
        return o != nullptr && o->activeInHierarchy();
    }

    int InterstitialRequests() const {
        int n = 0;
        for (const auto& e : trace.Of("ad"))
            // The closing of a shown ad is a second event, with the time it was up.
            if (e["request"] == "interstitial" && !e.contains("seconds_shown")) ++n;
        return n;
    }

    // A press and release in one frame: a tap at a screen point.
    void Tap(Vec2 point) {
        input.input().PointerDown(point);
        input.input().PointerUp(point);
        engine->Frame(kDt);
    }
    // Clicks the named UI element as a player would; false if it is not on screen.
    bool Click(const std::string& element) {
        const std::optional<Vec2> at = UiElementCenter(*engine, element);
        if (!at) return false;
        Tap(*at);
        return true;
    }

    // Starts the test level as if the loading scene had passed.
    void StartTestLevel() {
        PrepareFreshRun(*engine, kTestLevel);
        ASSERT_TRUE(engine->LoadSceneNow(kTestLevel));
        Frames(1);
        ASSERT_TRUE(LevelCompleteScript::i);
    }
    LevelCompleteScript& Screen() { return *LevelCompleteScript::i; }
    std::string TextAt(const std::string& path) {
        Object* o = FindAny(path);
        Text* t = o != nullptr ? o->GetComponent<Text>() : nullptr;
        return t != nullptr ? t->text : "(no text at " + path + ")";
    }

    static constexpr const char* kTestLevel = "Test Level";
    static constexpr const char* kPanel = "LevelCanvas/LevelPanel";
    static constexpr const char* kContent = "LevelCanvas/LevelPanel/Backdrop/Content";

    Prefs prefs;
    ScopedInput input;
    haptics::Haptics haptics;
    std::unique_ptr<ads::Mediation> ads;
    trace::Recorder trace;
    LogCapture log;
    std::unique_ptr<Engine> engine;
};

}  // namespace sudsy::test
