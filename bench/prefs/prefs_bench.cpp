// What the store costs the frame: a set, an idle end-of-frame flush, a real write, an open.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "platform/prefs/prefs.h"

namespace sudsy {
namespace {

// The game's own keys, at the size a long-played store reaches.
void FillLikeTheGame(Prefs& p) {
    p.SetInt("Begin", 1);
    p.SetString("SceneName", "wind screen");
    p.SetInt("LevelCounter", 57);
    p.SetInt("Diamonds", 17100);
    p.SetFloat("FS1", 1.0f);
    p.SetFloat("FS2", 1.0f);
    p.SetFloat("FS3", 0.75f);
    p.SetInt("AdsNumber", 3);
    p.SetInt("AdsCount", 12);
    p.SetInt("PathSwapper", 1);
    p.SetInt("paintmatindex", 2);
    for (int i = 0; i < 8; ++i) p.SetString("reward" + std::to_string(i), "Watched");
}

// Makes a new directory for each call, as mkdtemp replaces the XXXXXX in place. The file itself is
// not created, and the caller removes the parent directory when done.
std::string ScratchFile() {
    std::string dir = (std::filesystem::temp_directory_path() / "sudsy-prefs-bench-XXXXXX");
    if (::mkdtemp(dir.data()) == nullptr) std::abort();
    return dir + "/prefs.json";
}

void BM_SetInt(benchmark::State& state) {
    Prefs p;
    int32_t i = 0;
    // The value differs on each pass, so no set repeats the one before it.
    for (auto _ : state) p.SetInt("Diamonds", ++i);
}
BENCHMARK(BM_SetInt);

void BM_FlushWithNothingChanged(benchmark::State& state) {
    const std::string path = ScratchFile();
    Prefs p(path);
    FillLikeTheGame(p);
    // Writes out the filling first, so the timed flushes have no change left to save.
    p.Flush();
    for (auto _ : state) benchmark::DoNotOptimize(p.Flush());
    std::filesystem::remove_all(std::filesystem::path(path).parent_path());
}
BENCHMARK(BM_FlushWithNothingChanged);

void BM_FlushAfterAChange(benchmark::State& state) {
    const std::string path = ScratchFile();
    Prefs p(path);
    FillLikeTheGame(p);
    int32_t i = 0;
    for (auto _ : state) {
        // A new value before each flush gives it something to write. The set is timed too, but it
        // is there only to cause the write.
        p.SetInt("Diamonds", ++i);
        if (!p.Flush()) state.SkipWithError("write failed");
    }
    std::filesystem::remove_all(std::filesystem::path(path).parent_path());
}
BENCHMARK(BM_FlushAfterAChange)->Unit(benchmark::kMillisecond);

void BM_Open(benchmark::State& state) {
    const std::string path = ScratchFile();
    {
        // The inner scope ends this store before the timing starts, so the loop opens a file that
        // is already filled.
        Prefs p(path);
        FillLikeTheGame(p);
        p.Flush();
    }
    // Using the size keeps the open from being optimised away. The temporary store is also
    // destroyed within the timed pass.
    for (auto _ : state) benchmark::DoNotOptimize(Prefs(path).values().size());
    std::filesystem::remove_all(std::filesystem::path(path).parent_path());
}
BENCHMARK(BM_Open)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace sudsy

BENCHMARK_MAIN();
