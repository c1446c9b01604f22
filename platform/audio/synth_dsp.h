#pragma once
// Small signal-processing pieces the synthesizer is built from.
#include <cmath>
#include <cstdint>
#include <numbers>

namespace sudsy::synth {

// A fixed-sequence generator (PCG32): the standard distributions differ between libraries, and
// a clip must come out the same everywhere.
class Rng {
public:
    explicit Rng(std::uint32_t seed) : state_(0) {
        Next();
        state_ += 0x853c49e6748fea9bULL + seed;
        Next();
    }
    std::uint32_t Next() {
        const std::uint64_t old = state_;
        state_ = old * 6364136223846793005ULL + 0xda3942042e4dd58bULL;
        const auto xorshifted = static_cast<std::uint32_t>(((old >> 18u) ^ old) >> 27u);
        const auto rot = static_cast<std::uint32_t>(old >> 59u);
        return (xorshifted >> rot) | (xorshifted << ((32u - rot) & 31u));
    }
    // Uniform in [-1, 1).
    double Bipolar() { return Next() / 2147483648.0 - 1.0; }

private:
    std::uint64_t state_;
};

// A second-order filter (the usual cookbook low- and high-pass, Q = 1/sqrt 2).
class Biquad {
public:
    void SetLowPass(double cutoff, double sampleRate) { Set(cutoff, sampleRate, false); }
    void SetHighPass(double cutoff, double sampleRate) { Set(cutoff, sampleRate, true); }

    double Process(double x) {
        const double y = b0_ * x + b1_ * x1_ + b2_ * x2_ - a1_ * y1_ - a2_ * y2_;
        x2_ = x1_;
        x1_ = x;
        y2_ = y1_;
        y1_ = y;
        return y;
    }

private:
    void Set(double cutoff, double sampleRate, bool high) {
        const double w = 2.0 * std::numbers::pi * cutoff / sampleRate;
        const double alpha = std::sin(w) / std::numbers::sqrt2;  // sin(w) / 2Q
        const double c = std::cos(w);
        const double a0 = 1.0 + alpha;
        if (high) {
            b0_ = (1.0 + c) / 2.0 / a0;
            b1_ = -(1.0 + c) / a0;
        } else {
            b0_ = (1.0 - c) / 2.0 / a0;
            b1_ = (1.0 - c) / a0;
        }
        b2_ = b0_;
        a1_ = -2.0 * c / a0;
        a2_ = (1.0 - alpha) / a0;
    }

    double b0_ = 1, b1_ = 0, b2_ = 0, a1_ = 0, a2_ = 0;
    double x1_ = 0, x2_ = 0, y1_ = 0, y2_ = 0;
};

// 0 to 1 along a half cosine: a fade with no corner at either end.
inline double SmoothRise(double u) {
    if (u <= 0.0) return 0.0;
    if (u >= 1.0) return 1.0;
    return 0.5 - 0.5 * std::cos(std::numbers::pi * u);
}

}  // namespace sudsy::synth
