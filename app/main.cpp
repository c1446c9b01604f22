#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "app/autoplay.h"
#include "app/data_dir.h"
#include "app/headless.h"
#include "app/options.h"
#include "app/window.h"
#include "platform/backend/backend.h"
#include "platform/core/trace.h"

namespace {

// A run whose trace lost lines did not do what it was asked: say so once and fail.
int WithTraceChecked(int status) {
    const std::string& error = sudsy::trace::WriteError();
    if (error.empty()) return status;
    std::fprintf(stderr, "sudsy: %s\n", error.c_str());
    return status == 0 ? 1 : status;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace sudsy;
    const std::vector<std::string> args(argv + 1, argv + argc);
    auto parsed = ParseOptions(args);
    if (auto* error = std::get_if<std::string>(&parsed)) {
        std::fprintf(stderr, "sudsy: %s\nTry 'sudsy --help'.\n", error->c_str());
        return 2;
    }
    const Options& options = std::get<Options>(parsed);
    const DataDirLookup data = FindDataDir(options);
    if (options.help) {
        std::fputs(UsageText().c_str(), stdout);
        if (data)
            std::printf("\nData folder: %s (%s)\n", data.dir.c_str(), data.from.c_str());
        else
            std::printf("\nData folder: none; %s\n", data.error.c_str());
        return 0;
    }
    if (options.version) {
        std::fputs(VersionText().c_str(), stdout);
        return 0;
    }
    // Here, not as the game boots: a window's renderer reads the fonts as it opens.
    if (data) UseFontDirectory((std::filesystem::path(data.dir) / "fonts").string());
    if (options.mode == Options::Mode::Headless) return WithTraceChecked(RunHeadless(options));
    // NOTE: autoplay is always the deterministic headless run; --screenshots shows what it did.
    if (options.mode == Options::Mode::Autoplay) return WithTraceChecked(RunAutoplay(options));
#ifndef __EMSCRIPTEN__  // a page always has its canvas
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if ((display == nullptr || *display == '\0') && (wayland == nullptr || *wayland == '\0') &&
        !options.offscreen) {
        std::fprintf(stderr, "sudsy: no display to open a window on; try 'sudsy --headless'\n");
        return 1;
    }
#endif
    return WithTraceChecked(RunWindow(options));
}
