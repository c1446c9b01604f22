#pragma once
// One run of the game: the engine with every module wired in, the saved preferences, the trace,
// the outside services and scripted input. The window and headless front ends both drive it.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/options.h"
#include "platform/core/engine.h"
#include "platform/input/input.h"

namespace sudsy {

class Input;

class Game {
public:
    explicit Game(const Options& options);
    ~Game();
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    // Sets everything up and loads the first scene; false with `error` filled on failure.
    bool Boot(std::string& error);
    // One frame of `seconds` unscaled time.
    void Frame(float seconds);
    // How long frame `frame` (from 0) lasts: a recorded play's own frame times, else `otherwise`.
    float FrameSeconds(long frame, float otherwise) const;
    // Flushes the saved preferences and closes the trace.
    void Shutdown();

    Engine& engine() { return *engine_; }
    // The input the game reads (scripts and back ends feed it).
    Input& input();
    // Plays this input script from the next frame on, in place of any running one.
    bool StartScript(const std::string& path, std::string& error);
    void StopScript();
    // Runs in Boot once the scene files are registered, before the first scene loads (the
    // window adds the scenes built in code here).
    void SetEngineSetup(std::function<void(Engine&)> setup) { engineSetup_ = std::move(setup); }
    // Esc or a phone's back: true when the game took it (an ad on screen), else it quits.
    bool Back();
    // The window lost (false) or regained focus: a windowed run pauses and resumes; a headless
    // run is not the player's and plays on.
    void SetFocused(bool focused);
    bool hasScript() const;
    bool scriptDone() const;
    // Non-empty when the script failed.
    std::string scriptFailure() const;

private:
    struct Services;
    // The store of the save at `path` ("" keeps it in memory), locked against other copies.
    bool OpenPrefs(const std::string& path, std::string& error);
    void PlayScript(const InputScript& script);
    Options options_;
    std::unique_ptr<Engine> engine_;
    std::unique_ptr<Services> services_;
    float frameSeconds_ = 0;
    std::optional<ScriptRecording> replay_;  // the recorded play being replayed
    bool shutDown_ = false;
    std::function<void(Engine&)> engineSetup_;
};

// The bot script of a level ("" if the scene has no file or no bot beside it).
std::string BotScriptFor(const Options& options, const std::string& sceneName);

// Every component type and asset kind of the game and its platform.
void RegisterAllTypes();
// The links between modules that live in one engine (particles colliding with physics, ...).
void WireEngine(Engine& engine);

}  // namespace sudsy
