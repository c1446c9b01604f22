#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <vector>

#include "platform/audio/audio.h"
#include "platform/audio/synth_dsp.h"

namespace sudsy {
namespace {

using synth::Biquad;
using synth::Rng;
using synth::SmoothRise;

constexpr double kTwoPi = 2.0 * std::numbers::pi;
// Shortest fade at either end: anything quicker is heard as a click.
constexpr double kMinFade = 0.002;
// Partials above this fraction of the sample rate would fold back as harsh aliases.
constexpr double kTopPartial = 0.45;
// Loop seams are cross-faded over this much, or a quarter of the clip if that is shorter.
constexpr double kLoopFade = 0.05;

float Fix(float v, float lo, float hi, float fallback) {
    return std::isfinite(v) ? std::clamp(v, lo, hi) : fallback;
}

SoundDef Sanitized(const SoundDef& in) {
    SoundDef d = in;
    const SoundDef defaults;
    d.duration = Fix(d.duration, 0.001f, 30.0f, defaults.duration);
    d.frequency = Fix(d.frequency, 1.0f, 20000.0f, defaults.frequency);
    d.frequencyEnd = Fix(d.frequencyEnd, 1.0f, 20000.0f, d.frequency);
    d.harmonics = std::clamp(d.harmonics, 0, 16);
    d.cutoff = Fix(d.cutoff, 20.0f, 20000.0f, defaults.cutoff);
    d.cutoffEnd = d.cutoffEnd > 0 ? Fix(d.cutoffEnd, 20.0f, 20000.0f, d.cutoff) : d.cutoff;
    d.highpass = d.highpass > 0 ? Fix(d.highpass, 20.0f, 20000.0f, 0.0f) : 0.0f;
    d.modRate = Fix(d.modRate, 0.0f, 100.0f, 0.0f);
    d.modDepth = Fix(d.modDepth, 0.0f, 1.0f, 0.0f);
    d.volume = Fix(d.volume, 0.0f, 1.0f, defaults.volume);
    Envelope& e = d.envelope;
    e.attack = Fix(e.attack, 0.0f, 30.0f, defaults.envelope.attack);
    e.decay = Fix(e.decay, 0.0f, 30.0f, defaults.envelope.decay);
    e.sustain = Fix(e.sustain, 0.0f, 1.0f, defaults.envelope.sustain);
    e.release = Fix(e.release, 0.0f, 30.0f, defaults.envelope.release);
    return d;
}

bool UsesAdsr(SoundKind kind) {
    return kind != SoundKind::Chime && kind != SoundKind::Click;
}

// Fade-in over `attack` and fade-out over the last `release` seconds, both at least kMinFade
// and shrunk together when the clip is too short for both.
double EdgeFade(double t, double duration, double attack, double release) {
    double a = std::max(attack, kMinFade);
    double r = std::max(release, kMinFade);
    if (a + r > duration) {
        const double k = duration / (a + r);
        a *= k;
        r *= k;
    }
    return SmoothRise(t / a) * (1.0 - SmoothRise((t - (duration - r)) / r));
}

double AdsrLevel(const Envelope& e, double t, double duration) {
    const double a = std::max<double>(e.attack, kMinFade);
    double level = e.sustain;
    if (t < a) {
        level = 1.0;  // the rise itself is the edge fade's
    } else if (t < a + e.decay) {
        level = e.sustain + (1.0 - e.sustain) * (1.0 - SmoothRise((t - a) / e.decay));
    }
    return level * EdgeFade(t, duration, e.attack, e.release);
}

// k^1.5 for the partials k = 1..count, worked out once per clip rather than per sample (loads
// render every sound of a level).
std::vector<double> HarmonicWeights(int count) {
    std::vector<double> w(static_cast<size_t>(std::max(count, 0)));
    for (int k = 1; k <= count; ++k) w[k - 1] = std::pow(k, 1.5);
    return w;
}

// Harmonic partials k = 1..count at 1/k^1.5, skipping those that would alias.
double HarmonicStack(double phase, double frequency, const std::vector<double>& weights,
                     double sampleRate) {
    double sum = 0.0;
    for (int k = 1; k <= static_cast<int>(weights.size()); ++k) {
        if (frequency * k > kTopPartial * sampleRate) break;
        sum += std::sin(phase * k) / weights[k - 1];
    }
    return sum;
}

void RenderNoise(const SoundDef& d, double sr, std::vector<double>& out) {
    Rng rng(d.seed);
    Biquad lowA, lowB, high;
    if (d.highpass > 0) high.SetHighPass(d.highpass, sr);
    const double glide = d.cutoffEnd / d.cutoff;
    for (size_t i = 0; i < out.size(); ++i) {
        const double t = i / sr;
        // The cutoff glides (a whoosh); coefficients are refreshed often enough to sound smooth.
        if (i % 32 == 0) {
            const double u = std::min(t / d.duration, 1.0);
            const double fc = std::min(d.cutoff * std::pow(glide, u), kTopPartial * sr);
            lowA.SetLowPass(fc, sr);
            lowB.SetLowPass(fc, sr);
        }
        double x = rng.Bipolar();
        if (d.highpass > 0) x = high.Process(x);
        // Two stages: a steeper roll-off keeps scrubbing soft rather than hissy.
        x = lowB.Process(lowA.Process(x));
        const double strokes = 1.0 - d.modDepth * (0.5 - 0.5 * std::cos(kTwoPi * d.modRate * t));
        out[i] = x * strokes;
    }
}

void RenderTone(const SoundDef& d, double sr, std::vector<double>& out) {
    const std::vector<double> weights = HarmonicWeights(1 + d.harmonics);
    for (size_t i = 0; i < out.size(); ++i) {
        const double phase = kTwoPi * d.frequency * (i / sr);
        out[i] = HarmonicStack(phase, d.frequency, weights, sr);
    }
}

void RenderSweep(const SoundDef& d, double sr, std::vector<double>& out) {
    const double glide = d.frequencyEnd / d.frequency;
    const std::vector<double> weights = HarmonicWeights(1 + d.harmonics);
    double phase = 0.0;
    for (size_t i = 0; i < out.size(); ++i) {
        const double u = std::min((i / sr) / d.duration, 1.0);
        const double f = d.frequency * std::pow(glide, u);  // even steps to the ear
        out[i] = HarmonicStack(phase, f, weights, sr);
        phase = std::fmod(phase + kTwoPi * f / sr, kTwoPi);
    }
}

void RenderHum(const SoundDef& d, double sr, std::vector<double>& out) {
    Rng rng(d.seed);
    Biquad rumble;
    rumble.SetLowPass(std::min(10.0 * d.frequency, kTopPartial * sr), sr);
    double phase = 0.0;
    for (size_t i = 0; i < out.size(); ++i) {
        const double t = i / sr;
        const double wobble = std::sin(kTwoPi * d.modRate * t);
        // A motor never holds its speed exactly: a few percent of drift at most.
        const double f = d.frequency * (1.0 + 0.03 * d.modDepth * wobble);
        double sum = 0.0;
        for (int k = 1; k <= 1 + d.harmonics; ++k) {
            if (f * k > kTopPartial * sr) break;
            sum += std::sin(k * phase + 0.7 * k) / k;
        }
        const double body = 1.0 - 0.15 * d.modDepth * (0.5 + 0.5 * wobble);
        out[i] = sum * body + 0.08 * rumble.Process(rng.Bipolar());
        phase = std::fmod(phase + kTwoPi * f / sr, kTwoPi);
    }
}

void RenderChime(const SoundDef& d, double sr, std::vector<double>& out) {
    // Slightly stretched partials give a bell-like shimmer instead of an organ tone.
    constexpr std::array<double, 8> kRatios = {1.0, 2.0, 3.01, 4.17, 5.43, 6.79, 8.21, 9.7};
    const int count = std::min<int>(1 + d.harmonics, kRatios.size());
    const double tau = std::max<double>(d.envelope.decay, 0.005);
    std::array<double, kRatios.size()> decayRate{}, weight{};
    for (int k = 0; k < count; ++k) {
        decayRate[k] = std::pow(kRatios[k], 0.7);
        weight[k] = std::pow(k + 1.0, 1.2);
    }
    for (size_t i = 0; i < out.size(); ++i) {
        const double t = i / sr;
        double sum = 0.0;
        for (int k = 0; k < count; ++k) {
            const double f = d.frequency * kRatios[k];
            if (f > kTopPartial * sr) break;
            // Higher partials die away first, as in a struck bar.
            const double ring = std::exp(-t * decayRate[k] / tau);
            sum += ring * std::sin(kTwoPi * f * t) / weight[k];
        }
        out[i] = sum * EdgeFade(t, d.duration, d.envelope.attack, d.envelope.release);
    }
}

void RenderClick(const SoundDef& d, double sr, std::vector<double>& out) {
    Rng rng(d.seed);
    Biquad soften;
    soften.SetLowPass(std::min<double>(d.cutoff, kTopPartial * sr), sr);
    const double tau = std::max<double>(d.envelope.decay, 0.001);
    for (size_t i = 0; i < out.size(); ++i) {
        const double t = i / sr;
        const double body = 0.7 * std::sin(kTwoPi * d.frequency * t) * std::exp(-t / tau);
        const double tick = 0.3 * soften.Process(rng.Bipolar()) * std::exp(-3.0 * t / tau);
        out[i] = (body + tick) * EdgeFade(t, d.duration, d.envelope.attack, d.envelope.release);
    }
}

void Render(const SoundDef& d, double sr, std::vector<double>& out) {
    switch (d.kind) {
        case SoundKind::Noise:
            return RenderNoise(d, sr, out);
        case SoundKind::Tone:
            return RenderTone(d, sr, out);
        case SoundKind::Sweep:
            return RenderSweep(d, sr, out);
        case SoundKind::Hum:
            return RenderHum(d, sr, out);
        case SoundKind::Chime:
            return RenderChime(d, sr, out);
        case SoundKind::Click:
            return RenderClick(d, sr, out);
    }
}

// Blends the `extra` samples rendered past the end into the head, so the last sample runs on
// into the first. Equal-power weights, since the two ends are unrelated in phase.
void FoldLoopSeam(std::vector<double>& raw, size_t length) {
    const size_t extra = raw.size() - length;
    for (size_t i = 0; i < extra; ++i) {
        const double u = (i + 0.5) / extra;
        const double head = std::sin(0.5 * std::numbers::pi * u);
        const double tail = std::cos(0.5 * std::numbers::pi * u);
        raw[i] = raw[i] * head + raw[length + i] * tail;
    }
    raw.resize(length);
}

}  // namespace

AudioClip Synthesize(const SoundDef& def) {
    const SoundDef d = Sanitized(def);
    const double sr = kClipSampleRate;
    const auto length = std::max<size_t>(1, static_cast<size_t>(std::lround(d.duration * sr)));
    const bool seamless = d.loopable && UsesAdsr(d.kind);
    const size_t extra = seamless ? std::min(length / 4, static_cast<size_t>(kLoopFade * sr)) : 0;

    std::vector<double> raw(length + extra);
    Render(d, sr, raw);
    if (seamless) {
        FoldLoopSeam(raw, length);
    } else if (UsesAdsr(d.kind)) {
        for (size_t i = 0; i < raw.size(); ++i) raw[i] *= AdsrLevel(d.envelope, i / sr, d.duration);
    }

    double peak = 0.0;
    for (const double x : raw) peak = std::max(peak, std::abs(x));
    const double gain = peak > 0 ? d.volume / peak : 0.0;

    AudioClip clip;
    clip.name = d.name;
    clip.sampleRate = kClipSampleRate;
    clip.samples.resize(raw.size());
    for (size_t i = 0; i < raw.size(); ++i) clip.samples[i] = static_cast<float>(raw[i] * gain);
    return clip;
}

const char* SoundKindName(SoundKind kind) {
    switch (kind) {
        case SoundKind::Noise:
            return "noise";
        case SoundKind::Tone:
            return "tone";
        case SoundKind::Chime:
            return "chime";
        case SoundKind::Sweep:
            return "sweep";
        case SoundKind::Click:
            return "click";
        case SoundKind::Hum:
            return "hum";
    }
    return "?";
}

}  // namespace sudsy
