// The leftover-dirt hint's search over a 1024 x 1024 layer: it runs once when the player has
// stalled, so its whole cost lands in one frame.
#include <benchmark/benchmark.h>

#include "platform/paint/leftover_patches.h"
#include "platform/render/mesh_generators.h"

namespace sudsy {
namespace {

constexpr int kLayerSize = 1024;

Mesh Square() {
    PlaneDef def;
    def.size = {1, 1};
    def.subdivisionsX = def.subdivisionsZ = 16;
    def.uvGutter = 0;
    return MakePlane(def);
}

LayerSettings Settings(PatternKind pattern) {
    LayerSettings s;
    s.width = s.height = kLayerSize;
    s.init.pattern = pattern;
    s.init.color = {0.5f, 0.4f, 0.3f, 1};
    s.init.coverage = 0.5f;
    s.init.scale = 12;
    return s;
}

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
    state.counters["scratchMiB"] = static_cast<double>(finder.memoryBytes()) / (1 << 20);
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
BENCHMARK(BM_LeftoverSearchSolid)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LeftoverSearchBlotches)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LeftoverSearchSphere)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace sudsy

BENCHMARK_MAIN();
