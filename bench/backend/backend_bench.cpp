// An offscreen frame at 540 x 960 on the software renderer: the render test scene with one
// 1024 x 1024 layer being painted every frame (a brush sweeping across it), so each frame
// uploads the stroke's dirty rectangle. Reports the frame time and the share spent uploading,
// with the key light's shadow map and without it.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>

#include "app/demo/render_test_scene.h"
#include "platform/backend/backend.h"
#include "platform/paint/paint.h"
#include "platform/render/mesh_generators.h"

namespace sudsy {
namespace {

struct PaintedFrame {
    explicit PaintedFrame(int samples) {
        BackendConfig config;
        config.kind = BackendKind::Offscreen;
        config.msaaSamples = samples;
        std::string error;
        backend = OpenBackend(config, error);
        if (!backend) return;
        input.input().SetScreenSize(backend->size());
        engine.CreateObject("Render Test").AddComponent<RenderTestScene>();
        engine.Frame(1.0f / 60);

        PlaneDef def;
        def.size = {3, 2};
        def.subdivisionsX = def.subdivisionsZ = 16;
        board = std::make_shared<const Mesh>(MakePlane(def));
        LayerSettings settings;
        settings.width = settings.height = 1024;
        settings.init.pattern = PatternKind::Grime;
        settings.init.color = {0.4f, 0.3f, 0.2f, 1};
        layer = std::make_unique<PaintLayer>(*board, settings);
        boardDraw.mesh = board;
        boardDraw.world = glm::translate(Mat4(1), Vec3(0, 0.3f, -1.8f));
        boardDraw.material.color = {0.9f, 0.95f, 1, 1};
    }

    // One stroke along a circle, then the frame drawn and finished.
    void Frame() {
        angle += 0.15f;
        const Vec3 from(std::cos(angle - 0.15f) * 1.1f, 0.3f,
                        -1.8f + std::sin(angle - 0.15f) * 0.7f);
        const Vec3 to(std::cos(angle) * 1.1f, 0.3f, -1.8f + std::sin(angle) * 0.7f);
        Brush brush;
        brush.radius = 0.15f;
        brush.mode = BrushMode::Erase;
        layer->Stroke(boardDraw.world, brush, from, to, 0.5f);
        // The scene's own layers hand over their (empty) changes as a real frame does.
        BuildDrawList(engine, backend->size(), list);
        list.meshes.push_back(boardDraw);
        gfx::LayerTexture& t = list.meshes.back().layers.emplace_back();
        t.id = 99;
        t.texels = layer->texture().texels().data();
        t.width = t.height = 1024;
        t.look = gfx::LayerLook::Dirt;
        const TexelRect r = layer->TakeDirtyRect();
        t.dirty = {r.x, r.y, r.width, r.height};
        if (wholeLayer) t.dirty = {0, 0, 1024, 1024};
        backend->Draw(list);
        backend->Present();
    }

    ScopedInput input;
    Engine engine;
    std::unique_ptr<Backend> backend;
    gfx::DrawList list;
    gfx::MeshDraw boardDraw;
    std::shared_ptr<const Mesh> board;
    std::unique_ptr<PaintLayer> layer;
    float angle = 0;
    bool wholeLayer = false;  // send all of it every frame, for comparison
};

void BM_OffscreenFramePaintingALayer(benchmark::State& state) {
    PaintedFrame f(static_cast<int>(state.range(0)));
    f.wholeLayer = state.range(1) != 0;
    f.list.lighting.keyShadow = state.range(2) != 0;
    if (!f.backend) {
        state.SkipWithError("offscreen drawing is not available");
        return;
    }
    f.Frame();  // the first sight uploads the whole layer
    double upload = 0, texels = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        f.Frame();
        upload += f.backend->stats().uploadSeconds;
        texels += static_cast<double>(f.backend->stats().texelsUploaded);
    }
    const double total =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double frames = static_cast<double>(state.iterations());
    state.counters["upload_ms"] = upload / frames * 1000;
    state.counters["upload_share_pct"] = total > 0 ? upload / total * 100 : 0;
    state.counters["texels_per_frame"] = texels / frames;
    state.counters["draw_calls"] = f.backend->stats().drawCalls;
    state.SetLabel(std::string(state.range(0) > 0 ? "4x multisampled" : "no multisampling") +
                   (f.wholeLayer ? ", whole layer sent" : ", changed rectangle sent") +
                   (f.list.lighting.keyShadow ? ", shadow map" : ", no shadow"));
}
BENCHMARK(BM_OffscreenFramePaintingALayer)
    ->Args({4, 0, 1})
    ->Args({4, 0, 0})
    ->Args({0, 0, 1})
    ->Args({0, 0, 0})
    ->Args({0, 1, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace sudsy

BENCHMARK_MAIN();
