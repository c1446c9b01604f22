// Audio sources: playing over a clip's length, switching on and off, the output restart, and
// sound assets.
#include <nlohmann/json.hpp>

#include "content_fixture.h"
#include "platform/audio/audio_source.h"

namespace sudsy::test {
namespace {

// Builds a mono-valued clip in memory, with one constant sample value throughout, so only its
// length and name matter to the tests.
std::shared_ptr<AudioClipAsset> Clip(double seconds, const std::string& name = "Chime") {
    AudioClip c;
    c.name = name;
    // The sample count is the length in seconds times the clip rate, cut down to a whole number.
    c.samples.assign(static_cast<size_t>(seconds * kClipSampleRate), 0.25f);
    auto a = std::make_shared<AudioClipAsset>(std::move(c));
    a->name = name;
    return a;
}

// Gives each test sources with a one-second clip, so a count of 0.1 s frames reads directly as a
// playing time.
class AudioSources : public ContentTest {
protected:
    AudioSources() {
        Frames(1);  // the first frame has no previous frame time to advance by
    }
    AudioSource& Source(const std::string& name, bool playOnAwake = false) {
        Object& o = engine.CreateObject(name);
        // The object is off while the source is set up. Otherwise the clip and the play-on-awake
        // flag would arrive after the source had come on, too late to affect that moment.
        o.SetActive(false);
        auto& s = o.AddComponent<AudioSource>();
        s.SetClip(Clip(1.0));
        s.SetPlayOnAwake(playOnAwake);
        // Starts the sound if the flag is set; otherwise the source stays silent until Play.
        o.SetActive(true);
        return s;
    }
    // Frames until the source stops (at most `limit`).
    int FramesPlaying(AudioSource& s, int limit = 100) {
        int n = 0;
        // The limit ends the loop for a source that never stops; the result is then the limit
        // itself.
        while (s.isPlaying() && n < limit) {
            Frames(1);
            ++n;
        }
        return n;
    }
};

struct PlayCase {
    float pitch;
    int frames;  // of 0.1 s until a 1 s clip ends
};

class PlayLengths : public AudioSources, public ::testing::WithParamInterface<PlayCase> {};

TEST_P(PlayLengths, IsPlayingLastsTheClipsLengthOverThePitch) {
    AudioSource& s = Source("Woosh");
    s.SetPitch(GetParam().pitch);
    s.Play();
    EXPECT_TRUE(s.isPlaying());
    EXPECT_EQ(FramesPlaying(s), GetParam().frames);
}

INSTANTIATE_TEST_SUITE_P(Cases, PlayLengths,
                         ::testing::Values(PlayCase{1, 10}, PlayCase{2, 5}, PlayCase{0.5f, 20},
                                           PlayCase{0.8f, 13}));

TEST_F(AudioSources, PlaybackRunsOnUnscaledTimeAndLoopsWhenAsked) {
    AudioSource& s = Source("RollingSound");
    // Scaled time stands still from here on, so the ten frames counted below can only come from
    // unscaled time.
    engine.time.timeScale = 0;  // the gallery is open
    s.Play();
    EXPECT_EQ(FramesPlaying(s), 10);
    s.SetLoop(true);
    s.Play();
    // 3.5 s of a looping one-second clip is three full passes and half of the fourth, hence the
    // position 0.5.
    Frames(35);
    EXPECT_TRUE(s.isPlaying());
    EXPECT_NEAR(s.time(), 0.5, 1e-4);
}

// The second Play comes at 0.6 s and rewinds to 0. Ten more frames then follow; had it carried on,
// only four would be left.
TEST_F(AudioSources, PlayRestartsAndStopStops) {
    AudioSource& s = Source("Vac_onSfx");
    s.Play();
    Frames(6);
    s.Play();
    EXPECT_DOUBLE_EQ(s.time(), 0);
    EXPECT_EQ(FramesPlaying(s), 10);
    s.Play();
    s.Stop();
    EXPECT_FALSE(s.isPlaying());
}

// Coming on means either the component or its object being switched on, and going off by either
// way stops the sound.
TEST_F(AudioSources, SwitchingOnPlaysWhenPlayOnAwakeAndSwitchingOffStops) {
    AudioSource& bottle = Source("Bottle", /*playOnAwake=*/true);
    EXPECT_TRUE(bottle.isPlaying()) << "its object came on";
    bottle.SetEnabled(false);
    EXPECT_FALSE(bottle.isPlaying());
    // Play on a source that is off is ignored; the sound after the next line comes from the
    // play-on-awake flag.
    bottle.Play();
    EXPECT_FALSE(bottle.isPlaying()) << "a switched-off source stays silent";
    bottle.SetEnabled(true);
    EXPECT_TRUE(bottle.isPlaying());
    Frames(4);
    // A repeated switch-on must not count as coming on, or the sound would jump back to 0 from 0.4
    // s.
    bottle.SetEnabled(true);
    EXPECT_NEAR(bottle.time(), 0.4, 1e-6) << "switching on what is on changes nothing";
    bottle.object().SetActive(false);
    EXPECT_FALSE(bottle.isPlaying());

    AudioSource& quiet = Source("Brush");
    quiet.SetEnabled(false);
    quiet.SetEnabled(true);
    EXPECT_FALSE(quiet.isPlaying()) << "without playOnAwake, switching on plays nothing";
}

// Volumes are held to the range 0 to 1: 1.5 reads back as 1, and -1 as 0.
TEST_F(AudioSources, SettingsAreKeptAndClampedAndANewClipStopsTheSource) {
    AudioSource& s = Source("S1");
    s.SetVolume(1.5f);
    EXPECT_FLOAT_EQ(s.volume(), 1);
    s.SetVolume(-1);
    EXPECT_FLOAT_EQ(s.volume(), 0);
    s.SetVolume(0.3f);
    s.Play();
    EXPECT_TRUE(s.isPlaying()) << "a silent source still plays";
    s.SetClip(Clip(2.0, "Long"));
    EXPECT_FALSE(s.isPlaying());

    // Copying the object carries over the volume and the clip, but not a shared playing state.
    Object& copy = engine.Instantiate(s.object());
    auto* c = copy.GetComponent<AudioSource>();
    ASSERT_NE(c, nullptr);
    EXPECT_FLOAT_EQ(c->volume(), 0.3f);
    EXPECT_EQ(c->clip()->name, "Long");
    c->Play();
    EXPECT_TRUE(c->isPlaying());
    EXPECT_FALSE(s.isPlaying()) << "the copy has its own voice";
}

// Restart hands the current configuration to the handler and keeps the playing voice attached, so
// callers need not start their sounds again.
TEST_F(AudioSources, RestartingTheOutputKeepsItsConfigurationAndThePlayingSounds) {
    AudioSource& s = Source("Music");
    s.Play();
    AudioOutput& out = engine.Service<AudioService>().output();
    const AudioConfig before = out.config();
    AudioConfig reopened;
    // The handler must be set before the restart. It writes to a local variable by reference, so
    // no restart may follow once this test has ended.
    out.SetRestartHandler([&](const AudioConfig& c) { reopened = c; });
    out.Restart();
    EXPECT_EQ(out.restartCount(), 1);
    EXPECT_EQ(out.config(), before);
    EXPECT_EQ(reopened, before);
    EXPECT_TRUE(s.isPlaying());
    EXPECT_EQ(out.mixer().attachedVoices(), 1);
}

TEST_F(AudioSources, PlaysAndStopsAreTracedWithTheirVolume) {
    trace::Recorder rec;
    AudioSource& s = Source("InterfaceSFx");
    s.SetVolume(0.4f);
    s.Play();
    s.Stop();
    // A stop on a source that is already silent leaves no trace, which is why two events are
    // expected and not three.
    s.Stop();
    const auto events = rec.Of("audio");
    // Fatal on purpose of the indexing below, which needs both events to exist.
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0]["name"], "InterfaceSFx");
    EXPECT_EQ(events[0]["clip"], "Chime");
    EXPECT_EQ(events[0]["action"], "play");
    // A plain widening of 0.4f gives about 0.400000006, which this comparison would reject, so the
    // traced number has to be the short decimal 0.4.
    EXPECT_DOUBLE_EQ(events[0]["volume"].get<double>(), 0.4);
    EXPECT_EQ(events[1]["action"], "stop");
}

// The clip is ready as soon as the asset is parsed, with no frame or engine needed.
TEST(SoundAssets, AreSynthesizedOnceWhenRead) {
    const auto a = ParseSoundAsset(nlohmann::json::parse(
        R"({"name": "Splash", "kind": "sound", "synth": "noise", "duration": 0.5})"));
    ASSERT_TRUE(a->clip());
    EXPECT_NEAR(a->clip()->length(), 0.5, 1e-3);
}

TEST(SoundAssets, BadValuesAreRefusedByName) {
    // Each text holds one bad value; a refusal passes when its message quotes one of the three
    // field names.
    for (const char* bad : {R"({"synth": "trumpet"})", R"({"synth": "tone", "pitch": 3})",
                            R"({"synth": "tone", "duration": -1})"}) {
        try {
            ParseSoundAsset(nlohmann::json::parse(bad));
            // Records the failure without leaving the function, so the remaining texts are still
            // tried.
            ADD_FAILURE() << "accepted " << bad;
        } catch (const FieldError& e) {
            const std::string what = e.what();
            EXPECT_TRUE(what.find("\"synth\"") != std::string::npos ||
                        what.find("\"pitch\"") != std::string::npos ||
                        what.find("\"duration\"") != std::string::npos)
                << what;
        }
    }
}

}  // namespace
}  // namespace sudsy::test
