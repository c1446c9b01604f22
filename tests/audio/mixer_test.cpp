/*
 * Mixes known clips into a buffer and reads the samples back, which tells both how loud a voice is
 * and where in its clip the mixer stands. A voice is set up on the game's side, attached, and
 * taken over by the device's side at Sync; Mix then moves its own read position on. Most tests
 * therefore follow the order change, Sync, Mix. Advance moves the voices' model time, apart from
 * what has been mixed.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/audio/audio.h"

namespace sudsy {
namespace {

// Sample i holds i / 1000, so an output value tells where the mixer was reading.
std::shared_ptr<const AudioClip> Ramp(size_t samples) {
    auto clip = std::make_shared<AudioClip>();
    for (size_t i = 0; i < samples; ++i) clip->samples.push_back(static_cast<float>(i) / 1000.0f);
    return clip;
}

std::shared_ptr<const AudioClip> Constant(size_t samples, float value) {
    auto clip = std::make_shared<AudioClip>();
    clip->samples.assign(samples, value);
    return clip;
}

// Supplies a stereo mixer and helpers that start a voice and mix a few frames.
class MixerTest : public testing::Test {
protected:
    std::shared_ptr<AudioVoice> Voice(std::shared_ptr<const AudioClip> clip) {
        auto v = std::make_shared<AudioVoice>();
        // Turned off so that enabling the voice starts nothing and the explicit Play below is its
        // one start.
        v->SetPlayOnAwake(false);
        v->SetClip(std::move(clip));
        v->SetEnabled(true);
        v->Play();
        mixer.Attach(v);
        held.push_back(v);
        return v;
    }

    // Left channel of `frames` mixed frames.
    std::vector<float> Mix(int frames) {
        // Filled with -9, a value outside the output range, so a frame the mixer failed to write
        // shows up even where silence is expected.
        std::vector<float> out(static_cast<size_t>(frames) * 2, -9.0f);
        mixer.Mix(out.data(), frames);
        std::vector<float> left;
        for (int f = 0; f < frames; ++f) {
            EXPECT_EQ(out[f * 2], out[f * 2 + 1]) << "frame " << f;
            left.push_back(out[f * 2]);
        }
        return left;
    }

    Mixer mixer{44100, 2, 8};
    std::vector<std::shared_ptr<AudioVoice>> held;  // the mixer only holds voices weakly
};

TEST_F(MixerTest, HearsAVoiceOnlyAfterSyncAtItsVolume) {
    auto v = Voice(Constant(100, 0.5f));
    v->SetVolume(0.5f);
    // Attached and playing but not yet synced, so nothing is heard. After Sync the level is 0.5 *
    // 0.5 = 0.25.
    EXPECT_EQ(Mix(4), std::vector<float>(4, 0.0f));
    mixer.Sync();
    EXPECT_EQ(Mix(4), std::vector<float>(4, 0.25f));
}

TEST_F(MixerTest, SumsVoicesAndClamps) {
    Voice(Constant(100, 0.3f));
    Voice(Constant(100, 0.2f));
    mixer.Sync();
    EXPECT_FLOAT_EQ(Mix(1)[0], 0.5f);
    Voice(Constant(100, 0.9f));
    mixer.Sync();
    // The three voices add up to 0.3 + 0.2 + 0.9 = 1.4, which is held at 1.
    EXPECT_EQ(Mix(1)[0], 1.0f);
}

TEST_F(MixerTest, PitchResamplesWithLinearInterpolation) {
    struct Case {
        float pitch;
        std::vector<float> expected;
    };
    const Case cases[] = {
        {1.0f, {0.000f, 0.001f, 0.002f, 0.003f}},
        {2.0f, {0.000f, 0.002f, 0.004f, 0.006f}},
        {0.5f, {0.0000f, 0.0005f, 0.0010f, 0.0015f}},
        {0.25f, {0.00000f, 0.00025f, 0.00050f, 0.00075f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pitch);
        // A mixer of its own per row, so voices from earlier rows do not add to the output. At
        // pitch 0.5 the second frame reads halfway between samples 0 and 1, giving 0.0005.
        Mixer own(44100, 2, 8);
        auto v = std::make_shared<AudioVoice>();
        v->SetClip(Ramp(100));
        v->SetEnabled(true);
        v->SetPitch(c.pitch);
        own.Attach(v);
        own.Sync();
        std::vector<float> out(8);
        own.Mix(out.data(), 4);
        for (int f = 0; f < 4; ++f) EXPECT_NEAR(out[f * 2], c.expected[f], 1e-6) << f;
    }
}

TEST_F(MixerTest, AOneShotFallsSilentAtItsEndAndALoopWrapsAround) {
    auto once = Voice(Ramp(10));
    mixer.Sync();
    const std::vector<float> first = Mix(12);
    EXPECT_FLOAT_EQ(first[9], 0.009f);
    EXPECT_EQ(first[10], 0.0f);
    EXPECT_EQ(first[11], 0.0f);
    EXPECT_EQ(mixer.activeChannels(), 0);

    once->Stop();
    mixer.Sync();
    auto looped = Voice(Ramp(10));
    looped->SetLoop(true);
    mixer.Sync();
    const std::vector<float> round = Mix(25);
    // The loop is ten samples long, so frame 12 reads sample 2 and frame 24, in the third round,
    // reads sample 4.
    EXPECT_FLOAT_EQ(round[12], 0.002f);
    EXPECT_FLOAT_EQ(round[24], 0.004f);
}

TEST_F(MixerTest, FollowsTheModelAcrossPlaysStopsAndFrames) {
    auto v = Voice(Ramp(44100));
    // The ramp climbs to about 44, so a low volume is needed to keep the output clear of the
    // clamp.
    v->SetVolume(0.01f);
    // Half a second at 44100 samples a second is sample 22050, whose value is 22.050. The frame
    // mixed after that moves the device on to 22051.
    v->Advance(0.5);
    mixer.Sync();
    // A play the device has not heard yet starts where the model stands.
    EXPECT_NEAR(Mix(1)[0], 0.01f * 22.050f, 1e-5);

    v->SetVolume(0.02f);
    mixer.Sync();
    // The same play carries on from the device's own position, with the new volume.
    EXPECT_NEAR(Mix(1)[0], 0.02f * 22.051f, 1e-5);

    v->Play();
    mixer.Sync();
    // A new Play sends the device back to sample 0, and the next frame reads sample 1.
    EXPECT_EQ(Mix(1)[0], 0.0f);
    EXPECT_NEAR(Mix(1)[0], 0.02f * 0.001f, 1e-7);

    v->Stop();
    mixer.Sync();
    EXPECT_EQ(Mix(1)[0], 0.0f);
    EXPECT_EQ(mixer.activeChannels(), 0);
}

TEST_F(MixerTest, MutedOutputIsSilentButVoicesMoveOn) {
    Voice(Ramp(100));
    mixer.Sync();
    mixer.SetMuted(true);
    EXPECT_EQ(Mix(10), std::vector<float>(10, 0.0f));
    mixer.SetMuted(false);
    // Ten frames passed while muted, so the first one heard is sample 10.
    EXPECT_FLOAT_EQ(Mix(1)[0], 0.010f);
}

TEST_F(MixerTest, TheSoundSwitchAndTheAdMuteAreLiftedEachOnItsOwn) {
    Voice(Ramp(100));
    mixer.Sync();
    mixer.SetSoundOff(true);
    mixer.SetMuted(true);
    mixer.SetMuted(false);  // the ad closes; the player still has sound off
    EXPECT_EQ(Mix(10), std::vector<float>(10, 0.0f));
    mixer.SetMuted(true);
    mixer.SetSoundOff(false);
    EXPECT_EQ(Mix(10), std::vector<float>(10, 0.0f));
    mixer.SetMuted(false);
    // Two blocks of ten frames went by in silence, one under each switch, so sound returns at
    // sample 20.
    EXPECT_FLOAT_EQ(Mix(1)[0], 0.020f);
}

TEST_F(MixerTest, APausedMixerHoldsEveryVoiceWhereItStands) {
    auto v = Voice(Ramp(100));
    mixer.Sync();
    mixer.SetPaused(true);
    // While paused, neither Advance nor Mix may move the voice, unlike muting, which silences it
    // but lets it run on.
    mixer.Advance(0.5);
    EXPECT_EQ(v->time(), 0.0);
    EXPECT_EQ(Mix(10), std::vector<float>(10, 0.0f));
    mixer.SetPaused(false);
    EXPECT_FLOAT_EQ(Mix(1)[0], 0.0f);  // from the start, not 10 samples on
}

TEST_F(MixerTest, AdvancesAttachedVoicesAndDropsOnesWhoseOwnerIsGone) {
    auto kept = Voice(Constant(44100, 0.1f));
    auto gone = Voice(Constant(44100, 0.1f));
    // From here the test's own two pointers are the sole owners, so resetting one really ends that
    // voice.
    held.clear();
    mixer.Attach(kept);  // attaching twice keeps one entry
    EXPECT_EQ(mixer.attachedVoices(), 2);
    mixer.Advance(0.25);
    EXPECT_NEAR(kept->time(), 0.25, 1e-9);
    gone.reset();
    // The entry of the dead voice is dropped by Sync; the 0.1 mixed afterwards comes from the kept
    // voice alone.
    mixer.Sync();
    EXPECT_EQ(mixer.attachedVoices(), 1);
    EXPECT_FLOAT_EQ(Mix(1)[0], 0.1f);
}

TEST_F(MixerTest, MixesNoMoreThanTheVoiceLimit) {
    // One channel and at most two voices: a mixed frame is a single float, and three voices of 0.1
    // give 0.2 instead of 0.3.
    Mixer small(44100, 1, 2);
    std::vector<std::shared_ptr<AudioVoice>> voices;
    for (int i = 0; i < 3; ++i) {
        auto v = std::make_shared<AudioVoice>();
        v->SetClip(Constant(100, 0.1f));
        v->SetEnabled(true);
        small.Attach(v);
        voices.push_back(v);
    }
    small.Sync();
    float out = 0;
    small.Mix(&out, 1);
    EXPECT_FLOAT_EQ(out, 0.2f);
}

}  // namespace
}  // namespace sudsy
