// An offscreen frame at 540 x 960 on the software renderer: the render test scene with one
// 1024 x 1024 layer being painted every frame (a brush sweeping across it), so each frame
// uploads the stroke's dirty rectangle. Reports the frame time and the share spent uploading,
// with the key light's shadow map and without it, and with a wet layer over the board that the
// same stroke wets (the extra pass of a level whose tool leaves water behind).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>

#include "app/demo/render_test_scene.h"
#include "platform/backend/backend.h"
#include "platform/paint/components/wet_layer.h"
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
        LayerSettings wetSettings;
        wetSettings.width = wetSettings.height = 256;
        wetSettings.init.color = {0.5f, 0.55f, 0.6f, 0};
        wetLayer = std::make_unique<PaintLayer>(*board, wetSettings);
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
        clock += 1.0 / 60;
        if (wet) {
            Brush water;
            water.radius = 0.18f;
            water.hardness = 1;
            water.mode = BrushMode::LayOn;
            water.channels = kAllChannels;
            water.color = WetStampColor(clock);
            wetLayer->Stroke(boardDraw.world, water, from, to, 1);
        }
        // The scene's own layers hand over their (empty) changes as a real frame does.
        BuildDrawList(engine, backend->size(), list);
        list.meshes.push_back(boardDraw);
        gfx::LayerTexture& t = AddLayer(*layer, 99, gfx::LayerLook::Dirt);
        if (wholeLayer) t.dirty = {0, 0, 1024, 1024};
        if (wet) {
            gfx::LayerTexture& w = AddLayer(*wetLayer, 100, gfx::LayerLook::Wet);
            w.wetNow = static_cast<float>(clock * kWetTicksPerSecond);
            w.dryTicks = 6 * kWetTicksPerSecond;
        }
        backend->Draw(list);
        backend->Present();
    }

    // The layer drawn over the board, handing over what changed since the last frame.
    gfx::LayerTexture& AddLayer(PaintLayer& from, uint64_t id, gfx::LayerLook look) {
        gfx::LayerTexture& t = list.meshes.back().layers.emplace_back();
        t.id = id;
        t.texels = from.texture().texels().data();
        t.width = from.texture().width();
        t.height = from.texture().height();
        t.look = look;
        const TexelRect r = from.TakeDirtyRect();
        t.dirty = {r.x, r.y, r.width, r.height};
        return t;
    }

    ScopedInput input;
    Engine engine;
    std::unique_ptr<Backend> backend;
    gfx::DrawList list;
    gfx::MeshDraw boardDraw;
    std::shared_ptr<const Mesh> board;
    std::unique_ptr<PaintLayer> layer;
    std::unique_ptr<PaintLayer> wetLayer;
    float angle = 0;
    double clock = 0;
    bool wholeLayer = false;  // send all of it every frame, for comparison
    bool wet = false;
};

void BM_OffscreenFramePaintingALayer(benchmark::State& state) {
    PaintedFrame f(static_cast<int>(state.range(0)));
    f.wholeLayer = state.range(1) != 0;
    f.list.lighting.keyShadow = state.range(2) != 0;
    f.wet = state.range(3) != 0;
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
                   (f.list.lighting.keyShadow ? ", shadow map" : ", no shadow") +
                   (f.wet ? ", wet layer" : ""));
}
BENCHMARK(BM_OffscreenFramePaintingALayer)
    ->Args({4, 0, 1, 0})
    ->Args({4, 0, 1, 1})
    ->Args({4, 0, 0, 0})
    ->Args({0, 0, 1, 0})
    ->Args({0, 0, 1, 1})
    ->Args({0, 0, 0, 0})
    ->Args({0, 1, 1, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace sudsy

BENCHMARK_MAIN();
