// The cost of one frame with 1,000 objects running per-frame behaviours and 1,000 running
// tweens. Goal: under 0.33 ms per frame (2 % of a 60 fps frame) on one core.
#include <benchmark/benchmark.h>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/tween/tween.h"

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
    static const TypeInfo t =
        TypeBuilder<Spinner>("Spinner").Field("speed", &Spinner::speed).Build();
    return t;
}

void BM_FrameWithThousandBehaviours(benchmark::State& state) {
    SetLogToStderr(false);
    Engine engine;
    for (int i = 0; i < 1000; ++i) {
        Object& o = engine.CreateObject("o" + std::to_string(i));
        o.AddComponent<Spinner>().speed = static_cast<float>(i % 7);
        if (state.range(0) != 0)
            tween::LocalMove(o.transform(), {0, 1, 0}, 2.0f).SetLoops(-1, LoopType::Yoyo);
    }
    engine.Frame(1.0f / 60.0f);
    for (auto _ : state) engine.Frame(1.0f / 60.0f);
}
BENCHMARK(BM_FrameWithThousandBehaviours)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("tweens")
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace sudsy

BENCHMARK_MAIN();
