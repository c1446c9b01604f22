#include "platform/paint/count_kernel.h"

#include <algorithm>
#include <cstring>

#include "platform/paint/stroke_kernel.h"

namespace sudsy::paint_internal {
namespace {

// GCC/Clang vector types: 32 bytes, eight texels, compiled to the target's SIMD (two halves on
// 16-byte targets, scalar code without SIMD). Vectors stay local: passing them by value would tie
// the ABI to the target.
using Bytes32 = uint8_t __attribute__((vector_size(32)));

inline __attribute__((always_inline)) void CountLanes(const Rgba8* p, uint32_t n, int threshold,
                                                      std::array<uint32_t, 4>& counts) {
    if (threshold <= 0) {
        for (uint32_t& c : counts) c += n;
        return;
    }
    if (threshold > 255) return;
    // Each byte lane counts one channel of every eighth texel, in two sets of lanes. A lane gains
    // at most 1 a step and holds 255; the sum of both sets is flushed every 127 steps.
    const Bytes32 limit = Bytes32{} + static_cast<uint8_t>(threshold);
    uint32_t i = 0;
    while (n - i >= 16) {
        Bytes32 a{}, b{};
        const uint32_t steps = std::min<uint32_t>((n - i) / 16, 127);
        for (uint32_t s = 0; s < steps; ++s, i += 16) {
            Bytes32 v0, v1;
            std::memcpy(&v0, p + i, sizeof v0);
            std::memcpy(&v1, p + i + 8, sizeof v1);
            a -= reinterpret_cast<Bytes32>(v0 >= limit);
            b -= reinterpret_cast<Bytes32>(v1 >= limit);
        }
        for (int lane = 0; lane < 32; ++lane) counts[lane & 3] += a[lane] + b[lane];
    }
    for (; i < n; ++i) {
        for (int c = 0; c < 4; ++c) counts[c] += ((p[i] >> (8 * c)) & 255u) >= uint32_t(threshold);
    }
}

#if SUDSY_HAS_AVX2_COPY
__attribute__((target("avx2"))) void CountAvx2(const Rgba8* p, uint32_t n, int threshold,
                                               std::array<uint32_t, 4>& counts) {
    CountLanes(p, n, threshold, counts);
}
#endif

}  // namespace

// The AVX2 copy follows the stroke kernel's switch; both copies count exactly alike.
void CountAtOrAbove(const Rgba8* p, uint32_t n, int threshold, std::array<uint32_t, 4>& counts) {
#if SUDSY_HAS_AVX2_COPY
    if (ActiveStrokeKernel() == StrokeKernel::Avx2) return CountAvx2(p, n, threshold, counts);
#endif
    CountLanes(p, n, threshold, counts);
}

}  // namespace sudsy::paint_internal
