/*
 * Connects the mixer to the sound device through SDL, which calls FillBuffer whenever it needs
 * samples. Open starts the audio subsystem, opens the device and registers a handler that closes
 * and reopens it on each restart of the output. The output must outlive the device, whose
 * destructor clears that handler.
 */
#include <SDL2/SDL.h>

#include "platform/backend/backend.h"
#include "platform/core/log.h"

namespace sudsy {
namespace {

// Runs on SDL's audio thread: only the mixer's device side is touched.
void FillBuffer(void* userdata, Uint8* stream, int bytes) {
    auto* mixer = static_cast<Mixer*>(userdata);
    // A frame is one float per channel: 4096 stereo bytes make 512 frames.
    const int frames =
        bytes / static_cast<int>(sizeof(float) * static_cast<size_t>(mixer->channels()));
    mixer->Mix(reinterpret_cast<float*>(stream), frames);
}

}  // namespace

AudioDevice::AudioDevice(AudioOutput& output) : output_(output) {}

std::unique_ptr<AudioDevice> AudioDevice::Open(AudioOutput& output, std::string& error) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = std::string("no sound: ") + SDL_GetError();
        return nullptr;
    }
    // Created before the device is opened, so on failure its destructor balances the
    // SDL_InitSubSystem above.
    std::unique_ptr<AudioDevice> device(new AudioDevice(output));
    if (!device->OpenDevice(output.config(), error)) return nullptr;
    AudioDevice* self = device.get();
    output.SetRestartHandler([self](const AudioConfig& config) {
        self->CloseDevice();
        std::string reopenError;
        // A failed reopening is only logged: the game goes on without sound, and a later restart
        // tries again.
        if (!self->OpenDevice(config, reopenError)) Log("sound: " + reopenError);
    });
    return device;
}

AudioDevice::~AudioDevice() {
    // The handler holds a bare pointer to this object, so it has to go first.
    output_.SetRestartHandler(nullptr);
    CloseDevice();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool AudioDevice::OpenDevice(const AudioConfig& config, std::string& error) {
    SDL_AudioSpec want{};
    want.freq = config.sampleRate;
    want.format = AUDIO_F32SYS;
    // Taken from the mixer rather than the configuration, since Mix writes that many floats per
    // frame.
    want.channels = static_cast<Uint8>(output_.mixer().channels());
    want.samples = static_cast<Uint16>(std::clamp(config.bufferFrames, 64, 8192));
    want.callback = FillBuffer;
    want.userdata = &output_.mixer();
    SDL_AudioSpec have{};
    // No changes allowed: SDL converts the mixer's format to whatever the device plays.
    deviceId_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (deviceId_ == 0) {
        error = std::string("cannot open the sound device: ") + SDL_GetError();
        return false;
    }
    obtainedRate_ = have.freq;
    obtainedChannels_ = have.channels;
    ++opens_;
    // SDL opens a device paused; without this the callback would never run.
    SDL_PauseAudioDevice(deviceId_, 0);
    return true;
}

void AudioDevice::CloseDevice() {
    if (deviceId_ == 0) return;
    // SDL lets a running callback finish before this returns, so the mixer is no longer read
    // afterwards.
    SDL_CloseAudioDevice(deviceId_);
    deviceId_ = 0;
}

}  // namespace sudsy
