/*
 * Turns JSON sound assets into SoundDef values with ParseSoundDef, which returns whether it
 * succeeded and puts the reason for a refusal in a string. The tests cover a complete asset, one
 * with most fields left out, and a table of bad ones. A refused asset must leave the caller's
 * definition as it was, so a failed load cannot leave it half changed.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/audio/audio.h"

namespace sudsy {
namespace {

TEST(ParseSoundDef, ReadsEveryField) {
    // Sets each field that is checked below. "type" is accepted as well, though unknown fields are
    // otherwise refused.
    const auto asset = nlohmann::json::parse(R"({
        "type": "sound", "name": "scrub", "kind": "noise", "duration": 0.8, "frequency": 300,
        "frequencyEnd": 900, "harmonics": 2, "cutoff": 1200, "cutoffEnd": 600, "highpass": 150,
        "modRate": 6, "modDepth": 0.5, "attack": 0.05, "decay": 0.2, "sustain": 0.7,
        "release": 0.1, "volume": 0.4, "seed": 42, "loop": true})");
    SoundDef d;
    std::string error;
    // An ASSERT, because the field checks below mean nothing after a failed parse; the parser's
    // own message is printed with it.
    ASSERT_TRUE(ParseSoundDef(asset, d, error)) << error;
    EXPECT_EQ(d.name, "scrub");
    EXPECT_EQ(d.kind, SoundKind::Noise);
    EXPECT_FLOAT_EQ(d.duration, 0.8f);
    EXPECT_FLOAT_EQ(d.frequency, 300);
    EXPECT_FLOAT_EQ(d.frequencyEnd, 900);
    EXPECT_EQ(d.harmonics, 2);
    EXPECT_FLOAT_EQ(d.cutoff, 1200);
    EXPECT_FLOAT_EQ(d.cutoffEnd, 600);
    EXPECT_FLOAT_EQ(d.highpass, 150);
    EXPECT_FLOAT_EQ(d.modRate, 6);
    EXPECT_FLOAT_EQ(d.modDepth, 0.5f);
    // The four envelope values lie flat in the JSON but are grouped in the definition's envelope.
    EXPECT_FLOAT_EQ(d.envelope.attack, 0.05f);
    EXPECT_FLOAT_EQ(d.envelope.decay, 0.2f);
    EXPECT_FLOAT_EQ(d.envelope.sustain, 0.7f);
    EXPECT_FLOAT_EQ(d.envelope.release, 0.1f);
    EXPECT_FLOAT_EQ(d.volume, 0.4f);
    EXPECT_EQ(d.seed, 42u);
    // The JSON field "loop" ends up as loopable.
    EXPECT_TRUE(d.loopable);
}

TEST(ParseSoundDef, MissingFieldsKeepTheirDefaults) {
    SoundDef d;
    std::string error;
    ASSERT_TRUE(ParseSoundDef(nlohmann::json::parse(R"({"kind": "chime"})"), d, error));
    EXPECT_EQ(d.kind, SoundKind::Chime);
    // Compared with a freshly made SoundDef, so the test still holds if the default duration is
    // changed.
    EXPECT_FLOAT_EQ(d.duration, SoundDef{}.duration);
}

TEST(ParseSoundDef, BadFieldsAreNamedAndLeaveTheDefinitionUntouched) {
    struct Case {
        const char* json;
        const char* message;
    };
    // The messages are matched in part, which leaves room for added detail. The rows cover a wrong
    // outer type, wrong value types, numbers out of range and a misspelt field, which is refused
    // by name instead of being ignored.
    const Case cases[] = {
        {R"([1, 2])", "must be a JSON object"},
        {R"({"kind": "boop"})", "sound field \"kind\": unknown sound kind \"boop\""},
        {R"({"kind": 3})", "expected one of noise, tone, chime, sweep, click, hum"},
        {R"({"duration": 0})", "sound field \"duration\": must be above 0 and at most 30"},
        {R"({"duration": "long"})", "sound field \"duration\": expected a number"},
        {R"({"volume": 1.5})", "sound field \"volume\": must be from 0 to 1, got 1.5"},
        {R"({"harmonics": 2.5})", "sound field \"harmonics\": expected a whole number"},
        {R"({"harmonics": 40})", "sound field \"harmonics\": must be from 0 to 16"},
        {R"({"seed": -1})", "sound field \"seed\": expected a whole number"},
        {R"({"loop": 1})", "sound field \"loop\": expected true or false"},
        {R"({"name": 5})", "sound field \"name\": expected a string"},
        {R"({"frequncy": 440})", "unknown sound field \"frequncy\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        SoundDef d;
        // Marks the definition, so that a parser which reset or overwrote it on failure would be
        // noticed.
        d.name = "kept";
        std::string error;
        EXPECT_FALSE(ParseSoundDef(nlohmann::json::parse(c.json), d, error));
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
        EXPECT_EQ(d.name, "kept");
        // Tone is what a new SoundDef starts with; no row asks for it.
        EXPECT_EQ(d.kind, SoundKind::Tone);
    }
}

}  // namespace
}  // namespace sudsy
