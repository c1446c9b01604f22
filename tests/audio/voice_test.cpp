/*
 * Runs AudioVoice on made-up clips with a hand-stepped clock, so no sound device or real waiting
 * is involved. Each test sets a voice up, starts it through Play or by switching it on, moves it
 * with Advance, then reads the play state and position back. The order of the setup calls matters,
 * because switching on a voice that has a clip can itself start playback.
 */
#include <gtest/gtest.h>

#include "platform/audio/audio.h"

namespace sudsy {
namespace {

std::shared_ptr<const AudioClip> ClipOfSeconds(double seconds) {
    auto clip = std::make_shared<AudioClip>();
    // The clip's length comes from its sample count over its own sample rate, so one second needs
    // sampleRate samples. The cast drops any fraction of a sample.
    clip->samples.assign(static_cast<size_t>(seconds * clip->sampleRate), 0.5f);
    return clip;
}

// A source switched on in the scene, with playing left to the test.
AudioVoice ReadyVoice(double clipSeconds) {
    AudioVoice v;
    // Must come before SetEnabled, which would otherwise start the clip and leave the tests a
    // voice already playing.
    v.SetPlayOnAwake(false);
    v.SetClip(ClipOfSeconds(clipSeconds));
    v.SetEnabled(true);
    return v;
}

TEST(AudioVoice, IsPlayingOverTheClipLengthScaledByPitch) {
    struct Case {
        float pitch;
        bool loop;
        int frames;  // of 0.25 s each, on a 1 s clip
        bool playing;
        double time;
    };
    // Position is frames * 0.25 * pitch: at pitch 1.5 four frames give 1.5 s, which a loop wraps
    // to 0.5. Without a loop, reaching exactly 1 s ends playback and rewinds to 0. Zero and
    // negative pitch hold the voice at 0, still playing.
    const Case cases[] = {
        {1.0f, false, 3, true, 0.75},  {1.0f, false, 4, false, 0.0},
        {2.0f, false, 1, true, 0.5},   {2.0f, false, 2, false, 0.0},
        {0.5f, false, 7, true, 0.875}, {0.5f, false, 8, false, 0.0},
        {1.0f, true, 5, true, 0.25},   {1.5f, true, 4, true, 0.5},
        {0.0f, false, 100, true, 0.0}, {-1.0f, false, 100, true, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "pitch " << c.pitch << " loop " << c.loop << " frames " << c.frames);
        AudioVoice v = ReadyVoice(1.0);
        v.SetPitch(c.pitch);
        v.SetLoop(c.loop);
        v.Play();
        for (int i = 0; i < c.frames; ++i) v.Advance(0.25);
        EXPECT_EQ(v.IsPlaying(), c.playing);
        EXPECT_NEAR(v.time(), c.time, 1e-9);
    }
}

TEST(AudioVoice, PlayRestartsFromTheStartAndStopRewinds) {
    AudioVoice v = ReadyVoice(1.0);
    v.Play();
    v.Advance(0.5);
    // Compared relative to this value, so the test doesn't depend on what the count starts from.
    const auto plays = v.playCount();
    v.Play();
    EXPECT_TRUE(v.IsPlaying());
    EXPECT_EQ(v.time(), 0.0);
    EXPECT_EQ(v.playCount(), plays + 1);

    v.Advance(0.5);
    v.Stop();
    EXPECT_FALSE(v.IsPlaying());
    EXPECT_EQ(v.time(), 0.0);
    v.Advance(0.5);
    EXPECT_EQ(v.time(), 0.0);
}

TEST(AudioVoice, StaysSilentWhenSwitchedOffOrWithoutAClip) {
    AudioVoice off;
    off.SetPlayOnAwake(false);
    off.SetClip(ClipOfSeconds(1.0));
    off.Play();
    EXPECT_FALSE(off.IsPlaying());

    AudioVoice empty;
    empty.SetEnabled(true);
    empty.Play();
    EXPECT_FALSE(empty.IsPlaying());

    AudioVoice changed = ReadyVoice(1.0);
    changed.Play();
    changed.SetClip(ClipOfSeconds(2.0));
    EXPECT_FALSE(changed.IsPlaying());
}

TEST(AudioVoice, SwitchingOnPlaysWhenPlayOnAwakeAndSwitchingOffStops) {
    AudioVoice v;
    v.SetClip(ClipOfSeconds(1.0));
    ASSERT_TRUE(v.playOnAwake());
    v.SetEnabled(true);
    EXPECT_TRUE(v.IsPlaying());

    // Switching on a source that is already on changes nothing: it neither restarts nor, once
    // its clip has ended, plays again.
    v.Advance(0.5);
    v.SetEnabled(true);
    EXPECT_NEAR(v.time(), 0.5, 1e-9);
    // Brings the position to exactly 1 s, the clip's end, so the voice stops by itself while still
    // switched on.
    v.Advance(0.5);
    ASSERT_FALSE(v.IsPlaying());
    v.SetEnabled(true);
    EXPECT_FALSE(v.IsPlaying());

    // Off and on again plays from the start.
    v.SetEnabled(false);
    v.SetEnabled(true);
    EXPECT_TRUE(v.IsPlaying());
    EXPECT_EQ(v.time(), 0.0);

    v.SetEnabled(false);
    EXPECT_FALSE(v.IsPlaying());

    AudioVoice quiet;
    quiet.SetPlayOnAwake(false);
    quiet.SetClip(ClipOfSeconds(1.0));
    quiet.SetEnabled(true);
    EXPECT_FALSE(quiet.IsPlaying());
}

TEST(AudioVoice, VolumeIsClampedAndAMutedSourceStillPlays) {
    AudioVoice v = ReadyVoice(1.0);
    v.SetVolume(1.5f);
    EXPECT_EQ(v.volume(), 1.0f);
    v.SetVolume(-0.2f);
    EXPECT_EQ(v.volume(), 0.0f);
    v.Play();
    v.Advance(0.5);
    EXPECT_TRUE(v.IsPlaying());
}

}  // namespace
}  // namespace sudsy
