#include "app/window.h"

#include <chrono>
#include <cstdio>
#include <thread>

#include "app/demo/render_test_scene.h"
#include "app/game.h"
#include "app/screenshot.h"
#include "platform/audio/audio_source.h"
#include "platform/backend/backend.h"
#include "platform/core/log.h"

namespace sudsy {
namespace {

using Clock = std::chrono::steady_clock;

// Without vsync a frame still waits for this long, so an idle scene does not spin a core.
constexpr double kShortestFrame = 1.0 / 240;

std::string Title(const std::string& scene) {
    return scene.empty() ? "Sudsy" : "Sudsy - " + scene;
}

}  // namespace

int RunWindow(const Options& options) {
    BackendConfig config;
    config.kind = options.offscreen ? BackendKind::Offscreen : BackendKind::Window;
    std::string error;
    std::unique_ptr<Backend> backend = OpenBackend(config, error);
    if (!backend) {
        std::fprintf(stderr, "sudsy: %s; try 'sudsy --headless'\n", error.c_str());
        return 1;
    }

    Game game(options);
    game.SetEngineSetup([](Engine& e) { RegisterRenderTestScene(e); });
    if (!game.Boot(error)) {
        std::fprintf(stderr, "sudsy: %s\n", error.c_str());
        return 2;
    }
    Engine& engine = game.engine();
    Input& input = Input::Current();
    input.SetScreenSize(backend->size());

    std::unique_ptr<AudioDevice> sound;
    if (config.kind == BackendKind::Window) {
        sound = AudioDevice::Open(engine.Service<AudioService>().output(), error);
        if (!sound) Log("sound: " + error + "; playing on without sound");
    }

    gfx::DrawList list;
    engine.AddPhaseHandler(Phase::Draw, phase_order::kDrawFrame, [&] {
        BuildDrawList(engine, backend->size(), list);
        backend->Draw(list);
    });
    ScreenshotRecorder pictures;
    ScreenshotSettings pictureSettings;
    pictureSettings.dir = options.screenshots.empty() ? "." : options.screenshots;
    pictureSettings.everyFrames = options.screenshots.empty() ? 0 : 60;
    pictureSettings.adScreens = !options.screenshots.empty();
    if (!pictures.Open(pictureSettings, error, backend.get())) {
        std::fprintf(stderr, "sudsy: %s\n", error.c_str());
        return 2;
    }
    pictures.Attach(engine);

    std::string shownScene;
    long frames = 0;
    double played = 0;
    Clock::time_point last = Clock::now();
    for (;;) {
        if (options.frames && frames >= *options.frames) break;
        if (options.seconds && played + 1e-9 >= *options.seconds) break;
        // Offscreen nobody can close the window: without a limit, stop as a headless run does.
        if (config.kind == BackendKind::Offscreen && !options.frames && !options.seconds &&
            played >= 60)
            break;
        const BackendEvents events = backend->PumpEvents(input);
        if (events.quit || (events.back && !game.Back())) break;
        if (events.focused) game.SetFocused(*events.focused);
        const Clock::time_point now = Clock::now();
        const double measured = std::chrono::duration<double>(now - last).count();
        last = now;
        // The first frame has no measurement; a stall (a drag of the window) is capped.
        const float dt = frames == 0 ? 1.0f / 60 : static_cast<float>(std::min(measured, 1.0 / 3));
        game.Frame(dt);
        backend->Present();
        ++frames;
        played += dt;
        if (engine.sceneName() != shownScene) {
            shownScene = engine.sceneName();
            backend->SetTitle(Title(shownScene));
        }
        if (events.screenshot) {
            const std::string name = ScreenshotName(shownScene, engine.time.frameCount);
            if (pictures.SaveLast(name, error))
                Log("screenshot: " + pictures.written().back());
            else
                Log("screenshot: " + error);
        }
        if (!game.scriptFailure().empty()) break;
        // Offscreen a script's end is the run's end, as it is headless.
        if (config.kind == BackendKind::Offscreen && game.scriptDone()) break;
        const double spent = std::chrono::duration<double>(Clock::now() - now).count();
        if (spent < kShortestFrame)
            std::this_thread::sleep_for(std::chrono::duration<double>(kShortestFrame - spent));
    }
    const std::string failure = game.scriptFailure();
    game.Shutdown();
    if (!failure.empty()) {
        std::fprintf(stderr, "sudsy: script failed: %s\n", failure.c_str());
        return 1;
    }
    return 0;
}

}  // namespace sudsy
