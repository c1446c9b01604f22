/*
 * Expands one 64-bit seed into four state words and derives integers and floats from the resulting
 * stream. Draws share that state, so adding or reordering calls shifts the later results.
 */
#include "platform/core/random.h"

#include <utility>

namespace sudsy {

namespace {
uint64_t SplitMix(uint64_t& x) {
    // x advances by reference, so successive calls mix different inputs. The mixing is one-to-one,
    // so the four state words differ and can't all be zero, a state Next could never leave.
    uint64_t z = (x += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}
uint64_t Rotl(uint64_t x, int k) {
    return (x << k) | (x >> (64 - k));
}
}  // namespace

void Random::Seed(uint64_t seed) {
    for (auto& s : state_) s = SplitMix(seed);
}

// xoshiro256**
uint64_t Random::Next() {
    const uint64_t result = Rotl(state_[1] * 5, 7) * 9;
    const uint64_t t = state_[1] << 17;
    state_[2] ^= state_[0];
    state_[3] ^= state_[1];
    state_[1] ^= state_[2];
    state_[0] ^= state_[3];
    state_[2] ^= t;
    state_[3] = Rotl(state_[3], 45);
    return result;
}

int Random::Range(int lo, int hi) {
    if (lo > hi) std::swap(lo, hi);
    // Widening first lets the full int range give 2^32 without overflow.
    const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(hi) - lo) + 1;
    // Rejection keeps every value equally likely.
    const uint64_t limit = UINT64_MAX - UINT64_MAX % span;
    // For a span of 10, the top six 64-bit values are redrawn, so one call may use several draws.
    uint64_t x;
    do x = Next();
    while (x >= limit);
    return static_cast<int>(lo + static_cast<int64_t>(x % span));
}

float Random::Value() {
    // 24 bits over [0, 2^24] so both 0 and 1 can come out.
    const uint64_t x = Next() % ((1u << 24) + 1);
    return static_cast<float>(x) / static_cast<float>(1u << 24);
}

float Random::Range(float lo, float hi) {
    return lo + (hi - lo) * Value();
}

}  // namespace sudsy
