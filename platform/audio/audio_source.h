#pragma once
// Audio sources on scene objects, synthesized clips as scene assets, and the engine's audio
// output (Engine::Service<AudioService>()).
//
//   assets:     {"name": "Woosh", "kind": "sound", "synth": "sweep", "duration": 0.4, ...}
//               (the synthesis values of ParseSoundDef, with "synth" for the sound's own kind)
//   components: {"type": "AudioSource", "clip": "Woosh", "volume": 0.5, "loop": false,
//                "playOnAwake": false}
//
// A source's playback model advances with unscaled time (sounds run on while the game is paused),
// so isPlaying() is right with no device at all. The service advances every voice at the start
// of each frame by the previous frame's time, and hands the voices to the mixer at its end.
#include <memory>
#include <string>

#include "platform/audio/audio.h"
#include "platform/core/asset.h"
#include "platform/core/engine.h"
#include "platform/core/type.h"

namespace sudsy {

class AssetKinds;

// A clip synthesized once, when the scene file is read.
class AudioClipAsset : public Asset {
public:
    AudioClipAsset() = default;
    explicit AudioClipAsset(AudioClip clip);
    explicit AudioClipAsset(std::shared_ptr<const AudioClip> clip) : clip_(std::move(clip)) {}
    const char* kind() const override { return "Sound"; }
    const std::shared_ptr<const AudioClip>& clip() const { return clip_; }

private:
    std::shared_ptr<const AudioClip> clip_;
};

// The engine's audio output and its mixer. Restart() keeps the configuration and the voices.
class AudioService {
public:
    explicit AudioService(Engine& engine);
    ~AudioService();
    AudioService(const AudioService&) = delete;
    AudioService& operator=(const AudioService&) = delete;

    AudioOutput& output() { return output_; }
    Mixer& mixer() { return output_.mixer(); }

private:
    Engine& engine_;
    AudioOutput output_;
    std::vector<int> handlerIds_;
};

class AudioSource : public ComponentOf<AudioSource> {
    SUDSY_COMPONENT(AudioSource)
public:
    AudioSource();
    // A copy made from a template gets a voice of its own with the same settings.
    AudioSource(const AudioSource& other);

    const std::shared_ptr<AudioClipAsset>& clip() const { return clip_; }
    // Changing the clip stops the source.
    void SetClip(std::shared_ptr<AudioClipAsset> clip);
    float volume() const { return voice_->volume(); }
    void SetVolume(float volume);  // clamped to 0..1
    float pitch() const { return voice_->pitch(); }
    void SetPitch(float pitch);  // 2 plays twice as fast and an octave up
    bool loop() const { return voice_->loop(); }
    void SetLoop(bool loop);
    bool playOnAwake() const { return voice_->playOnAwake(); }
    void SetPlayOnAwake(bool on);

    // Plays from the start (restarting if playing). A source switched off or on an inactive
    // object, or one without a clip, stays silent.
    void Play();
    void Stop();
    bool isPlaying() const { return voice_->IsPlaying(); }
    // Seconds into the clip.
    double time() const { return voice_->time(); }

    const AudioVoice& voice() const { return *voice_; }

    void Awake() override;
    // Switching a source on plays it when playOnAwake is set; switching it off stops it.
    void OnEnable() override;
    void OnDisable() override;

private:
    void Apply();
    void TracePlay();

    std::shared_ptr<AudioVoice> voice_;
    // Scene fields; Apply() hands them to the voice when the source wakes.
    std::shared_ptr<AudioClipAsset> clip_;
    float volume_ = 1;
    float pitch_ = 1;
    bool loop_ = false;
    bool playOnAwake_ = true;
};

// The asset factory behind the "sound" kind; throws FieldError naming the field.
std::shared_ptr<AudioClipAsset> ParseSoundAsset(const nlohmann::json& definition);
// Adds the "sound" asset kind.
void RegisterAudioAssets(AssetKinds& kinds);
void RegisterAudioAssets();
// Adds AudioSource.
void RegisterAudioTypes(TypeRegistry& registry);

}  // namespace sudsy
