/*
 * Connects synthesized sounds and scene components to the mixer. A sound definition becomes an
 * AudioClipAsset through the clip cache, and each AudioSource drives an AudioVoice of its own,
 * which it attaches to the service's mixer in Awake. The source keeps its settings twice: in plain
 * fields, which scene loading and copying use, and in the voice, which does the playing; Apply and
 * the setters carry values across. AudioService advances the voices at input and syncs them to the
 * device side at the end of the frame.
 */
#include "platform/audio/audio_source.h"

#include <nlohmann/json.hpp>
#include <string>

#include "platform/audio/clip_cache.h"
#include "platform/core/field_codec.h"
#include "platform/core/trace.h"
#include "platform/io/scene_file.h"

namespace sudsy {

namespace {
// The float as the log writes it ("0.4", not 0.4000000059604645).
double TraceNumber(float v) {
    return std::stod(FloatText(v));
}
}  // namespace

// ---------------------------------------------------------------------------------------------
// Clips

AudioClipAsset::AudioClipAsset(AudioClip clip)
    : clip_(std::make_shared<const AudioClip>(std::move(clip))) {}

// Rewrites a copy of the scene definition into the form ParseSoundDef reads: {"kind": "sound",
// "synth": "sweep"} becomes {"kind": "sweep"}. The rewritten JSON text is also the cache key; json
// objects keep their keys sorted, so field order in the file makes no difference, but a different
// name makes a separate entry.
std::shared_ptr<AudioClipAsset> ParseSoundAsset(const nlohmann::json& definition) {
    if (!definition.is_object()) throw FieldError("a sound is a JSON object");
    // The asset's "kind" says it is a sound; the synthesis kind goes by "synth".
    nlohmann::json def = definition;
    // Erased even when "synth" is absent, so that "sound" is never taken for a synthesis kind.
    def.erase("kind");
    if (def.contains("synth")) {
        def["kind"] = def["synth"];
        def.erase("synth");
    }
    SoundDef sound;
    std::string error;
    if (!ParseSoundDef(def, sound, error)) {
        // The synthesis kind is "synth" in a scene file.
        const std::string from = "\"kind\"", to = "\"synth\"";
        // Only the first mention is renamed; an error about another field passes through
        // unchanged.
        if (const auto at = error.find(from); at != std::string::npos)
            error.replace(at, from.size(), to);
        throw FieldError(error);
    }
    // The same definition always renders the same samples, so a clip is shared, not remade.
    return std::make_shared<AudioClipAsset>(
        CachedClip(def.dump(), [&sound] { return Synthesize(sound); }));
}

void RegisterAudioAssets(AssetKinds& kinds) {
    kinds.Add("sound",
              [](const nlohmann::json& d) -> std::shared_ptr<Asset> { return ParseSoundAsset(d); });
}

void RegisterAudioAssets() {
    RegisterAudioAssets(AssetKinds::Global());
}

// ---------------------------------------------------------------------------------------------
// The output

AudioService::AudioService(Engine& engine) : engine_(engine) {
    // The frame's time is not known yet when input runs, so each frame moves the voices on by
    // the one before it; a clip played in a frame has played one frame's worth by the next.
    handlerIds_.push_back(engine.AddPhaseHandler(Phase::Input, phase_order::kAudioAdvance, [this] {
        output_.mixer().Advance(engine_.time.unscaledDeltaTime);
    }));
    // Syncing last lets the plays, stops and volume changes made during the frame reach the device
    // side together.
    handlerIds_.push_back(engine.AddPhaseHandler(Phase::EndOfFrame, phase_order::kAudioSync,
                                                 [this] { output_.mixer().Sync(); }));
}

// The handlers capture `this`, so they must be gone before the output is destroyed, and the engine
// must outlive the service.
AudioService::~AudioService() {
    for (int id : handlerIds_) engine_.RemovePhaseHandler(id);
}

// ---------------------------------------------------------------------------------------------
// Sources

const TypeInfo& AudioSource::Type() {
    using A = AudioSource;
    using Fn = std::function<void(A&, const OpArg&)>;
    // Built once, on the first call. The fields bind directly to the members and bypass the
    // setters, so loaded values reach the voice when Awake runs Apply.
    static const TypeInfo t = TypeBuilder<A>("AudioSource")
                                  .Field("clip", &A::clip_)
                                  .Field("volume", &A::volume_)
                                  .Field("pitch", &A::pitch_)
                                  .Field("loop", &A::loop_)
                                  .Field("playOnAwake", &A::playOnAwake_)
                                  .Op("Play", Fn([](A& a, const OpArg&) { a.Play(); }))
                                  .Op("Stop", Fn([](A& a, const OpArg&) { a.Stop(); }))
                                  .Build();
    return t;
}

// The voice exists from construction because the getters dereference it without a check.
AudioSource::AudioSource() : voice_(std::make_shared<AudioVoice>()) {}

// Sharing the voice would make playing or stopping one copy act on the other. The clip asset is
// shared, and the new voice receives the copied settings in Apply.
AudioSource::AudioSource(const AudioSource& other)
    : ComponentOf<AudioSource>(other),
      voice_(std::make_shared<AudioVoice>()),
      clip_(other.clip_),
      volume_(other.volume_),
      pitch_(other.pitch_),
      loop_(other.loop_),
      playOnAwake_(other.playOnAwake_) {}

// Has to run before the voice is enabled: SetClip stops playback, and SetEnabled looks at
// playOnAwake to decide whether to play.
void AudioSource::Apply() {
    voice_->SetClip(clip_ ? clip_->clip() : nullptr);
    voice_->SetVolume(volume_);
    voice_->SetPitch(pitch_);
    voice_->SetLoop(loop_);
    voice_->SetPlayOnAwake(playOnAwake_);
}

void AudioSource::Awake() {
    Apply();
    // The mixer holds the voice weakly, so destroying this component is enough to detach it.
    engine().Service<AudioService>().mixer().Attach(voice_);
}

void AudioSource::SetClip(std::shared_ptr<AudioClipAsset> clip) {
    clip_ = std::move(clip);
    // Reads from the member, since the parameter has been moved from and is empty by now.
    voice_->SetClip(clip_ ? clip_->clip() : nullptr);
}

void AudioSource::SetVolume(float volume) {
    voice_->SetVolume(volume);
    // Stores the clamped value, so SetVolume(1.5) leaves 1 in the field and a later copy starts
    // from 1.
    volume_ = voice_->volume();
}

void AudioSource::SetPitch(float pitch) {
    pitch_ = pitch;
    voice_->SetPitch(pitch);
}

void AudioSource::SetLoop(bool loop) {
    loop_ = loop;
    voice_->SetLoop(loop);
}

void AudioSource::SetPlayOnAwake(bool on) {
    // Kept in the field as well for copies. The voice consults the flag when it is switched on, so
    // setting it on an enabled source starts nothing.
    playOnAwake_ = on;
    voice_->SetPlayOnAwake(on);
}

void AudioSource::TracePlay() {
    // Asking first avoids building the record when nobody wants it.
    if (trace::Wanted("audio"))
        trace::Emit("audio", {{"name", name()},
                              {"clip", clip_ ? clip_->name : ""},
                              {"action", "play"},
                              {"volume", TraceNumber(voice_->volume())},
                              {"pitch", TraceNumber(voice_->pitch())}});
}

void AudioSource::Play() {
    // The count tells a real start from a call the voice ignored; IsPlaying could not, as it is
    // true both before and after a restart.
    const auto before = voice_->playCount();
    voice_->Play();
    if (voice_->playCount() != before) TracePlay();
}

void AudioSource::Stop() {
    // Read before stopping, which clears it, so that stopping a silent source logs nothing.
    const bool was = voice_->IsPlaying();
    voice_->Stop();
    if (was && trace::Wanted("audio")) trace::Emit("audio", {{"name", name()}, {"action", "stop"}});
}

void AudioSource::OnEnable() {
    // Enabling may or may not play, depending on playOnAwake; the count shows which happened.
    const auto before = voice_->playCount();
    voice_->SetEnabled(true);
    if (voice_->playCount() != before) TracePlay();
}

void AudioSource::OnDisable() {
    const bool was = voice_->IsPlaying();
    voice_->SetEnabled(false);
    if (was && trace::Wanted("audio")) trace::Emit("audio", {{"name", name()}, {"action", "stop"}});
}

void RegisterAudioTypes(TypeRegistry& registry) {
    registry.Add(AudioSource::Type());
}

}  // namespace sudsy
