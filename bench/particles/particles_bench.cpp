// A level's frame against the number of live particles: the tyre level, headless with nothing
// drawn, its water gun's spray held at N live particles that each cast their collision ray every
// frame. The report fits the growth from these figures.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "app/game.h"
#include "platform/core/log.h"
#include "platform/render/particles.h"

namespace sudsy::bench {
namespace {

constexpr const char* kScene = "Tyre Rim";
constexpr const char* kSpray = "WaterGun/Nozzle";
constexpr float kFrame = 1.0f / 60.0f;

void BM_LevelFrameWithParticles(benchmark::State& state) {
    SetLogToStderr(false);
    const int live = static_cast<int>(state.range(0));
    const auto dir = std::filesystem::temp_directory_path() /
                     ("sudsy-particles-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    Options options;
    options.mode = Options::Mode::Headless;
    options.headless = true;
    options.scene = kScene;
    options.prefs = (dir / "prefs.json").string();
    {
        Game game(options);
        std::string error;
        Object* spray = nullptr;
        if (!game.Boot(error) || (spray = game.engine().Find(kSpray)) == nullptr ||
            spray->GetComponent<ParticleSystem>() == nullptr) {
            state.SkipWithError(error.empty() ? "the tyre level has no water gun spray"
                                              : error.c_str());
        } else {
            for (int i = 0; i < 30; ++i) game.Frame(kFrame);  // past the level's first frames
            ParticleSystem& ps = *spray->GetComponent<ParticleSystem>();
            // Long lives and a crawl: they stay where they are born, and each still casts a ray.
            ps.emission = false;
            ps.startLifetime = 1e6f;
            ps.startSpeed = 1e-4f;
            ps.gravityModifier = 0;
            ps.maxParticles = live;
            ps.Play();
            ps.Clear();
            ps.Emit(live);
            for (int i = 0; i < 10; ++i) game.Frame(kFrame);
            for (auto _ : state) {
                game.Frame(kFrame);
                if (ps.particleCount() < live) ps.Emit(live - ps.particleCount());
            }
            state.counters["live"] = ps.particleCount();
        }
        game.Shutdown();
    }
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_LevelFrameWithParticles)
    ->Arg(0)
    ->Arg(250)
    ->Arg(500)
    ->Arg(1000)
    ->Arg(2000)
    ->Arg(4000)
    ->Arg(8000)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace sudsy::bench

BENCHMARK_MAIN();
