/*
 * Turns the command line into one Options value, or into a message about the first thing wrong
 * with it, and holds the help and version texts. A single pass over the arguments fills the
 * options and checks each value on its own. Rules that join several options wait until the pass is
 * over, so they hold whatever order the arguments came in.
 */
#include "app/options.h"

#include <charconv>
#include <cmath>

namespace sudsy {

namespace {

// Succeeds only if the number uses up the whole text, so "12x" fails, and so does " 12" or "+12",
// because from_chars skips neither spaces nor a plus sign. A value too large for T fails as well,
// and an unsigned T refuses "-1".
template <class T>
bool ParseNumber(const std::string& text, T& out) {
    if (text.empty()) return false;
    if constexpr (std::is_floating_point_v<T>) {
        // from_chars for floats: full string, finite.
        const char* end = text.data() + text.size();
        auto r = std::from_chars(text.data(), end, out);
        // from_chars reads "inf" and "nan" as valid floats. A nan would slip through a range check
        // such as `s < 0`, so it has to be stopped here.
        return r.ec == std::errc() && r.ptr == end && std::isfinite(out);
    } else {
        const char* end = text.data() + text.size();
        auto r = std::from_chars(text.data(), end, out);
        return r.ec == std::errc() && r.ptr == end;
    }
}

}  // namespace

// The defaults quoted in this text are copies: --dt and --seed repeat the initial values in
// Options, and the 60 s repeats the constant in the headless run. Change them together.
std::string UsageText() {
    return R"(usage: sudsy [options]

Plays Sudsy in a window. Options:
  --headless            run without a window: fixed frame time, deterministic
  --autoplay            each level's bot plays it through (with --headless: no window)
  --offscreen           draw frames offscreen (no display needed)
  --scene NAME          start in this scene with a fresh run state
  --levels NAME...      with --autoplay: play these levels directly
  --rounds N            with --autoplay: play the roster N times over and judge the soak
  --frames N            stop after N frames
  --seconds S           stop after S seconds of frame time
  --dt S                headless frame time in seconds (default 1/60)
  --seed N              random seed (default 1)
  --prefs FILE          saved preferences file (default: the user's data directory in a window;
                        headless and autoplay runs keep a fresh save in memory)
  --script FILE         scripted input (see docs/script.md)
  --trace FILE          write the trace as JSON lines
  --record FILE         record what the player does as an input script that
                        `sudsy --headless --script FILE` replays frame for frame
  --screenshots DIR     save PNG pictures of frames into DIR
  --screenshot-every N  with --screenshots: a picture every N frames (headless: 60; autoplay:
                        only each level's first, hand-off and complete pictures)
  --data DIR            the folder holding scenes/, settings/ and fonts/ (or set SUDSY_DATA)
  --hints               show the leftover-dirt hint in headless and autoplay runs too (a
                        window shows it always)
  --help                this text
  --version             the version of the game

A headless run without --frames or --seconds runs until its script ends (or 60 s without one).
)";
}

std::string VersionText() {
    return std::string("sudsy ") + SUDSY_VERSION + "\n";
}

// --help and --version only set a flag and the pass goes on, so a bad argument after them still
// gives an error instead of the text.
std::variant<Options, std::string> ParseOptions(const std::vector<std::string>& args) {
    Options o;
    bool autoplay = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Takes the next argument as the value and moves `i` onto it, so the loop does not read it
        // again as an option. The return value is the error, and nullopt means success. `--scene
        // --trace` counts as a missing value, while the single dash of "-5" lets it through to the
        // number checks.
        auto value = [&](std::string& out) -> std::optional<std::string> {
            if (i + 1 >= args.size() || args[i + 1].rfind("--", 0) == 0)
                return a + " needs a value";
            out = args[++i];
            if (out.empty()) return a + " needs a non-empty value";
            return std::nullopt;
        };
        std::string v;
        if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--version") {
            o.version = true;
        } else if (a == "--headless") {
            o.headless = true;
        } else if (a == "--autoplay") {
            autoplay = true;
        } else if (a == "--offscreen") {
            o.offscreen = true;
        } else if (a == "--hints") {
            o.hints = true;
        } else if (a == "--scene") {
            if (auto e = value(o.scene)) return *e;
        } else if (a == "--prefs") {
            if (auto e = value(o.prefs)) return *e;
        } else if (a == "--script") {
            if (auto e = value(o.script)) return *e;
        } else if (a == "--trace") {
            if (auto e = value(o.trace)) return *e;
        } else if (a == "--record") {
            if (auto e = value(o.record)) return *e;
        } else if (a == "--screenshots") {
            if (auto e = value(o.screenshots)) return *e;
        } else if (a == "--data") {
            if (auto e = value(o.dataDir)) return *e;
        } else if (a == "--frames") {
            if (auto e = value(v)) return *e;
            long n = 0;
            // Zero is a real limit and not the same as leaving the option out: a headless run with
            // `--frames 0` plays no frame at all.
            if (!ParseNumber(v, n) || n < 0)
                return "--frames takes a whole number from 0, not '" + v + "'";
            o.frames = n;
        } else if (a == "--seconds") {
            if (auto e = value(v)) return *e;
            double s = 0;
            if (!ParseNumber(v, s) || s < 0)
                return "--seconds takes a number from 0, not '" + v + "'";
            o.seconds = s;
        } else if (a == "--dt") {
            if (auto e = value(v)) return *e;
            float dt = 0;
            // Frames of zero length would never add up to a limit in seconds, so zero is refused
            // here although --seconds accepts it.
            if (!ParseNumber(v, dt) || dt <= 0 || dt > 1)
                return "--dt takes seconds above 0 and at most 1, not '" + v + "'";
            o.dt = dt;
        } else if (a == "--seed") {
            if (auto e = value(v)) return *e;
            uint64_t s = 0;
            if (!ParseNumber(v, s)) return "--seed takes a whole number from 0, not '" + v + "'";
            o.seed = s;
        } else if (a == "--screenshot-every") {
            if (auto e = value(v)) return *e;
            int n = 0;
            if (!ParseNumber(v, n) || n < 1)
                return "--screenshot-every takes a whole number from 1, not '" + v + "'";
            o.screenshotEvery = n;
        } else if (a == "--rounds") {
            if (auto e = value(v)) return *e;
            int n = 0;
            if (!ParseNumber(v, n) || n < 1)
                return "--rounds takes a whole number from 1, not '" + v + "'";
            o.rounds = n;
        } else if (a == "--levels") {
            // Names run up to the next argument that starts with "--": `--levels A B --seed 3`
            // gives A and B. A second --levels adds to the same list.
            while (i + 1 < args.size() && args[i + 1].rfind("--", 0) != 0)
                o.levels.push_back(args[++i]);
            if (o.levels.empty()) return "--levels needs at least one scene name";
        } else {
            return "unknown argument '" + a + "'";
        }
    }
    // Autoplay wins over --headless in either order, and `o.headless` stays set beside it.
    if (autoplay)
        o.mode = Options::Mode::Autoplay;
    else if (o.headless)
        o.mode = Options::Mode::Headless;
    if (o.screenshotEvery && o.screenshots.empty())
        return "--screenshot-every works with --screenshots";
    if (!o.levels.empty() && o.mode != Options::Mode::Autoplay)
        return "--levels works with --autoplay";
    // A given `--rounds 1` looks the same as the default, so it passes in every mode.
    if (o.rounds != 1 && (o.mode != Options::Mode::Autoplay || !o.levels.empty()))
        return "--rounds works with --autoplay without --levels";
    // This tests whether the options were given, not their values, so `--frames 0 --seconds 5` is
    // refused too.
    if (o.frames && o.seconds) return "give --frames or --seconds, not both";
    return o;
}

}  // namespace sudsy
