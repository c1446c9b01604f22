/*
 * Keeps the play state of one sound source, with its time moved by Advance and not by the samples
 * actually mixed. Play raises a count at each start, which lets Mixer::Sync tell a replay from the
 * same play going on.
 */
#include <algorithm>
#include <cmath>

#include "platform/audio/audio.h"

namespace sudsy {

// Stopping first keeps the rule that a playing voice has a clip with samples, which Advance relies
// on.
void AudioVoice::SetClip(std::shared_ptr<const AudioClip> clip) {
    Stop();
    clip_ = std::move(clip);
}

void AudioVoice::SetVolume(float volume) {
    volume_ = std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 0.0f;
}

void AudioVoice::SetEnabled(bool on) {
    if (on == enabled_) return;
    enabled_ = on;
    if (on && playOnAwake_) {
        Play();
    } else if (!on) {
        Stop();
    }
}

void AudioVoice::Play() {
    if (!enabled_ || !clip_ || clip_->samples.empty()) return;
    playing_ = true;
    time_ = 0.0;
    ++playCount_;
}

void AudioVoice::Stop() {
    playing_ = false;
    time_ = 0.0;
}

void AudioVoice::Advance(double unscaledDt) {
    if (!playing_) return;
    const double speed = std::isfinite(pitch_) ? std::max(0.0f, pitch_) : 0.0;
    time_ += std::max(0.0, unscaledDt) * speed;
    const double length = clip_->length();
    if (time_ < length) return;
    if (loop_) {
        // A 1 s loop at 0.9 s that moves on by 0.3 s continues at 0.2 s.
        time_ = std::fmod(time_, length);
    } else {
        Stop();
    }
}

}  // namespace sudsy
