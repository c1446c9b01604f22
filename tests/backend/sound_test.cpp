// Sound output: the mixer's samples for a tone, and the SDL device playing them (SDL's disk
// driver stands in for a sound card: it writes what it is given to a file).
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "platform/backend/backend.h"

namespace sudsy::backend_test {
namespace {

using namespace sudsy::gfx;

constexpr float kTone = 441;
constexpr float kClipPeak = 0.8f;

std::shared_ptr<const AudioClip> Tone() {
    auto clip = std::make_shared<AudioClip>();
    clip->samples.resize(kClipSampleRate);
    for (size_t i = 0; i < clip->samples.size(); ++i)
        clip->samples[i] =
            kClipPeak * static_cast<float>(
                            std::sin(2 * M_PI * kTone * static_cast<double>(i) / kClipSampleRate));
    return clip;
}

std::shared_ptr<AudioVoice> Playing(Mixer& mixer, float volume, float pitch) {
    auto voice = std::make_shared<AudioVoice>();
    voice->SetClip(Tone());
    voice->SetLoop(true);
    voice->SetVolume(volume);
    voice->SetPitch(pitch);
    voice->SetEnabled(true);
    voice->Play();
    mixer.Attach(voice);
    mixer.Sync();
    return voice;
}

struct Measured {
    float frequency = 0;
    float peak = 0;
    float rightMinusLeft = 0;
};

// From interleaved stereo samples at 44.1 kHz.
Measured Measure(const std::vector<float>& stereo, size_t skipFrames = 0) {
    Measured m;
    const size_t frames = stereo.size() / 2;
    int rising = 0;
    for (size_t f = skipFrames + 1; f < frames; ++f) {
        const float a = stereo[(f - 1) * 2], b = stereo[f * 2];
        if (a < 0 && b >= 0) ++rising;
        m.peak = std::max(m.peak, std::abs(b));
        m.rightMinusLeft = std::max(m.rightMinusLeft, std::abs(stereo[f * 2 + 1] - b));
    }
    m.frequency =
        static_cast<float>(rising) * kClipSampleRate / static_cast<float>(frames - skipFrames);
    return m;
}

TEST(Mixing, AToneComesOutAtItsVolumeAndAtItsPitch) {
    struct Case {
        float volume, pitch;
    };
    for (const Case c : {Case{1, 1}, Case{0.5f, 1}, Case{0.5f, 2}, Case{0.25f, 0.5f}}) {
        SCOPED_TRACE(::testing::Message() << "volume " << c.volume << " pitch " << c.pitch);
        AudioOutput output;  // stereo, 44.1 kHz
        auto voice = Playing(output.mixer(), c.volume, c.pitch);
        std::vector<float> out(44100 * 2);
        output.mixer().Mix(out.data(), 44100);
        const Measured m = Measure(out);
        EXPECT_NEAR(m.frequency, kTone * c.pitch, 2);
        EXPECT_NEAR(m.peak, kClipPeak * c.volume, 0.01f);
        EXPECT_EQ(m.rightMinusLeft, 0);
    }
}

class SoundDevice : public ::testing::Test {
protected:
    void SetUp() override {
        file = (std::filesystem::temp_directory_path() /
                ("sudsy-sound-" + std::to_string(::getpid()) + ".raw"))
                   .string();
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
        setenv("SDL_DISKAUDIODELAY", "1", 1);  // write as fast as it can
    }
    void TearDown() override {
        unsetenv("SDL_AUDIODRIVER");
        std::filesystem::remove(file);
    }
    // Waits for a second of sound in the file (or gives up after a while).
    void WaitForSecond() const {
        for (int i = 0; i < 500; ++i) {
            std::error_code ec;
            if (std::filesystem::file_size(file, ec) >= 44100 * 2 * sizeof(float)) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    std::vector<float> Written() const {
        std::ifstream in(file, std::ios::binary);
        std::vector<float> samples(std::filesystem::file_size(file) / sizeof(float));
        in.read(reinterpret_cast<char*>(samples.data()),
                static_cast<std::streamsize>(samples.size() * sizeof(float)));
        return samples;
    }
    std::string file;
};

TEST_F(SoundDevice, PlaysTheMixerAndReopensWithTheSameSettingsOnRestart) {
    AudioOutput output;
    auto voice = Playing(output.mixer(), 0.5f, 1);
    std::string error;
    auto device = AudioDevice::Open(output, error);
    ASSERT_NE(device, nullptr) << error;
    EXPECT_EQ(device->sampleRate(), 44100);
    EXPECT_EQ(device->channels(), 2);
    WaitForSecond();
    const Measured first = Measure(Written(), 2048);
    EXPECT_NEAR(first.frequency, kTone, 3);
    EXPECT_NEAR(first.peak, kClipPeak * 0.5f, 0.01f);

    // A pitch change handed over, then the output restarts: the device reopens (writing a new
    // file) with the same settings and the voice plays on at its new pitch.
    voice->SetPitch(2);
    output.mixer().Sync();
    output.Restart();
    EXPECT_TRUE(device->isOpen());
    EXPECT_EQ(device->opens(), 2);
    EXPECT_EQ(device->sampleRate(), 44100);
    WaitForSecond();
    device.reset();
    const Measured second = Measure(Written(), 2048);
    EXPECT_NEAR(second.frequency, kTone * 2, 4);
    EXPECT_NEAR(second.peak, kClipPeak * 0.5f, 0.01f);
}

}  // namespace
}  // namespace sudsy::backend_test
