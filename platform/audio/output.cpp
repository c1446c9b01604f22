/*
 * Holds the configuration with the mixer built from it, and passes restarts to a handler; with
 * none set, they are only counted.
 */
#include "platform/audio/audio.h"

namespace sudsy {

AudioOutput::AudioOutput(AudioConfig config)
    : config_(config), mixer_(config.sampleRate, config.channels(), config.realVoices) {}

void AudioOutput::Restart() {
    ++restartCount_;
    if (onRestart_) onRestart_(config_);
}

void AudioOutput::SetRestartHandler(std::function<void(const AudioConfig&)> handler) {
    onRestart_ = std::move(handler);
}

}  // namespace sudsy
