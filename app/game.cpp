/*
 * Starts, steps and ends one run of the game. Boot turns the options into an engine, its services
 * and a first scene, stopping at the first failure with a message; Frame then advances the engine,
 * whose phases call the services. An input script feeds the same Input the game reads and asks
 * about the scene through GameScriptWorld. A recorder listens to that Input, and its recording can
 * be replayed with the same seed, scene, save and frame lengths. Shutdown writes out what is left,
 * and the destructor then withdraws the shared pointers to the services.
 */
#include "app/game.h"

#include <cstdio>
#include <filesystem>

#include "app/data_dir.h"
#include "app/data_lock.h"
#include "app/path_checks.h"
#include "app/play_recorder.h"
#include "flow/focus_pause.h"
#include "flow/game_links.h"
#include "flow/run_state.h"
#include "levels/frame/frame.h"
#include "platform/ads/ads.h"
#include "platform/ads/overlay.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/clip_cache.h"
#include "platform/core/log.h"
#include "platform/core/trace.h"
#include "platform/haptics/haptics.h"
#include "platform/input/input.h"
#include "platform/io/scene_file.h"
#include "platform/prefs/prefs.h"
#include "platform/render/camera.h"
#include "platform/render/renderer.h"
#include "platform/ui/ui.h"
#include "platform/web/web.h"

namespace sudsy {

namespace {

constexpr const char* kFirstScene = "Loading";

// What the input script asks of the running game.
class GameScriptWorld : public ScriptWorld {
public:
    GameScriptWorld(Engine& engine, const ads::OverlayControls& overlay, Game& game)
        : engine_(engine), overlay_(overlay), game_(game) {}

    std::optional<Vec2> ObjectScreenPoint(const std::string& name) override {
        Object* o = engine_.Find(name);
        Camera* cam = Camera::main();
        if (o == nullptr || cam == nullptr) return std::nullopt;
        const Renderer* r = o->GetComponent<Renderer>();
        // The centre of the visible bounds is preferred because an object's own position may lie
        // away from what is drawn. Without an enabled renderer the position has to do.
        const Vec3 at =
            r != nullptr && r->enabled() ? r->bounds().center() : o->transform().position();
        const Vec3 p = cam->WorldToScreenPoint(at);
        if (p.z <= 0) return std::nullopt;
        return Vec2(p.x, p.y);
    }

    std::optional<ScreenRect> ObjectScreenBounds(const std::string& name) override {
        Object* o = engine_.Find(name);
        Camera* cam = Camera::main();
        if (o == nullptr || cam == nullptr) return std::nullopt;
        const Renderer* r = o->GetComponent<Renderer>();
        if (r == nullptr) return std::nullopt;
        const Bounds b = r->bounds();
        // Starts inside out so the first corner in view sets both ends. If all eight corners are
        // behind the camera it stays inside out, and the emptiness test below returns nothing.
        ScreenRect rect{Vec2(1e30f), Vec2(-1e30f)};
        for (int i = 0; i < 8; ++i) {
            // The three bits of i pick min or max per axis: i = 5 gives max x, min y, max z.
            const Vec3 corner((i & 1) ? b.max.x : b.min.x, (i & 2) ? b.max.y : b.min.y,
                              (i & 4) ? b.max.z : b.min.z);
            const Vec3 p = cam->WorldToScreenPoint(corner);
            if (p.z <= 0) continue;  // behind the camera
            rect.min = glm::min(rect.min, Vec2(p));
            rect.max = glm::max(rect.max, Vec2(p));
        }
        const Vec2 screen = Input::Current().screenSize();
        // Clipping to the screen also finds boxes that miss it: on a screen 1080 wide, a box from
        // 1100 to 1200 ends with min 1100 and max 1080, which counts as empty.
        rect.min = glm::max(rect.min, Vec2(0));
        rect.max = glm::min(rect.max, screen);
        if (rect.min.x >= rect.max.x || rect.min.y >= rect.max.y) return std::nullopt;
        return rect;
    }

    // The ads' screens lie above the game's UI.
    std::optional<Vec2> UiElementCenter(const std::string& name) override {
        if (auto at = overlay_.ElementCenter(name)) return at;
        // The sudsy:: is needed: inside the class, the bare name finds this method and hides the
        // free function.
        return sudsy::UiElementCenter(engine_, name);
    }
    const std::string& CurrentScene() override { return engine_.sceneName(); }
    double SceneTime() override { return engine_.time.sceneTime; }
    // A recorded play's window events come back as the window sent them.
    void SetFocused(bool focused) override { game_.SetFocused(focused); }
    void Back() override { game_.Back(); }

private:
    Engine& engine_;
    const ads::OverlayControls& overlay_;
    Game& game_;
};

}  // namespace

// Member order matters, as destruction runs from the bottom up. The script uses the world and the
// input, the world uses the ad screens, those use the ads and the input, and the ads use the
// prefs. The save's lock comes first, so it is let go after the prefs are gone.
struct Game::Services {
    std::optional<DataFolderLock> saveLock;
    std::unique_ptr<Prefs> prefs;
    std::unique_ptr<ads::Mediation> ads;
    haptics::Haptics haptics;
    ScopedInput input;
    std::unique_ptr<ads::OverlayControls> adScreens;
    std::unique_ptr<GameScriptWorld> world;
    std::unique_ptr<ScriptPlayer> script;
    std::optional<FocusPause> focusPause;  // windowed runs and their replays
    std::unique_ptr<PlayRecorder> recorder;
};

// An empty result means there is no bot to play: no data folder, no scene file of that name, or no
// script on disk beside it.
std::string BotScriptFor(const Options& options, const std::string& sceneName) {
    namespace fs = std::filesystem;
    const DataDirLookup data = FindDataDir(options);
    if (!data) return "";
    const auto files = ListSceneFiles((fs::path(data.dir) / "scenes").string());
    auto it = files.find(sceneName);
    if (it == files.end()) return "";
    const std::string bot = BotScriptPath(it->second);
    return fs::exists(bot) ? bot : "";
}

Game::Game(const Options& options) : options_(options) {}

// Shutdown comes first because it still writes through the prefs. The current pointers do not own
// the services, so they are cleared before the services are destroyed and would otherwise dangle.
Game::~Game() {
    Shutdown();
    if (services_) {
        ads::Mediation::SetCurrent(nullptr);
        haptics::Haptics::SetCurrent(nullptr);
        Prefs::SetCurrent(nullptr);
    }
}

bool Game::Boot(std::string& error) {
    namespace fs = std::filesystem;
    const DataDirLookup found = FindDataDir(options_);
    if (!found) {
        error = found.error;
        return false;
    }
    const std::string& data = found.dir;
    // A headless run or a bot is not the player: without --prefs it keeps a fresh save in memory,
    // so it neither reads the player's progress (it stays deterministic) nor writes over it.
    const bool windowed = options_.mode == Options::Mode::Window;
    const std::string prefsPath = !options_.prefs.empty() ? options_.prefs
                                  : windowed              ? DefaultPrefsPath()
                                                          : std::string();
    // Checked before Boot loads the script, opens the trace or locks the save, so clashing paths
    // end the run before any of those steps.
    if (auto clash = CheckRunFiles({.trace = options_.trace,
                                    .record = options_.record,
                                    .prefs = prefsPath,
                                    .script = options_.script})) {
        error = *clash;
        return false;
    }
    std::optional<InputScript> script;
    if (!options_.script.empty()) {
        ScriptLoad load = LoadInputScript(options_.script);
        if (!load) {
            error = load.error;
            return false;
        }
        script = std::move(load.script);
    }
    // A recorded play starts where the recording did: its seed, scene, save and ad screens.
    replay_ =
        script && script->recording() ? *script->recording() : std::optional<ScriptRecording>();
    // The option beats the recording here. Left empty when neither names a scene: that later
    // selects kFirstScene and skips PrepareFreshRun.
    const std::string firstScene = !options_.scene.empty() ? options_.scene
                                   : replay_               ? replay_->scene
                                                           : std::string();
    if (!options_.trace.empty() && !trace::OpenFile(options_.trace)) {
        error = "cannot write the trace file '" + options_.trace + "'";
        return false;
    }
    RegisterAllTypes();
    engine_ = std::make_unique<Engine>();
    // Unlike the scene, a recording's seed beats the option. Seeding comes straight after the
    // engine is made, before later steps can draw from it.
    const std::uint64_t seed = replay_ ? replay_->seed : options_.seed;
    engine_->random.Seed(seed);
    WireEngine(*engine_);
    services_ = std::make_unique<Services>();

    if (!OpenPrefs(prefsPath, error)) return false;
    // Only a save that starts empty takes the recording's: a player's own is never written over.
    if (replay_ && services_->prefs->values().empty()) services_->prefs->StartFrom(replay_->prefs);

    const bool headless = !windowed;
    // A replay follows the recording rather than its own mode, so a headless replay of a windowed
    // play meets ads that wait, as the player did.
    const bool adsWaitForPlayer = replay_ ? replay_->adsWaitForPlayer : windowed;
    if (windowed || replay_) services_->focusPause.emplace(*engine_);
    auto adsSettings = ads::LoadAdsSettings((fs::path(data) / ads::kAdsSettingsFile).string());
    services_->ads = std::make_unique<ads::Mediation>(adsSettings.settings, *services_->prefs);
    services_->ads->SetHeadless(!adsWaitForPlayer);
    ads::Mediation::SetCurrent(services_->ads.get());
    haptics::Haptics::SetCurrent(&services_->haptics);
    web::SetMode(headless ? web::Mode::Record : web::Mode::Launch);
    SetGameLinks(web::LoadLinks((fs::path(data) / web::kLinksFile).string()).links);
    services_->adScreens =
        std::make_unique<ads::OverlayControls>(*services_->ads, services_->input.input());
    services_->adScreens->SetPrivacyPolicyAddress(GameLinks().privacyPolicy);

    services_->world = std::make_unique<GameScriptWorld>(*engine_, *services_->adScreens, *this);
    if (script) PlayScript(*script);
    // Made after a replay's save has been laid in, so the values stored as the start are those
    // this run really begins with. The seed stored is likewise the one in use.
    if (!options_.record.empty()) {
        services_->recorder = std::make_unique<PlayRecorder>(
            options_.record, PlayStart{.seed = seed,
                                       .scene = firstScene,
                                       .adsWaitForPlayer = adsWaitForPlayer,
                                       .prefs = services_->prefs->values()});
        services_->input.input().SetListener(services_->recorder.get());
    }

    // The handlers below keep references to these two, so neither may be replaced while the engine
    // still runs frames.
    Engine& e = *engine_;
    Services& s = *services_;
    // The script is looked up afresh each frame because StartScript and StopScript can change it
    // between frames. frameSeconds_ is the length Game::Frame stored just before running the
    // engine.
    e.AddPhaseHandler(Phase::Input, phase_order::kScriptFeed, [this, &s] {
        if (s.script) s.script->Update(frameSeconds_);
        s.adScreens->BeforeInput();
    });
    s.input.input().BeginFramesOf(e);
    // An ad on screen takes this frame's pointer before the game sees it.
    e.AddPhaseHandler(Phase::Input, phase_order::kAdScreensInput,
                      [&s] { s.adScreens->AfterInput(); });
    // Outside services deliver their callbacks after the frame handlers, in game context.
    e.AddPhaseHandler(Phase::Tweens, phase_order::kOutsideCallbacks, [&e, &s] {
        // Unscaled time keeps ads and haptics going when the game's own time is slowed or stopped.
        s.ads->Update(e.time.unscaledDeltaTime);
        s.haptics.Update(e.time.unscaledDeltaTime);
        // An ad on screen has the sound; the game plays on unheard beneath it.
        e.Service<AudioService>().mixer().SetMuted(s.ads->overlay().cardUp());
    });
    // Saving at the end of the frame gathers its changes into one write, and a frame without
    // changes writes nothing.
    e.AddPhaseHandler(Phase::EndOfFrame, phase_order::kPrefsFlush, [&s] {
        if (s.prefs->dirty()) s.prefs->Flush();
    });
    e.AddSceneUnloadHandler([&s] { s.prefs->KeepSpareKeys(); });

    // A bot needs no hint, and a headless run stays as it was unless asked.
    if (windowed || options_.hints) frame::EnableLeftoverHint(e);
    frame::KeepTaskBars(e);
    frame::KeepLevelEndingMark(e);
    RegisterSceneFiles(e, (fs::path(data) / "scenes").string());
    // Sounds that every level or several bring are rendered once, under the boot.
    PrerenderSounds((fs::path(data) / "scenes" / "prefabs").string(),
                    (fs::path(data) / "scenes").string());
    // Runs before the HasScene check below, so a scene added by this hook can be the first one.
    if (engineSetup_) engineSetup_(e);
    const std::string first = firstScene.empty() ? kFirstScene : firstScene;
    if (!e.HasScene(first)) {
        error = "no scene named '" + first + "'";
        return false;
    }
    // Straight into a level: what a first loading pass would have left behind.
    if (!firstScene.empty() && first != kFirstScene) PrepareFreshRun(e, first);
    if (!e.LoadSceneNow(first)) {
        error = "the scene '" + first + "' failed to load (see the log above)";
        return false;
    }
    return true;
}

// Ends in one of three ways: no path gives a save in memory, a path whose lock is won gives a
// normal save, and a path locked elsewhere gives a read-only one. Only a foreign file makes it
// fail; a lost lock is reported and the game goes on.
bool Game::OpenPrefs(const std::string& path, std::string& error) {
    Services& s = *services_;
    if (path.empty()) {
        s.prefs = std::make_unique<Prefs>();
    } else if (s.saveLock = DataFolderLock::Take(path); s.saveLock) {
        s.prefs = std::make_unique<Prefs>(path);
    } else {
        // Both copies saving would each write over the other's progress.
        const std::string line = "the save " + path +
                                 " is in use by another copy of the game; this copy runs "
                                 "without saving";
        std::fprintf(stderr, "sudsy: %s\n", line.c_str());
        Log("prefs: " + line);
        s.prefs = std::make_unique<Prefs>(path, Prefs::ReadOnly{"in use by another copy"});
    }
    Prefs::SetCurrent(s.prefs.get());
    if (!s.prefs->foreign_file().empty()) {
        error =
            "'" + s.prefs->foreign_file() + "' cannot hold the saved progress (see the log above)";
        return false;
    }
    return true;
}

// Needs a successful Boot. The length is stored first because the script handler reads it during
// the engine's frame. The recorder hears of the frame before the engine runs, so input that
// arrives during it follows its own frame's entry.
void Game::Frame(float seconds) {
    frameSeconds_ = seconds;
    PlayRecorder* recorder = services_ ? services_->recorder.get() : nullptr;
    if (recorder != nullptr) recorder->OnFrame(seconds);
    engine_->Frame(seconds);
    if (recorder != nullptr) recorder->WriteNowAndThen();
}

// With 300 recorded frames, 0 to 299 return their recorded lengths; 300 onwards, a negative frame
// or a run without a replay returns otherwise.
float Game::FrameSeconds(long frame, float otherwise) const {
    if (replay_ && frame >= 0 && frame < static_cast<long>(replay_->frameTimes.size()))
        return replay_->frameTimes[static_cast<size_t>(frame)];
    return otherwise;
}

// May be called early and again by the destructor; the second call does nothing. It also copes
// with a Boot that stopped before the services or the recorder existed.
void Game::Shutdown() {
    if (shutDown_) return;
    shutDown_ = true;
    if (services_ && services_->prefs) services_->prefs->Flush();
    if (services_ && services_->recorder) {
        // The recorder stops listening before it writes, so the recording is closed to further
        // input.
        services_->input.input().SetListener(nullptr);
        std::string error;
        if (!services_->recorder->Write(error)) {
            std::fprintf(stderr, "sudsy: %s\n", error.c_str());
            Log("record: " + error);
        }
    }
    trace::Close();
}

// Needs the services that Boot makes. If the file does not load, a script already playing carries
// on. A recording started this way brings only its input: the seed, scene and save are taken up in
// Boot alone.
bool Game::StartScript(const std::string& path, std::string& error) {
    ScriptLoad load = LoadInputScript(path);
    if (!load) {
        error = load.error;
        return false;
    }
    PlayScript(*load.script);
    return true;
}

void Game::PlayScript(const InputScript& script) {
    services_->script =
        std::make_unique<ScriptPlayer>(script, *services_->world, services_->input.input());
}

// Afterwards scriptDone is false and scriptFailure empty, so read the outcome before stopping.
void Game::StopScript() {
    if (services_) services_->script.reset();
}

Input& Game::input() {
    return services_->input.input();
}

// The recorder is told whether or not the ad screens use the press. A script's Back comes through
// here too, so recording during a replay keeps it.
bool Game::Back() {
    if (services_ && services_->recorder) services_->recorder->OnBack();
    return services_ && services_->adScreens->Back();
}

// Without a FocusPause, as in a headless run that is not a replay, the event is at most recorded.
void Game::SetFocused(bool focused) {
    if (services_ && services_->recorder) services_->recorder->OnFocus(focused);
    if (services_ && services_->focusPause) services_->focusPause->SetFocused(focused);
}

bool Game::hasScript() const {
    return services_ && services_->script;
}
// False when no script is loaded, so a loop waiting on this must check hasScript as well.
bool Game::scriptDone() const {
    return hasScript() && services_->script->done();
}
// Empty covers no script, one still playing and one that succeeded; only a failed script gives its
// message.
std::string Game::scriptFailure() const {
    if (!hasScript() || services_->script->status() != ScriptStatus::Failed) return "";
    return services_->script->message();
}

}  // namespace sudsy
