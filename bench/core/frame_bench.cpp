// The cost of one frame with 1,000 objects running per-frame behaviours (and, when the tween
// module is built, 1,000 running tweens). Goal: under 0.33 ms per frame on one core.
#include <benchmark/benchmark.h>

#include "platform/core/engine.h"
#include "platform/core/log.h"

namespace sudsy {
namespace {

class Spinner : public ComponentOf<Spinner> {
    SUDSY_COMPONENT(Spinner)
public:
    float speed = 90;
    void Update() override {
        Vec3 e = transform().localEulerAngles();
        e.y += speed * engine().time.deltaTime;
        transform().SetLocalEulerAngles(e);
    }
};
const TypeInfo& Spinner::Type() {
    static const TypeInfo t = TypeBuilder<Spinner>("Spinner").Field("speed", &Spinner::speed).Build();
    return t;
}

void BM_FrameWithThousandBehaviours(benchmark::State& state) {
    SetLogToStderr(false);
    Engine engine;
    for (int i = 0; i < 1000; ++i) {
        Object& o = engine.CreateObject("o" + std::to_string(i));
        o.AddComponent<Spinner>().speed = static_cast<float>(i % 7);
    }
    engine.Frame(1.0f / 60.0f);
    for (auto _ : state) engine.Frame(1.0f / 60.0f);
    state.counters["frame_ms"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * 1e-3,
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FrameWithThousandBehaviours)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace sudsy

BENCHMARK_MAIN();
