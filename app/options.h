#pragma once
// The command line of `sudsy`.
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace sudsy {

struct Options {
    enum class Mode { Window, Headless, Autoplay };
    Mode mode = Mode::Window;
    bool headless = false;   // with --autoplay: no window
    bool offscreen = false;  // draw frames offscreen (no display needed)
    bool help = false;
    bool version = false;
    std::string scene;  // start here with a fresh run state instead of the first scene
    std::optional<long> frames;
    std::optional<double> seconds;
    float dt = 1.0f / 60.0f;
    uint64_t seed = 1;
    std::string prefs;
    std::string script;
    std::string trace;
    std::string record;  // write what the player did as a replayable input script
    std::string screenshots;
    // A picture every so many frames; unset: every 60 headless, none but each level's own
    // moments under autoplay.
    std::optional<int> screenshotEvery;
    std::string dataDir;  // where scenes/ and settings/ live
    std::vector<std::string> levels;
    int rounds = 1;      // with --autoplay: times round the roster
    bool hints = false;  // the leftover-dirt hint in headless and bot runs (a window always has it)
};

// The options, or a message naming the bad argument.
std::variant<Options, std::string> ParseOptions(const std::vector<std::string>& args);

std::string UsageText();
// "sudsy" and the version it was built as.
std::string VersionText();

}  // namespace sudsy
