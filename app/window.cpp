#include "app/window.h"

#include <chrono>
#include <cstdio>
#include <thread>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include "app/demo/render_test_scene.h"
#include "app/game.h"
#include "app/screenshot.h"
#include "platform/audio/audio_source.h"
#include "platform/backend/backend.h"
#include "platform/core/log.h"
#include "platform/web/web.h"

namespace sudsy {
namespace {

using Clock = std::chrono::steady_clock;

// Without vsync a frame still waits for this long, so an idle scene does not spin a core.
constexpr double kShortestFrame = 1.0 / 240;

std::string Title(const std::string& scene) {
    return scene.empty() ? "Sudsy" : "Sudsy - " + scene;
}

// One run in a window: opened once, then stepped a frame at a time by whoever owns the loop (this
// program natively, the browser on the web).
class WindowRun {
public:
    explicit WindowRun(const Options& options) : options_(options), game_(options) {}

    // 0 when the window, the game and its pictures are ready; otherwise the exit code.
    int Open() {
        config_.kind = options_.offscreen ? BackendKind::Offscreen : BackendKind::Window;
        std::string error;
        backend_ = OpenBackend(config_, error);
        if (!backend_) {
            std::fprintf(stderr, "sudsy: %s; try 'sudsy --headless'\n", error.c_str());
            return 1;
        }
        game_.SetEngineSetup([](Engine& e) { RegisterRenderTestScene(e); });
        if (!game_.Boot(error)) {
            std::fprintf(stderr, "sudsy: %s\n", error.c_str());
            return 2;
        }
        Engine& engine = game_.engine();
        Input::Current().SetScreenSize(backend_->size());
        if (config_.kind == BackendKind::Window) {
            sound_ = AudioDevice::Open(engine.Service<AudioService>().output(), error);
            if (!sound_) Log("sound: " + error + "; playing on without sound");
        }
        engine.AddPhaseHandler(Phase::Draw, phase_order::kDrawFrame, [this, &engine] {
            BuildDrawList(engine, backend_->size(), list_);
            backend_->Draw(list_);
        });
        ScreenshotSettings pictureSettings;
        pictureSettings.dir = options_.screenshots.empty() ? "." : options_.screenshots;
        pictureSettings.everyFrames = options_.screenshots.empty() ? 0 : 60;
        pictureSettings.adScreens = !options_.screenshots.empty();
        if (!pictures_.Open(pictureSettings, error, backend_.get())) {
            std::fprintf(stderr, "sudsy: %s\n", error.c_str());
            return 2;
        }
        pictures_.Attach(engine);
        last_ = Clock::now();
        return 0;
    }

    // Plays one frame; false once the run is over.
    bool Step() {
        if (options_.frames && frames_ >= *options_.frames) return false;
        if (options_.seconds && played_ + 1e-9 >= *options_.seconds) return false;
        // Offscreen nobody can close the window: without a limit, stop as a headless run does.
        if (config_.kind == BackendKind::Offscreen && !options_.frames && !options_.seconds &&
            played_ >= 60)
            return false;
        Engine& engine = game_.engine();
        const BackendEvents events = backend_->PumpEvents(Input::Current());
        if (events.quit || (events.back && !game_.Back())) return false;
        if (events.focused) game_.SetFocused(*events.focused);
        const Clock::time_point now = Clock::now();
        const double measured = std::chrono::duration<double>(now - last_).count();
        last_ = now;
        // The first frame has no measurement; a stall (a drag of the window) is capped.
        const float dt = frames_ == 0 ? 1.0f / 60 : static_cast<float>(std::min(measured, 1.0 / 3));
        game_.Frame(dt);
        backend_->Present();
        ++frames_;
        played_ += dt;
        if (engine.sceneName() != shownScene_) {
            shownScene_ = engine.sceneName();
            backend_->SetTitle(Title(shownScene_));
        }
        if (events.screenshot) {
            std::string error;
            const std::string name = ScreenshotName(shownScene_, engine.time.frameCount);
            if (pictures_.SaveLast(name, error))
                Log("screenshot: " + pictures_.written().back());
            else
                Log("screenshot: " + error);
        }
        if (!game_.scriptFailure().empty()) return false;
        // Offscreen a script's end is the run's end, as it is headless.
        if (config_.kind == BackendKind::Offscreen && game_.scriptDone()) return false;
        frameStarted_ = now;
        return true;
    }

    // Without vsync a frame still waits out the shortest frame, so an idle scene does not spin.
    void WaitShortestFrame() const {
        const double spent = std::chrono::duration<double>(Clock::now() - frameStarted_).count();
        if (spent < kShortestFrame)
            std::this_thread::sleep_for(std::chrono::duration<double>(kShortestFrame - spent));
    }

    // Ends the game; returns the exit code.
    int Finish() {
        const std::string failure = game_.scriptFailure();
        game_.Shutdown();
        if (!failure.empty()) {
            std::fprintf(stderr, "sudsy: script failed: %s\n", failure.c_str());
            return 1;
        }
        return 0;
    }

private:
    const Options options_;  // a copy: in a browser the run outlives main's
    BackendConfig config_;
    std::unique_ptr<Backend> backend_;
    Game game_;
    std::unique_ptr<AudioDevice> sound_;
    gfx::DrawList list_;
    ScreenshotRecorder pictures_;
    std::string shownScene_;
    long frames_ = 0;
    double played_ = 0;
    Clock::time_point last_;
    Clock::time_point frameStarted_;
};

#ifdef __EMSCRIPTEN__
// A link leaves the game where it is: the page opens it in a new tab, cut off from this one.
bool OpenInNewTab(const std::string& url) {
    return EM_ASM_INT(
               {
                   const tab = window.open(UTF8ToString($0), '_blank');
                   if (!tab) return 0;
                   tab.opener = null;
                   return 1;
               },
               url.c_str()) != 0;
}

void StepInBrowser(void* run) {
    auto* window = static_cast<WindowRun*>(run);
    if (window->Step()) return;
    emscripten_cancel_main_loop();
    window->Finish();
}
#endif

}  // namespace

int RunWindow(const Options& options) {
#ifdef __EMSCRIPTEN__
    web::SetLauncher(OpenInNewTab);
#endif
    auto run = std::make_unique<WindowRun>(options);
    if (const int status = run->Open(); status != 0) return status;
#ifdef __EMSCRIPTEN__
    // The browser owns the loop: it calls one frame per display refresh, and the run outlives main.
    emscripten_set_main_loop_arg(&StepInBrowser, run.release(), 0, 0);
    return 0;
#else
    while (run->Step()) run->WaitShortestFrame();
    return run->Finish();
#endif
}

}  // namespace sudsy
