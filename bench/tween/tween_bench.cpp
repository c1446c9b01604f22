// The cost of the tween phase: 1,000 running tweens on 1,000 objects (endless loops of the kinds
// the levels use), and the cost of starting and finishing 1,000 short tweens at once.
// Goal: the running thousand well under a tenth of a 1/60 s frame.
#include <benchmark/benchmark.h>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/tween/tween.h"

namespace sudsy {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

void StartMixedTween(Transform& t, int i) {
    switch (i % 4) {
        case 0:
            tween::LocalMove(t, {1, 2, 3}, 0.7f).SetLoops(-1, LoopType::Yoyo);
            break;
        case 1:
            tween::LocalRotate(t, {0, 360, 0}, 0.05f, RotateMode::FullTurn)
                .SetEase(Ease::Linear)
                .SetLoops(-1, LoopType::Incremental);
            break;
        case 2:
            tween::Scale(t, 0.15f, 0.4f).SetEase(Ease::Linear).SetLoops(-1, LoopType::Yoyo);
            break;
        default:
            tween::LocalMoveX(t, 5, 1.3f).SetEase(Ease::OutBack).SetLoops(-1, LoopType::Restart);
            break;
    }
}

void BM_FrameWithThousandRunningTweens(benchmark::State& state) {
    SetLogToStderr(false);
    Engine engine;
    for (int i = 0; i < 1000; ++i)
        StartMixedTween(engine.CreateObject("o" + std::to_string(i)).transform(), i);
    engine.Frame(kFrame);
    for (auto _ : state) engine.Frame(kFrame);
    state.counters["frame_ms"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * 1e-3,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FrameWithThousandRunningTweens)->Unit(benchmark::kMicrosecond);

// A frame with no tweens, to subtract the engine's own cost.
void BM_FrameWithThousandIdleObjects(benchmark::State& state) {
    SetLogToStderr(false);
    Engine engine;
    for (int i = 0; i < 1000; ++i) engine.CreateObject("o" + std::to_string(i));
    engine.Service<TweenRunner>();
    engine.Frame(kFrame);
    for (auto _ : state) engine.Frame(kFrame);
}
BENCHMARK(BM_FrameWithThousandIdleObjects)->Unit(benchmark::kMicrosecond);

// 1,000 one-frame tweens made, stepped, completed (callback) and dropped, every iteration.
void BM_StartAndFinishThousandTweens(benchmark::State& state) {
    SetLogToStderr(false);
    Engine engine;
    std::vector<Transform*> targets;
    for (int i = 0; i < 1000; ++i) targets.push_back(&engine.CreateObject("o").transform());
    int done = 0;
    for (auto _ : state) {
        for (Transform* t : targets)
            tween::LocalMoveY(*t, 1, 0.01f).OnComplete([&done] { ++done; });
        engine.Frame(kFrame);
    }
    benchmark::DoNotOptimize(done);
}
BENCHMARK(BM_StartAndFinishThousandTweens)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace sudsy

BENCHMARK_MAIN();
