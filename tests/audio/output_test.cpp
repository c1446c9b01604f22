/*
 * Restarts an AudioOutput and checks what survives: its configuration, its mixer and the voices
 * playing in it. A restart handler, when one is set, is called with the configuration each time;
 * without one the restart is still counted.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/audio/audio.h"

namespace sudsy {
namespace {

TEST(AudioOutput, RestartKeepsTheConfigurationAndThePlayingSources) {
    // Mono makes a mixed frame a single float, which is why one variable can serve as the buffer
    // at the end.
    AudioConfig config;
    config.speakerMode = SpeakerMode::Mono;
    config.sampleRate = 48000;
    config.bufferFrames = 512;
    config.realVoices = 12;
    config.virtualVoices = 64;
    AudioOutput output(config);
    EXPECT_EQ(output.mixer().sampleRate(), 48000);
    EXPECT_EQ(output.mixer().channels(), 1);

    std::vector<AudioConfig> reopened;
    output.SetRestartHandler([&](const AudioConfig& c) { reopened.push_back(c); });

    auto clip = std::make_shared<AudioClip>();
    clip->samples.assign(44100, 0.25f);
    auto voice = std::make_shared<AudioVoice>();
    voice->SetClip(clip);
    voice->SetEnabled(true);
    output.mixer().Attach(voice);
    output.mixer().Sync();

    output.Restart();
    output.Restart();
    EXPECT_EQ(output.restartCount(), 2);
    EXPECT_EQ(output.config(), config);
    ASSERT_EQ(reopened.size(), 2u);
    EXPECT_EQ(reopened[0], config);
    EXPECT_EQ(reopened[1], config);
    EXPECT_TRUE(voice->IsPlaying());
    float out = 0;
    // There is no new Attach or Sync after the restarts, so the voice is heard only if the mixer
    // kept it.
    output.mixer().Mix(&out, 1);
    EXPECT_FLOAT_EQ(out, 0.25f);
}

TEST(AudioOutput, RestartWithoutABackEndOnlyCounts) {
    AudioOutput output;
    output.Restart();
    EXPECT_EQ(output.restartCount(), 1);
    EXPECT_EQ(output.config(), AudioConfig{});
}

}  // namespace
}  // namespace sudsy
