#pragma once
// Sound for the game: clips synthesized from scene sound assets, the playback model of audio
// sources, the mixer a device back end pulls samples from, and the output device's settings.
// Everything here runs on the game thread except Mixer::Mix, which the device thread calls.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

namespace sudsy {

inline constexpr int kClipSampleRate = 44100;

// ---------------------------------------------------------------------------------------------
// Clips

enum class SoundKind { Noise, Tone, Chime, Sweep, Click, Hum };

// Noise, tone, sweep and hum follow attack, decay to the sustain level, then release at the end
// (seconds; sustain is a level from 0 to 1). Chime and click ring down with `decay` as the time
// constant of their lowest partial.
struct Envelope {
    float attack = 0.01f;
    float decay = 0.1f;
    float sustain = 0.8f;
    float release = 0.05f;
};

// A synthesized sound as a scene asset describes it; each kind reads only the fields it needs.
struct SoundDef {
    std::string name;
    SoundKind kind = SoundKind::Tone;
    float duration = 0.5f;        // seconds
    float frequency = 440.0f;     // Hz: tone, chime, click and sweep start; hum fundamental
    float frequencyEnd = 880.0f;  // Hz: sweep end
    int harmonics = 0;            // partials above the fundamental (tone, sweep, chime, hum)
    float cutoff = 4000.0f;       // Hz: noise low-pass
    float cutoffEnd = 0.0f;       // Hz: noise low-pass at the end, gliding from `cutoff` (0: none)
    float highpass = 0.0f;        // Hz: noise high-pass (0: none)
    float modRate = 0.0f;         // Hz: loudness wobble of noise (scrub strokes), pitch of hum
    float modDepth = 0.0f;        // 0 to 1
    Envelope envelope;
    float volume = 0.8f;     // peak level of the clip, 0 to 1
    std::uint32_t seed = 1;  // noise seed; the same definition always gives the same samples
    // Noise, tone, sweep and hum: skip the fades and cross-fade the tail into the head so the
    // clip repeats without a seam.
    bool loopable = false;
};

// Mono float samples in [-1, 1].
struct AudioClip {
    std::string name;
    int sampleRate = kClipSampleRate;
    std::vector<float> samples;

    double length() const {
        return samples.empty() ? 0.0 : static_cast<double>(samples.size()) / sampleRate;
    }
};

// Renders a definition into samples (done once, at scene load). Deterministic; out-of-range
// values are clamped into what can be rendered.
AudioClip Synthesize(const SoundDef& def);

// Reads a sound asset's JSON object ({"kind": "noise", "duration": 0.8, "cutoff": 1200, ...};
// envelope fields "attack", "decay", "sustain", "release"; "loop" for `loopable`). On a bad or
// unknown field it returns false, leaves `out` untouched and says which field and why in `error`.
bool ParseSoundDef(const nlohmann::json& asset, SoundDef& out, std::string& error);

const char* SoundKindName(SoundKind kind);

// ---------------------------------------------------------------------------------------------
// Sources

// The playback model of one audio source. Its position advances in Advance() with unscaled time
// (sounds run on while the game is paused), so IsPlaying() is right with no device at all; the
// mixer follows the model when a device is open.
class AudioVoice {
public:
    // Changing the clip stops the voice.
    void SetClip(std::shared_ptr<const AudioClip> clip);
    const std::shared_ptr<const AudioClip>& clip() const { return clip_; }

    // Clamped to [0, 1].
    void SetVolume(float volume);
    float volume() const { return volume_; }

    // Playback speed and pitch together; 2 plays a clip in half its length.
    // NOTE: negative pitches play nothing backwards; they hold the position like 0 does.
    void SetPitch(float pitch) { pitch_ = pitch; }
    float pitch() const { return pitch_; }

    void SetLoop(bool loop) { loop_ = loop; }
    bool loop() const { return loop_; }

    void SetPlayOnAwake(bool on) { playOnAwake_ = on; }
    bool playOnAwake() const { return playOnAwake_; }

    // Whether the source is switched on and its object active. Starts off: the component turns it
    // on when its object becomes active. Switching on plays when `playOnAwake` is set; switching
    // off stops; setting the state it already has changes nothing.
    void SetEnabled(bool on);
    bool enabled() const { return enabled_; }

    // Plays from the start, restarting if already playing. A switched-off source, or one without
    // a clip, stays silent.
    void Play();
    void Stop();
    bool IsPlaying() const { return playing_; }
    // Seconds into the clip.
    double time() const { return time_; }

    // Moves the position on by dt * pitch; past the end it wraps when looping and stops
    // otherwise.
    void Advance(double unscaledDt);

    // Changes at every Play, so the mixer knows to restart its read position.
    std::uint32_t playCount() const { return playCount_; }

private:
    std::shared_ptr<const AudioClip> clip_;
    float volume_ = 1.0f;
    float pitch_ = 1.0f;
    bool loop_ = false;
    bool playOnAwake_ = true;
    bool enabled_ = false;
    bool playing_ = false;
    double time_ = 0.0;
    std::uint32_t playCount_ = 0;
};

// ---------------------------------------------------------------------------------------------
// Mixing

// Sums the playing voices into the device's buffer. The game thread attaches voices, advances
// them and syncs once a frame; the device thread only calls Mix, which reads the copy made at
// the last Sync, so voices never need a lock.
class Mixer {
public:
    explicit Mixer(int sampleRate = 44100, int channels = 2, int maxVoices = 32);
    Mixer(const Mixer&) = delete;
    Mixer& operator=(const Mixer&) = delete;

    // The mixer holds voices weakly: one whose owner is gone is dropped at the next Advance/Sync.
    void Attach(const std::shared_ptr<AudioVoice>& voice);
    // Advances every attached voice (the frame loop calls this with the unscaled frame time).
    void Advance(double unscaledDt);
    // Hands the voices' state to the device side; a voice played since the last Sync starts
    // reading where its model stands.
    void Sync();

    // Device thread: writes `frames` interleaved frames into `out`, clamped to [-1, 1].
    // Pitch resamples by linear interpolation.
    void Mix(float* out, int frames);

    // Silences the output (the listener switched off); voices play on unheard.
    void SetMuted(bool muted);
    bool muted() const;
    // The player's sound switch: silences like SetMuted, but each reason is lifted on its own.
    void SetSoundOff(bool off);
    bool soundOff() const;
    // Holds every voice where it stands (the game is paused) until unpaused.
    void SetPaused(bool paused);
    bool paused() const;

    int sampleRate() const { return sampleRate_; }
    int channels() const { return channels_; }
    int attachedVoices() const { return static_cast<int>(voices_.size()); }
    // Voices the device side is reading from after the last Sync or Mix.
    int activeChannels() const;

private:
    struct Channel {
        std::weak_ptr<AudioVoice> voice;  // identity only; never locked on the device side
        std::uint32_t playCount = 0;
        std::shared_ptr<const AudioClip> clip;
        float volume = 1.0f;
        float pitch = 1.0f;
        bool loop = false;
        double cursor = 0.0;  // in clip samples
        bool done = false;
    };
    void DropExpired();

    const int sampleRate_;
    const int channels_;
    const int maxVoices_;
    static constexpr size_t kVoicesKept = 256;
    std::vector<std::weak_ptr<AudioVoice>> voices_;
    mutable std::mutex mutex_;  // guards channelList_, muted_, soundOff_ and paused_
    std::vector<Channel> channelList_;
    std::vector<Channel> nextChannels_;  // Sync's scratch, kept so a frame allocates nothing
    bool muted_ = false;
    bool soundOff_ = false;
    bool paused_ = false;
};

// ---------------------------------------------------------------------------------------------
// Output device

enum class SpeakerMode { Mono, Stereo };

struct AudioConfig {
    SpeakerMode speakerMode = SpeakerMode::Stereo;
    int sampleRate = 44100;
    int bufferFrames = 1024;
    int realVoices = 32;      // voices mixed at once
    int virtualVoices = 512;  // voices tracked at once
    int channels() const { return speakerMode == SpeakerMode::Mono ? 1 : 2; }
    bool operator==(const AudioConfig&) const = default;
};

// The audio output: its configuration and its mixer. Restarting reopens the device with the
// configuration it already had.
class AudioOutput {
public:
    explicit AudioOutput(AudioConfig config = {});

    const AudioConfig& config() const { return config_; }
    Mixer& mixer() { return mixer_; }

    // Keeps the configuration and the voices (playing ones carry on); the back end's handler
    // reopens the device.
    void Restart();
    int restartCount() const { return restartCount_; }

    // The device back end closes and reopens its device here.
    void SetRestartHandler(std::function<void(const AudioConfig&)> handler);

private:
    const AudioConfig config_;
    Mixer mixer_;
    int restartCount_ = 0;
    std::function<void(const AudioConfig&)> onRestart_;
};

}  // namespace sudsy
