/*
 * Has a LevelPlayer play levels and turns the results into printed lines and an exit status. With
 * named levels, RunAutoplay boots and shuts down a separate Game for each; without, PlayRoster
 * keeps one Game through all the rounds and gathers the figures for the soak verdict. Both paths
 * count into one Tally, from which the summary and the status are made.
 */
#include "app/autoplay.h"

#include <cstdio>
#include <functional>
#include <memory>

#include "app/game.h"
#include "app/level_player.h"
#include "app/screenshot.h"
#include "app/soak.h"

namespace sudsy {

namespace {

void PrintResult(const LevelResult& r) {
    std::printf("%-22s %7ld frames %8.2f s  %s\n", r.scene.c_str(), r.frames, r.seconds,
                r.result.c_str());
    // Output to a pipe or file is buffered, so without the flush a level's line could appear long
    // after the level ended.
    std::fflush(stdout);
}

// Null means no screenshots. A recorder that cannot open is reported, but the run goes on without
// it.
std::unique_ptr<ScreenshotRecorder> OpenShots(const Options& options, Game& game) {
    if (options.screenshots.empty()) return nullptr;
    auto rec = std::make_unique<ScreenshotRecorder>();
    ScreenshotSettings s;
    s.dir = options.screenshots;
    s.everyFrames = options.screenshotEvery.value_or(0);
    std::string error;
    if (!rec->Open(s, error)) {
        std::fprintf(stderr, "sudsy: screenshots are off: %s\n", error.c_str());
        return nullptr;
    }
    rec->Attach(game.engine());
    return rec;
}

// Counts instead of keeping each result, so a long soak holds no more memory at its end.
struct Tally {
    int passed = 0;
    int failed = 0;
};

// From the loading scene on, as a player would, round after round of the roster. One line a
// level for a single round; for more, one line a round with its figures and the soak verdict.
int PlayRoster(const Options& options, Tally& tally) {
    Options first = options;
    first.scene.clear();
    Game game(first);
    std::string error;
    if (!game.Boot(error)) {
        std::fprintf(stderr, "sudsy: %s\n", error.c_str());
        // RunAutoplay hands a 2 straight back without a summary, while a 1 still gets the summary
        // line.
        return 2;
    }
    auto shots = OpenShots(options, game);
    LevelPlayer player(game, options, shots.get());
    FrameTimes frameTimes;
    player.SetFrameObserver([&](double ms) { frameTimes.Add(ms); });
    // Out of the loading scene (the first launch needs no click; later passes the panel's).
    if (!player.GoToNextLevel(kLoadingScene)) {
        std::fprintf(stderr, "sudsy: the loading scene never loaded a level\n");
        return 1;
    }
    const bool soak = options.rounds > 1;
    std::vector<RoundFigures> rounds;
    rounds.reserve(static_cast<size_t>(options.rounds));
    bool going = true;
    while (going && static_cast<int>(rounds.size()) < options.rounds) {
        RoundFigures round;
        going = player.PlayRound([&](const LevelResult& r) {
            ++round.levels;
            round.passed += r.ok;
            // In a soak only failed levels get a line of their own; the passed ones show up in the
            // round's figures.
            if (!soak || !r.ok) PrintResult(r);
            ++(r.ok ? tally.passed : tally.failed);
        });
        round.residentMb = ResidentMegabytes();
        round.heapMb = HeapInUseMegabytes();
        round.p50Ms = frameTimes.Percentile(50);
        round.p99Ms = frameTimes.Percentile(99);
        // Emptied after each round, so that the next percentiles do not mix in this round's
        // frames.
        frameTimes.Clear();
        rounds.push_back(round);
        if (soak)
            std::printf(
                "round %3zu: %d of %d levels, resident %.1f MB, heap %.3f MB, frame p50 %.3f ms "
                "p99 %.3f ms\n",
                rounds.size(), round.passed, round.levels, round.residentMb, round.heapMb,
                round.p50Ms, round.p99Ms);
        std::fflush(stdout);
    }
    game.Shutdown();
    // A single round reports only whether PlayRound could go on; failed levels reach the exit
    // status through the tally.
    if (!soak) return going ? 0 : 1;
    const SoakVerdict verdict = JudgeSoak(rounds);
    std::printf("%s\n", verdict.summary.c_str());
    return verdict.ok ? 0 : 1;
}

}  // namespace

int RunAutoplay(const Options& options) {
    Tally tally;
    bool rosterFailed = false;
    if (!options.levels.empty()) {
        for (const std::string& level : options.levels) {
            Options one = options;
            one.scene = level;
            Game game(one);
            std::string error;
            if (!game.Boot(error)) {
                // A level that does not boot counts as failed, and the remaining ones are still
                // played.
                PrintResult({level, 0, 0, "did not start: " + error, false});
                ++tally.failed;
                continue;
            }
            auto shots = OpenShots(options, game);
            LevelPlayer player(game, options, shots.get());
            const LevelResult r = player.PlayCurrentLevel();
            PrintResult(r);
            ++(r.ok ? tally.passed : tally.failed);
            game.Shutdown();
        }
    } else {
        const int status = PlayRoster(options, tally);
        if (status == 2) return status;
        if (status != 0) rosterFailed = true;
    }
    std::printf("%d passed, %d failed\n", tally.passed, tally.failed);
    // A run in which nothing passed is no success either. With 12 passed and 0 failed the status
    // is 0, unless the roster stopped early or the soak verdict was bad.
    return tally.failed == 0 && tally.passed > 0 && !rosterFailed ? 0 : 1;
}

}  // namespace sudsy
