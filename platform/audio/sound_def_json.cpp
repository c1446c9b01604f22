/*
 * Reads a sound definition from a JSON object, checking every field strictly. ParseSoundDef hands
 * each entry to ReadField, which tries the table of numeric fields first and then the few keys of
 * other types. The first bad field ends the parse with a message that names it. Fields that are
 * absent keep the defaults of SoundDef.
 */
#include <array>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

#include "platform/audio/audio.h"
#include "platform/core/math.h"

namespace sudsy {
namespace {

// One row of the numeric table: the key, its allowed range and where the value goes. The upper
// bound itself is allowed.
struct NumberField {
    const char* key;
    float lo;
    float hi;
    bool aboveLo;  // the lower bound itself is not allowed
    // A function rather than a member pointer, because the envelope's fields sit one level down.
    // Null marks the whole-number field, which ReadNumber stores in harmonics itself.
    float& (*field)(SoundDef&);
};

// clang-format off
const std::array<NumberField, 14> kNumbers = {{
    {"duration",     0, 30,    true,  [](SoundDef& d) -> float& { return d.duration; }},
    {"frequency",    0, 20000, true,  [](SoundDef& d) -> float& { return d.frequency; }},
    {"frequencyEnd", 0, 20000, true,  [](SoundDef& d) -> float& { return d.frequencyEnd; }},
    {"cutoff",       0, 20000, true,  [](SoundDef& d) -> float& { return d.cutoff; }},
    {"cutoffEnd",    0, 20000, false, [](SoundDef& d) -> float& { return d.cutoffEnd; }},
    {"highpass",     0, 20000, false, [](SoundDef& d) -> float& { return d.highpass; }},
    {"modRate",      0, 100,   false, [](SoundDef& d) -> float& { return d.modRate; }},
    {"modDepth",     0, 1,     false, [](SoundDef& d) -> float& { return d.modDepth; }},
    {"attack",       0, 30,    false, [](SoundDef& d) -> float& { return d.envelope.attack; }},
    {"decay",        0, 30,    false, [](SoundDef& d) -> float& { return d.envelope.decay; }},
    {"sustain",      0, 1,     false, [](SoundDef& d) -> float& { return d.envelope.sustain; }},
    {"release",      0, 30,    false, [](SoundDef& d) -> float& { return d.envelope.release; }},
    {"volume",       0, 1,     false, [](SoundDef& d) -> float& { return d.volume; }},
    {"harmonics",    0, 16,    false, nullptr},  // a whole number, read below
}};
// clang-format on

constexpr std::array<SoundKind, 6> kKinds = {SoundKind::Noise, SoundKind::Tone,  SoundKind::Chime,
                                             SoundKind::Sweep, SoundKind::Click, SoundKind::Hum};

std::string Quoted(const std::string& s) {
    return "\"" + s + "\"";
}

std::string FieldError(const std::string& key, const std::string& what) {
    return "sound field " + Quoted(key) + ": " + what;
}

// Words the range so that an excluded lower bound shows: a duration is above 0 and at most 30, a
// volume from 0 to 1.
std::string RangeText(const NumberField& f) {
    return std::string(f.aboveLo ? "above " : "from ") + FloatText(f.lo) +
           (f.aboveLo ? " and at most " : " to ") + FloatText(f.hi);
}

// Type, wholeness and range are checked before anything is stored, so a refused value leaves def
// as it was.
bool ReadNumber(const NumberField& f, const nlohmann::json& value, SoundDef& def,
                std::string& error) {
    if (!value.is_number()) {
        error = FieldError(f.key, "expected a number, got " + value.dump());
        return false;
    }
    // The range is checked in double, before narrowing: a volume of 1.00000001 is refused here,
    // while as a float it would round to 1 and pass.
    const double v = value.get<double>();
    const bool whole = f.field == nullptr;
    // This goes by how the number is written: 3 is accepted, but 3.0 is parsed as a floating-point
    // value and refused.
    if (whole && !value.is_number_integer()) {
        error = FieldError(f.key, "expected a whole number, got " + value.dump());
        return false;
    }
    if (v < f.lo || v > f.hi || (f.aboveLo && v == f.lo)) {
        error = FieldError(f.key, "must be " + RangeText(f) + ", got " + value.dump());
        return false;
    }
    if (whole) {
        def.harmonics = value.get<int>();
    } else {
        f.field(def) = static_cast<float>(v);
    }
    return true;
}

// Gathers the names while it searches, so after a miss the message can list them all. A kind
// absent from kKinds is refused and not listed.
bool ReadKind(const nlohmann::json& value, SoundDef& def, std::string& error) {
    std::string names;
    for (const SoundKind k : kKinds) {
        // The type is tested first because get throws when the value is not a string.
        if (value.is_string() && value.get<std::string>() == SoundKindName(k)) {
            def.kind = k;
            return true;
        }
        names += std::string(names.empty() ? "" : ", ") + SoundKindName(k);
    }
    error = FieldError("kind",
                       "unknown sound kind " + value.dump() + " (expected one of " + names + ")");
    return false;
}

bool ReadField(const std::string& key, const nlohmann::json& value, SoundDef& def,
               std::string& error) {
    for (const NumberField& f : kNumbers) {
        if (key == f.key) return ReadNumber(f, value, def, error);
    }
    if (key == "kind") return ReadKind(value, def, error);
    if (key == "name") {
        if (!value.is_string()) {
            error = FieldError(key, "expected a string, got " + value.dump());
            return false;
        }
        def.name = value.get<std::string>();
        return true;
    }
    if (key == "loop") {
        if (!value.is_boolean()) {
            error = FieldError(key, "expected true or false, got " + value.dump());
            return false;
        }
        def.loopable = value.get<bool>();
        return true;
    }
    if (key == "seed") {
        // A number too big for a signed 64-bit integer turns negative in the conversion, so the
        // test below zero catches it as well.
        if (!value.is_number_integer() || value.get<std::int64_t>() < 0 ||
            value.get<std::int64_t>() > 0xffffffffLL) {
            error = FieldError(key,
                               "expected a whole number from 0 to 4294967295, got " + value.dump());
            return false;
        }
        def.seed = static_cast<std::uint32_t>(value.get<std::int64_t>());
        return true;
    }
    // The asset table's own tag for what the entry is.
    if (key == "type") return true;
    // An unknown key is an error, so a misspelt field cannot quietly leave its default in place.
    error = "unknown sound field " + Quoted(key);
    return false;
}

}  // namespace

bool ParseSoundDef(const nlohmann::json& asset, SoundDef& out, std::string& error) {
    if (!asset.is_object()) {
        error = "a sound asset must be a JSON object, got " + asset.dump();
        return false;
    }
    // Filled in separately and moved out only at the end, so a failed parse leaves the caller's
    // definition untouched.
    SoundDef def;
    // The library keeps object keys sorted, so with several bad fields the alphabetically first is
    // reported, whatever their order in the text.
    for (const auto& [key, value] : asset.items()) {
        if (!ReadField(key, value, def, error)) return false;
    }
    out = std::move(def);
    return true;
}

}  // namespace sudsy
