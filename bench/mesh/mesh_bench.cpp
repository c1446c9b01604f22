// Generation cost of the procedural meshes and the per-frame cost of blending shapes.
#include <benchmark/benchmark.h>

#include "platform/render/mesh_generators.h"

namespace sudsy {
namespace {

// 128 x 80 gives 20,224 triangles.
void BM_MakeSphere20kTriangles(benchmark::State& state) {
    SphereDef def;
    def.segments = 128;
    def.rings = 80;
    for (auto _ : state) {
        Mesh mesh = MakeSphere(def);
        // Using the result keeps the compiler from discarding the mesh as unused.
        benchmark::DoNotOptimize(mesh.positions.data());
    }
    // Built once more outside the timed loop, so the count adds nothing to the timing; 20,224 is 2
    // x 128 x 79.
    state.counters["triangles"] = double(MakeSphere(def).triangleCount());
}
BENCHMARK(BM_MakeSphere20kTriangles)->Unit(benchmark::kMillisecond);

void BM_MakeBox(benchmark::State& state) {
    BoxDef def;
    def.subdivisions = 8;
    for (auto _ : state) {
        Mesh mesh = MakeBox(def);
        benchmark::DoNotOptimize(mesh.positions.data());
    }
}
BENCHMARK(BM_MakeBox)->Unit(benchmark::kMicrosecond);

LatheDef PlateDef() {
    LatheDef def;
    // The first values run from 0 out to 1 and back to 0, so the outline starts and ends on the
    // axis, with 0.03 between its two ends.
    def.profile = {{0, 0},         {0.7f, 0},      {0.9f, 0.1f},   {1, 0.2f},
                   {0.97f, 0.22f}, {0.87f, 0.13f}, {0.68f, 0.03f}, {0, 0.03f}};
    def.segments = 128;
    return def;
}

void BM_MakeLathePlate(benchmark::State& state) {
    const LatheDef def = PlateDef();
    for (auto _ : state) {
        Mesh mesh = MakeLathe(def);
        benchmark::DoNotOptimize(mesh.positions.data());
    }
}
BENCHMARK(BM_MakeLathePlate)->Unit(benchmark::kMicrosecond);

// A 10,000-vertex sphere with one or two shapes at non-zero weights.
void BM_ApplyBlendShapes(benchmark::State& state) {
    SphereDef def;
    def.segments = 128;
    def.rings = 80;
    Mesh mesh = MakeSphere(def);
    // Only the radius changes. Segments and rings stay as they were, so each shape's vertices
    // match the base mesh one for one.
    def.radius = 0.8f;
    mesh = WithBlendShape(std::move(mesh), "grow", MakeSphere(def));
    def.radius = 0.3f;
    mesh = WithBlendShape(std::move(mesh), "shrink", MakeSphere(def));
    std::vector<float> weights(2, 0.0f);
    // Argument 1 gives weights {40, 0} and 2 gives {40, 40}. The argument must not exceed 2, the
    // size of the vector.
    for (int i = 0; i < state.range(0); ++i) weights[i] = 40;
    // Declared outside the loop, so the same two vectors serve each iteration.
    std::vector<Vec3> positions, normals;
    for (auto _ : state) {
        ApplyBlendShapes(mesh, weights, positions, normals);
        benchmark::DoNotOptimize(positions.data());
    }
    state.counters["vertices"] = double(mesh.vertexCount());
}
BENCHMARK(BM_ApplyBlendShapes)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace sudsy

BENCHMARK_MAIN();
