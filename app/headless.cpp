/*
 * Plays the game from boot to shutdown with no window and turns the outcome into an exit code: 2
 * when setup fails, 1 when the script failed, 0 otherwise. Each turn of the loop asks the game how
 * long the frame lasts, plays it, and adds it to the totals that decide when to stop.
 */
#include "app/headless.h"

#include <cstdio>

#include "app/game.h"
#include "app/screenshot.h"
#include "platform/core/log.h"
#include "platform/core/trace.h"

namespace sudsy {

namespace {
constexpr double kDefaultSeconds = 60;
}

int RunHeadless(const Options& options) {
    Game game(options);
    std::string error;
    if (!game.Boot(error)) {
        std::fprintf(stderr, "sudsy: %s\n", error.c_str());
        return 2;
    }
    // Declared after the game so it is detached first.
    ScreenshotRecorder pictures;
    if (!options.screenshots.empty()) {
        ScreenshotSettings settings;
        settings.dir = options.screenshots;
        settings.adScreens = true;
        settings.everyFrames = options.screenshotEvery.value_or(settings.everyFrames);
        if (!pictures.Open(settings, error)) {
            std::fprintf(stderr, "sudsy: %s\n", error.c_str());
            return 2;
        }
        pictures.Attach(game.engine());
    }
    long frames = 0;
    double seconds = 0;
    // The first limit that is set decides, so a frame count or a length in seconds can cut a
    // script short. The 1e-9 absorbs rounding: a sum that lands a hair below the limit does not
    // earn one more frame.
    auto more = [&] {
        if (options.frames) return frames < *options.frames;
        if (options.seconds) return seconds + 1e-9 < *options.seconds;
        if (game.hasScript()) return !game.scriptDone();
        return seconds + 1e-9 < kDefaultSeconds;
    };
    while (more()) {
        const float dt = game.FrameSeconds(frames, options.dt);
        game.Frame(dt);
        ++frames;
        seconds += dt;
        if (!game.scriptFailure().empty() || !trace::WriteError().empty()) break;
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
