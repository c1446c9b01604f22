// What each level costs while its bot plays it headless with nothing drawn, from the loading
// scene on as a player goes: frame time at the 50th and 99th percentile against a 60 fps frame,
// heap allocations in frames that paint (the whole frame, and the paint phase alone; goal 0),
// and peak memory. The roster is played once at start; each level then reports as a benchmark.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "alloc_sites.h"
#include "app/game.h"
#include "app/level_player.h"
#include "app/soak.h"
#include "heap_counter.h"
#include "platform/core/log.h"
#include "platform/paint/components/paint_components.h"

namespace sudsy::bench {
namespace {

struct LevelFigures {
    std::string scene;
    FrameTimes times;
    double seconds = 0;
    double loadMs = 0;  // the frame that loaded it (the longest, for a scene met more than once)
    long frames = 0;
    long playFrames = 0;  // all but the loads
    long paintFrames = 0;
    uint64_t frameAllocations = 0;       // every frame but the loads
    uint64_t paintFrameAllocations = 0;  // whole frames that painted
    uint64_t paintPhaseAllocations = 0;  // their paint phases alone
    size_t peakHeapBytes = 0;
    double peakResidentMb = 0;
};

// The kernel's high-water mark of resident memory, reset to the current size ("5" clears it).
void ResetResidentPeak() {
    std::ofstream("/proc/self/clear_refs") << "5";
}
double ResidentPeakMb() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    }
    return 0;
}

class RosterProbe {
public:
    explicit RosterProbe(Engine& engine) : engine_(engine) {
        frameStart_ = engine.AddPhaseHandler(Phase::Input, phase_order::kFirst, [this] {
            RecordAllocationSites(recordSites_);
            frameAllocations_ = ReadHeapCount().allocations;
        });
        paintStart_ = engine.AddPhaseHandler(Phase::Paint, phase_order::kFirst, [this] {
            paintAllocations_ = ReadHeapCount().allocations;
        });
        paintEnd_ = engine.AddPhaseHandler(Phase::Paint, phase_order::kLast, [this] {
            paintAllocations_ = ReadHeapCount().allocations - paintAllocations_;
        });
    }
    ~RosterProbe() {
        for (int id : {frameStart_, paintStart_, paintEnd_}) engine_.RemovePhaseHandler(id);
    }

    // Frames are attributed to the scene at their end, so a scene's first frame holds its load:
    // that one counts as its load time, not among its frame times. The loading scene's visits
    // between levels add up in one entry.
    void AfterFrame(double ms) {
        const uint64_t allocations = ReadHeapCount().allocations - frameAllocations_;
        RecordAllocationSites(false);
        const std::string& scene = engine_.sceneName();
        const bool loaded = scene != current_;
        if (loaded) {
            current_ = scene;
            if (Find(scene) == nullptr) {
                levels.push_back({});
                levels.back().scene = scene;
            }
        }
        LevelFigures& f = *Find(scene);
        const bool painted = TexelsPaintedLastFrame(engine_) > 0;
        if (loaded) {
            f.loadMs = std::max(f.loadMs, ms);
            DropRecordedSites();
        } else {
            f.times.Add(ms);
            f.frameAllocations += allocations;
            ++f.playFrames;
            if (painted || !paintingSitesOnly_)
                KeepRecordedSites();
            else
                DropRecordedSites();
        }
        f.seconds += ms / 1000.0;
        ++f.frames;
        if (painted) {
            ++f.paintFrames;
            f.paintFrameAllocations += allocations;
            f.paintPhaseAllocations += paintAllocations_;
        }
        // The peaks since the last frame's end, read and reset outside the timed frame.
        f.peakHeapBytes = std::max(f.peakHeapBytes, ReadHeapCount().peakBytes);
        f.peakResidentMb = std::max(f.peakResidentMb, ResidentPeakMb());
        ResetResidentPeak();
        ResetHeapPeak();
    }

    std::vector<LevelFigures> levels;  // in the order first met
    bool recordSites_ = false;
    bool paintingSitesOnly_ = false;  // keep the stacks of frames that painted alone

private:
    LevelFigures* Find(const std::string& scene) {
        for (LevelFigures& f : levels)
            if (f.scene == scene) return &f;
        return nullptr;
    }

    Engine& engine_;
    std::string current_;
    int frameStart_, paintStart_, paintEnd_;
    uint64_t frameAllocations_ = 0;
    uint64_t paintAllocations_ = 0;
};

int SitesToPrint() {
    const char* n = std::getenv("SUDSY_ALLOC_SITES");
    return n != nullptr ? std::atoi(n) : 0;
}

// One round of the roster from a new player's first launch; false with a message on failure.
bool PlayRoster(std::vector<LevelFigures>& out, std::string& error) {
    const auto dir =
        std::filesystem::temp_directory_path() / ("sudsy-levels-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    Options options;
    options.mode = Options::Mode::Autoplay;
    options.headless = true;
    options.prefs = (dir / "prefs.json").string();
    bool ok = false;
    {
        Game game(options);
        if (game.Boot(error)) {
            LevelPlayer player(game, options, nullptr);
            RosterProbe probe(game.engine());
            probe.recordSites_ = SitesToPrint() > 0;
            probe.paintingSitesOnly_ = std::getenv("SUDSY_ALLOC_SITES_PAINTING") != nullptr;
            player.SetFrameObserver([&](double ms) { probe.AfterFrame(ms); });
            ok = player.GoToNextLevel(kLoadingScene) && player.PlayRound([&](const LevelResult& r) {
                if (!r.ok) error = r.scene + ": " + r.result;
            });
            if (!ok && error.empty()) error = "the roster did not come round";
            out = std::move(probe.levels);
            game.Shutdown();
        }
    }
    std::filesystem::remove_all(dir);
    return ok;
}

constexpr double kFrameBudgetMs = 1000.0 / 60.0;

void Report(benchmark::State& state, const LevelFigures& f) {
    for (auto _ : state) state.SetIterationTime(f.seconds);
    const double p50 = f.times.Percentile(50), p99 = f.times.Percentile(99);
    state.counters["frames"] = static_cast<double>(f.frames);
    state.counters["load_ms"] = f.loadMs;
    state.counters["p50_ms"] = p50;
    state.counters["p99_ms"] = p99;
    state.counters["p50_of_budget"] = p50 / kFrameBudgetMs;
    state.counters["p99_of_budget"] = p99 / kFrameBudgetMs;
    state.counters["allocs_per_frame"] =
        static_cast<double>(f.frameAllocations) / std::max(1.0, static_cast<double>(f.playFrames));
    state.counters["allocs_after_load"] = static_cast<double>(f.frameAllocations);
    state.counters["paint_frames"] = static_cast<double>(f.paintFrames);
    const double paintFrames = f.paintFrames > 0 ? static_cast<double>(f.paintFrames) : 1;
    state.counters["allocs_per_paint_frame"] =
        static_cast<double>(f.paintFrameAllocations) / paintFrames;
    state.counters["paint_phase_allocs_per_paint_frame"] =
        static_cast<double>(f.paintPhaseAllocations) / paintFrames;
    state.counters["paint_frame_allocs"] = static_cast<double>(f.paintFrameAllocations);
    state.counters["paint_phase_allocs"] = static_cast<double>(f.paintPhaseAllocations);
    state.counters["peak_heap_mb"] = static_cast<double>(f.peakHeapBytes) / (1024.0 * 1024.0);
    state.counters["peak_resident_mb"] = f.peakResidentMb;
}

}  // namespace
}  // namespace sudsy::bench

int main(int argc, char** argv) {
    using namespace sudsy::bench;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    sudsy::SetLogToStderr(std::getenv("SUDSY_BENCH_LOG") != nullptr);
    static std::vector<LevelFigures> levels;
    std::string error;
    if (!PlayRoster(levels, error)) {
        std::fprintf(stderr, "levels_bench: the roster did not play through: %s\n", error.c_str());
        return 1;
    }
    if (const int top = SitesToPrint(); top > 0) PrintAllocationSites(stderr, top);
    for (const LevelFigures& f : levels) {
        benchmark::RegisterBenchmark(("BM_Level/" + f.scene).c_str(),
                                     [&f](benchmark::State& s) { Report(s, f); })
            ->Iterations(1)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
