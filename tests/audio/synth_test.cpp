/*
 * Renders definitions with Synthesize and measures the samples instead of comparing them with
 * stored sound. Pitch and brightness are judged by counting sign changes, loudness by root mean
 * square and peak. This lets the details of the synthesis change as long as length, level, pitch,
 * fades and loop seam stay within the stated tolerances.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/audio/audio.h"

namespace sudsy {
namespace {

// Sign changes per second between two times: twice the frequency of a pure tone.
double CrossingsPerSecond(const AudioClip& clip, double from, double to) {
    // The times become sample indexes, so the range must lie inside the clip.
    const auto a = static_cast<size_t>(from * clip.sampleRate);
    const auto b = static_cast<size_t>(to * clip.sampleRate);
    int count = 0;
    for (size_t i = a + 1; i < b; ++i) {
        // Zero counts as positive, so a wave that falls to zero and rises again adds nothing.
        if ((clip.samples[i - 1] < 0) != (clip.samples[i] < 0)) ++count;
    }
    return count / (to - from);
}

// Root mean square over a stretch of the clip. The stretch must hold at least one sample, or the
// division is by zero.
double Rms(const AudioClip& clip, double from, double to) {
    const auto a = static_cast<size_t>(from * clip.sampleRate);
    const auto b = static_cast<size_t>(to * clip.sampleRate);
    double sum = 0;
    for (size_t i = a; i < b; ++i) sum += clip.samples[i] * clip.samples[i];
    return std::sqrt(sum / (b - a));
}

// The largest distance from zero. std::max keeps the old peak when it meets a NaN, so this alone
// would not reveal one.
float Peak(const AudioClip& clip) {
    float peak = 0;
    for (const float s : clip.samples) peak = std::max(peak, std::abs(s));
    return peak;
}

SoundDef Def(SoundKind kind, float duration) {
    SoundDef d;
    d.kind = kind;
    d.duration = duration;
    return d;
}

TEST(Synthesize, EveryKindFillsItsDurationPeaksAtItsVolumeAndStartsAndEndsInSilence) {
    struct Case {
        SoundKind kind;
        float duration;
    };
    const Case cases[] = {{SoundKind::Noise, 0.8f},  {SoundKind::Tone, 0.5f},
                          {SoundKind::Chime, 1.2f},  {SoundKind::Sweep, 0.6f},
                          {SoundKind::Click, 0.03f}, {SoundKind::Hum, 1.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(SoundKindName(c.kind));
        SoundDef d = Def(c.kind, c.duration);
        d.harmonics = 3;
        d.volume = 0.6f;
        d.name = "sfx";
        const AudioClip clip = Synthesize(d);
        EXPECT_EQ(clip.name, "sfx");
        EXPECT_EQ(clip.sampleRate, 44100);
        // Rounded, because a float such as 0.03f lies slightly below its decimal value and cutting
        // off could lose a sample; 0.03 seconds should give 1323.
        EXPECT_EQ(clip.samples.size(), static_cast<size_t>(std::lround(c.duration * 44100)));
        EXPECT_NEAR(clip.length(), c.duration, 1e-4);
        // The peak equals the volume for each kind, so loudness does not depend on the waveform or
        // on the harmonics.
        EXPECT_NEAR(Peak(clip), 0.6f, 1e-5);
        // A sample far from zero at either end is heard as a click.
        EXPECT_LT(std::abs(clip.samples.front()), 0.01f);
        EXPECT_LT(std::abs(clip.samples.back()), 0.01f);
    }
}

TEST(Synthesize, SameDefinitionGivesSameSamplesAndTheSeedChangesNoise) {
    SoundDef d = Def(SoundKind::Noise, 0.3f);
    d.seed = 7;
    EXPECT_EQ(Synthesize(d).samples, Synthesize(d).samples);
    SoundDef other = d;
    other.seed = 8;
    EXPECT_NE(Synthesize(d).samples, Synthesize(other).samples);
}

TEST(Synthesize, ToneAndHumSoundAtTheirFrequency) {
    SoundDef tone = Def(SoundKind::Tone, 1.0f);
    tone.frequency = 440;
    // A 440 Hz tone changes sign twice a cycle, hence 880. The first and last tenth of a second
    // are left out to stay clear of the fades.
    EXPECT_NEAR(CrossingsPerSecond(Synthesize(tone), 0.1, 0.9), 880, 10);

    SoundDef hum = Def(SoundKind::Hum, 2.0f);
    hum.frequency = 110;
    hum.modRate = 3;
    hum.modDepth = 1;
    // The wobble is slight: the pitch stays within a few percent.
    EXPECT_NEAR(CrossingsPerSecond(Synthesize(hum), 0.2, 1.8), 220, 220 * 0.05);
}

TEST(Synthesize, SweepGlidesFromItsStartToItsEndFrequency) {
    SoundDef d = Def(SoundKind::Sweep, 1.0f);
    d.frequency = 200;
    d.frequencyEnd = 800;
    const AudioClip clip = Synthesize(d);
    // A tenth of a second resolves the rate in steps of 10, hence the wide tolerance. The factors
    // allow for the glide within the window: with equal ratios in equal times it stands at 200 *
    // 4^0.05, about 214 Hz, in the middle of this one.
    EXPECT_NEAR(CrossingsPerSecond(clip, 0.0, 0.1), 2 * 200 * 1.07, 40);
    EXPECT_NEAR(CrossingsPerSecond(clip, 0.9, 1.0), 2 * 800 * 0.94, 80);
}

TEST(Synthesize, NoiseCutoffTakesTheHissOut) {
    SoundDef dull = Def(SoundKind::Noise, 1.0f);
    dull.cutoff = 400;
    // A copy, so the cutoff is the one difference between the two sounds.
    SoundDef bright = dull;
    bright.cutoff = 8000;
    EXPECT_LT(CrossingsPerSecond(Synthesize(dull), 0.1, 0.9) * 4,
              CrossingsPerSecond(Synthesize(bright), 0.1, 0.9));
}

TEST(Synthesize, ChimeRingsDown) {
    SoundDef d = Def(SoundKind::Chime, 1.5f);
    d.frequency = 880;
    d.harmonics = 3;
    d.envelope.decay = 0.3f;
    const AudioClip clip = Synthesize(d);
    // The early stretch must be more than five times as loud as the late one, which a steady tone
    // would not be.
    EXPECT_GT(Rms(clip, 0.0, 0.2), 5 * Rms(clip, 1.0, 1.4));
}

TEST(Synthesize, LoopableClipHasNoFadeAndNoSeam) {
    SoundDef d = Def(SoundKind::Noise, 0.5f);
    d.cutoff = 1500;
    d.loopable = true;
    const AudioClip clip = Synthesize(d);
    const auto& s = clip.samples;
    // The average step between neighbouring samples is the yardstick for the seam, as noise has no
    // fixed step to compare with.
    double meanStep = 0;
    for (size_t i = 1; i < s.size(); ++i) meanStep += std::abs(s[i] - s[i - 1]);
    meanStep /= s.size() - 1;
    // Playing round the loop, the last sample runs on into the first like any other pair.
    EXPECT_LT(std::abs(s.front() - s.back()), 4 * meanStep);
    // The first and last 10 ms must be nearly as loud as the middle; a fade at either end would be
    // heard as a dip on each pass of the loop.
    EXPECT_GT(Rms(clip, 0.0, 0.01), 0.4 * Rms(clip, 0.2, 0.3));
    EXPECT_GT(Rms(clip, 0.49, 0.5), 0.4 * Rms(clip, 0.2, 0.3));
}

TEST(Synthesize, NonsenseValuesStillGiveAFiniteClip) {
    // A negative length, a frequency that is not a number, and volume, attack and harmonics far
    // outside their ranges, set directly and so without the checks of the JSON parser.
    SoundDef d = Def(SoundKind::Tone, -3.0f);
    d.frequency = std::numeric_limits<float>::quiet_NaN();
    d.volume = 7;
    d.envelope.attack = -1;
    d.harmonics = 1000;
    const AudioClip clip = Synthesize(d);
    // Needed first, since the loop and the peak check below would both pass on an empty clip.
    ASSERT_FALSE(clip.samples.empty());
    for (const float x : clip.samples) ASSERT_TRUE(std::isfinite(x));
    EXPECT_LE(Peak(clip), 1.0f);
}

}  // namespace
}  // namespace sudsy
