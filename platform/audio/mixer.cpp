/*
 * Turns the voices that are playing into output samples. The voices are only weakly held, and Sync
 * copies what they are doing into a list of channels that Mix then reads, so the device side never
 * touches a voice. The mutex guards the channel list and the switches but not voices_, so Attach,
 * Advance and Sync belong on one thread. A voice that starts, stops or changes is heard
 * differently only after the next Sync.
 */
#include <algorithm>
#include <cmath>

#include "platform/audio/audio.h"

namespace sudsy {
namespace {

// Compares the control blocks, not the pointers, so it still works for a voice that has already
// died.
bool SameOwner(const std::weak_ptr<AudioVoice>& a, const std::weak_ptr<AudioVoice>& b) {
    return !a.owner_before(b) && !b.owner_before(a);
}

}  // namespace

// Mix divides by the sample rate, so it is kept at 1 or more. A voice limit of zero or less gives
// silence.
Mixer::Mixer(int sampleRate, int channels, int maxVoices)
    : sampleRate_(std::max(1, sampleRate)),
      channels_(std::clamp(channels, 1, 8)),
      maxVoices_(std::max(0, maxVoices)) {
    // A scene's sound sources attach as they wake, some while a level plays: room for them all,
    // in both channel lists, which Sync swaps.
    voices_.reserve(kVoicesKept);
    channelList_.reserve(kVoicesKept);
    nextChannels_.reserve(kVoicesKept);
}

// A voice attached twice would get two channels and sound twice as loud, so a repeat is ignored.
void Mixer::Attach(const std::shared_ptr<AudioVoice>& voice) {
    if (!voice) return;
    const std::weak_ptr<AudioVoice> weak = voice;
    for (const auto& v : voices_) {
        if (SameOwner(v, weak)) return;
    }
    voices_.push_back(weak);
}

// The remaining voices keep their order of attachment, which decides who is heard past the voice
// limit.
void Mixer::DropExpired() {
    std::erase_if(voices_, [](const std::weak_ptr<AudioVoice>& v) { return v.expired(); });
}

// Voice time stands still while paused, just as Mix then leaves the channel cursors where they
// are.
void Mixer::Advance(double unscaledDt) {
    DropExpired();
    if (paused()) return;
    for (const auto& weak : voices_) {
        if (const auto voice = weak.lock()) voice->Advance(unscaledDt);
    }
}

void Mixer::Sync() {
    DropExpired();
    std::vector<Channel>& next = nextChannels_;
    next.clear();
    next.reserve(voices_.size());
    const std::lock_guard lock(mutex_);
    for (const auto& weak : voices_) {
        const auto voice = weak.lock();
        if (!voice || !voice->IsPlaying()) continue;
        const auto old = std::find_if(channelList_.begin(), channelList_.end(),
                                      [&](const Channel& c) { return SameOwner(c.voice, weak); });
        Channel ch;
        // A finished one-shot is carried over with its done flag, so it does not start again while
        // its voice still counts as playing. A new Play raises the count and so gets a fresh
        // channel.
        if (old != channelList_.end() && old->playCount == voice->playCount()) {
            // Same play as before: the device side keeps its own read position, which runs
            // sample-exact rather than in frame steps.
            ch = *old;
        } else {
            ch.voice = weak;
            ch.playCount = voice->playCount();
            ch.clip = voice->clip();
            // A voice 0.5 s into a 48000 Hz clip starts at sample 24000.
            ch.cursor = voice->time() * ch.clip->sampleRate;
        }
        // Refreshed on a kept channel too, so changes made during a play are heard.
        ch.volume = voice->volume();
        ch.pitch = voice->pitch();
        ch.loop = voice->loop();
        next.push_back(std::move(ch));
    }
    channelList_.swap(next);
    next.clear();  // lets go of the clips no longer played
}

void Mixer::Mix(float* out, int frames) {
    if (frames <= 0) return;
    const size_t total = static_cast<size_t>(frames) * channels_;
    // Silence is written before the pause check, as the caller's buffer must be filled even when
    // nothing plays.
    std::fill(out, out + total, 0.0f);
    const std::lock_guard lock(mutex_);
    if (paused_) return;
    int mixed = 0;
    for (Channel& ch : channelList_) {
        // Finished channels are passed over before the count, so they take no place under the
        // voice limit.
        if (ch.done) continue;
        // NOTE: past the voice limit the later voices are simply not heard, not ranked.
        if (mixed++ >= maxVoices_) break;
        const std::vector<float>& s = ch.clip->samples;
        const double n = static_cast<double>(s.size());
        // Clip samples per output frame: a 22050 Hz clip at pitch 1 on a 44100 Hz output moves 0.5
        // each frame. A negative pitch counts as 0 and holds the cursor still.
        const double step = std::max(0.0f, ch.pitch) * ch.clip->sampleRate / sampleRate_;
        for (int f = 0; f < frames; ++f) {
            if (ch.cursor >= n) {
                if (!ch.loop) {
                    ch.done = true;
                    break;
                }
                // Keeps the overshoot, so the loop stays in time: 1000.5 in a clip of 1000 samples
                // goes on at 0.5. The clip is not empty here, since AudioVoice::Play refuses one
                // that is.
                ch.cursor = std::fmod(ch.cursor, n);
            }
            const auto i0 = static_cast<size_t>(ch.cursor);
            const double frac = ch.cursor - static_cast<double>(i0);
            // Linear interpolation: cursor 10.25 takes three quarters of sample 10 and one quarter
            // of sample 11. The last sample leads into the first when looping, otherwise into
            // silence.
            const float next = i0 + 1 < s.size() ? s[i0 + 1] : (ch.loop ? s[0] : 0.0f);
            const float v = static_cast<float>((s[i0] + (next - s[i0]) * frac) * ch.volume);
            for (int c = 0; c < channels_; ++c) out[static_cast<size_t>(f) * channels_ + c] += v;
            ch.cursor += step;
        }
    }
    // Muted output still moves every voice on, as a listener switched off hears time pass.
    const float gain = muted_ || soundOff_ ? 0.0f : 1.0f;
    // Voices simply add up, so 0.8 and 0.7 make 1.5, which is cut to 1.
    for (size_t i = 0; i < total; ++i) out[i] = std::clamp(out[i] * gain, -1.0f, 1.0f);
}

void Mixer::SetMuted(bool muted) {
    const std::lock_guard lock(mutex_);
    muted_ = muted;
}

bool Mixer::muted() const {
    const std::lock_guard lock(mutex_);
    return muted_;
}

// Kept apart from muted_, so lifting one does not lift the other; either is enough to silence the
// output.
void Mixer::SetSoundOff(bool off) {
    const std::lock_guard lock(mutex_);
    soundOff_ = off;
}

void Mixer::SetPaused(bool paused) {
    const std::lock_guard lock(mutex_);
    paused_ = paused;
}

bool Mixer::paused() const {
    const std::lock_guard lock(mutex_);
    return paused_;
}

bool Mixer::soundOff() const {
    const std::lock_guard lock(mutex_);
    return soundOff_;
}

// Channels beyond the voice limit are counted too, as they are waiting rather than done.
int Mixer::activeChannels() const {
    const std::lock_guard lock(mutex_);
    return static_cast<int>(std::count_if(channelList_.begin(), channelList_.end(),
                                          [](const Channel& c) { return !c.done; }));
}

}  // namespace sudsy
