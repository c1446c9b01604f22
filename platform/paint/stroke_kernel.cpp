/*
 * Compiles one run-painting source twice, as a baseline copy and, on x86, an AVX2 copy, and sends
 * each job to one of them. The choice is a single process-wide atomic, seeded from what the CPU
 * supports. Later switches pass the same CPU check, so AVX2 code is not entered where it would
 * fault.
 */
#include "platform/paint/stroke_kernel.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <type_traits>

#if SUDSY_HAS_AVX2_COPY
#include <immintrin.h>
#endif

namespace sudsy::paint_internal {
namespace baseline {
#define SUDSY_LANES_AVX2 0
#include "platform/paint/stroke_lanes.inc"
#undef SUDSY_LANES_AVX2
}  // namespace baseline

#if SUDSY_HAS_AVX2_COPY
#pragma GCC push_options
#pragma GCC target("avx2")
namespace avx2 {
#define SUDSY_LANES_AVX2 1
#include "platform/paint/stroke_lanes.inc"
#undef SUDSY_LANES_AVX2
}  // namespace avx2
#pragma GCC pop_options
#endif

namespace {

bool CpuHas(StrokeKernel kernel) {
    if (kernel == StrokeKernel::Baseline) return true;
#if SUDSY_HAS_AVX2_COPY
    return __builtin_cpu_supports("avx2");
#else
    return false;
#endif
}

std::atomic<StrokeKernel>& Current() {
    // Initialised on the first call, so static initialisers in other files can already use it.
    static std::atomic<StrokeKernel> kernel{BestStrokeKernel()};
    return kernel;
}

}  // namespace

StrokeKernel BestStrokeKernel() {
    return CpuHas(StrokeKernel::Avx2) ? StrokeKernel::Avx2 : StrokeKernel::Baseline;
}

StrokeKernel ActiveStrokeKernel() {
    return Current().load(std::memory_order_relaxed);
}

bool UseStrokeKernel(StrokeKernel kernel) {
    if (!CpuHas(kernel)) return false;
    // A refused kernel leaves the earlier choice in place. Relaxed order suffices because the
    // value publishes no other data.
    Current().store(kernel, std::memory_order_relaxed);
    return true;
}

KernelOut PaintRuns(const StrokeJob& job, bool swept) {
#if SUDSY_HAS_AVX2_COPY
    // Read once per job, so a concurrent switch affects only later calls.
    if (ActiveStrokeKernel() == StrokeKernel::Avx2) {
        return swept ? avx2::PaintSweptRuns(job) : avx2::PaintStampRuns(job);
    }
#endif
    return swept ? baseline::PaintSweptRuns(job) : baseline::PaintStampRuns(job);
}

}  // namespace sudsy::paint_internal
