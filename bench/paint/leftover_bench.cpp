// The leftover-dirt hint's search over a 1024 x 1024 layer, in one go and a frame's slice at a
// time as the hint runs it: the slice's worst time is what a frame pays.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

#include "bench/paint/bench_meshes.h"
#include "platform/paint/leftover_patches.h"
#include "platform/render/mesh_generators.h"

namespace sudsy {
namespace {

// Squared, this makes 1,048,576 texels.
constexpr int kLayerSize = 1024;

using bench::Square;

LayerSettings Settings(PatternKind pattern) {
    LayerSettings s;
    s.width = s.height = kLayerSize;
    s.init.pattern = pattern;
    s.init.color = {0.5f, 0.4f, 0.3f, 1};
    s.init.coverage = 0.5f;
    s.init.scale = 12;
    return s;
}

// Times whole searches. The layer is built before the loop and so stays out of the timing, and one
// finder serves all iterations, so whatever it holds on to carries over from one search to the
// next.
void Search(benchmark::State& state, const Mesh& mesh, PatternKind pattern) {
    const PaintLayer layer(mesh, Settings(pattern));
    LeftoverPatchFinder finder;
    const LeftoverQuery query{Channel::Alpha, ThresholdByte(0.5f), true};
    size_t patches = 0;
    for (auto _ : state) {
        patches = finder.Find(layer, query).size();
        benchmark::DoNotOptimize(patches);
    }
    state.counters["patches"] = static_cast<double>(patches);
    state.counters["texels"] = layer.surfaceTexelCount();
    // Dividing by 1 << 20 turns bytes into MiB, so 3,145,728 bytes show as 3.
    state.counters["scratchMiB"] = static_cast<double>(finder.memoryBytes()) / (1 << 20);
}

// Runs the same query as Search, but in steps: Start begins a search and Continue is called until
// it returns true. The benchmark's own time covers the whole search, so each step is also clocked
// by hand to find the slowest one.
void SearchInSlices(benchmark::State& state, const Mesh& mesh, PatternKind pattern) {
    using Clock = std::chrono::steady_clock;
    const PaintLayer layer(mesh, Settings(pattern));
    LeftoverPatchFinder finder;
    const LeftoverQuery query{Channel::Alpha, ThresholdByte(0.5f), true};
    // These add up over all iterations of one run, so the worst slice is the worst of any search
    // in it, not of the last.
    double worstMs = 0, totalMs = 0;
    int slices = 0, searches = 0;
    for (auto _ : state) {
        // Start runs before the slice clock, so its cost shows in the benchmark's time but in
        // neither the worst nor the mean slice.
        finder.Start(layer, query);
        bool done = false;
        while (!done) {
            const Clock::time_point start = Clock::now();
            done = finder.Continue(kLeftoverSearchSlice);
            const double ms =
                std::chrono::duration<double, std::milli>(Clock::now() - start).count();
            worstMs = std::max(worstMs, ms);
            totalMs += ms;
            ++slices;
        }
        ++searches;
        benchmark::DoNotOptimize(finder.patches().size());
    }
    state.counters["worstSliceMs"] = worstMs;
    // With 3 searches of 40 slices each, slices is 120: the mean divides by 120, and the next
    // counter gives 120 / 3 = 40.
    state.counters["meanSliceMs"] = totalMs / slices;
    state.counters["slicesPerSearch"] = static_cast<double>(slices) / searches;
    // The finder still holds the last search's patches here.
    state.counters["patches"] = static_cast<double>(finder.patches().size());
}

// Dirt everywhere: one patch of a million texels.
void BM_LeftoverSearchSolid(benchmark::State& state) {
    Search(state, Square(), PatternKind::Solid);
}
// Blotchy grime: many patches of every size.
void BM_LeftoverSearchBlotches(benchmark::State& state) {
    Search(state, Square(), PatternKind::Grime);
}
// A sphere: many charts' edges to join across its seams.
void BM_LeftoverSearchSphere(benchmark::State& state) {
    Search(state, MakeSphere({}), PatternKind::Grime);
}
// The three sliced runs repeat the meshes and patterns of the three above, so each pair differs
// only in how the search is driven.
void BM_LeftoverSlicesSolid(benchmark::State& state) {
    SearchInSlices(state, Square(), PatternKind::Solid);
}
void BM_LeftoverSlicesBlotches(benchmark::State& state) {
    SearchInSlices(state, Square(), PatternKind::Grime);
}
void BM_LeftoverSlicesSphere(benchmark::State& state) {
    SearchInSlices(state, MakeSphere({}), PatternKind::Grime);
}
BENCHMARK(BM_LeftoverSearchSolid)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LeftoverSearchBlotches)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LeftoverSearchSphere)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LeftoverSlicesSolid)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LeftoverSlicesBlotches)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LeftoverSlicesSphere)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace sudsy

BENCHMARK_MAIN();
