// Names of eases, loop types, rotation modes and preset kinds, as scene files write them.
#include <algorithm>
#include <array>
#include <cctype>
#include <string>
#include <utility>

#include "platform/tween/tween.h"

namespace sudsy {

namespace {

// N is part of the type and must match the number of entries: a larger N would leave trailing
// pairs with a null name, which the lookups below would then read.
template <class E, size_t N>
using NameTable = std::array<std::pair<E, const char*>, N>;

// The one list behind printing, parsing and AllEases. A new ease needs an entry here as well as a
// case in EaseValue; without the entry it prints as "?" and cannot be read by name.
constexpr NameTable<Ease, 32> kEases{{
    {Ease::Linear, "Linear"},
    {Ease::InSine, "InSine"},
    {Ease::OutSine, "OutSine"},
    {Ease::InOutSine, "InOutSine"},
    {Ease::InQuad, "InQuad"},
    {Ease::OutQuad, "OutQuad"},
    {Ease::InOutQuad, "InOutQuad"},
    {Ease::InCubic, "InCubic"},
    {Ease::OutCubic, "OutCubic"},
    {Ease::InOutCubic, "InOutCubic"},
    {Ease::InQuart, "InQuart"},
    {Ease::OutQuart, "OutQuart"},
    {Ease::InOutQuart, "InOutQuart"},
    {Ease::InQuint, "InQuint"},
    {Ease::OutQuint, "OutQuint"},
    {Ease::InOutQuint, "InOutQuint"},
    {Ease::InExpo, "InExpo"},
    {Ease::OutExpo, "OutExpo"},
    {Ease::InOutExpo, "InOutExpo"},
    {Ease::InCirc, "InCirc"},
    {Ease::OutCirc, "OutCirc"},
    {Ease::InOutCirc, "InOutCirc"},
    {Ease::InElastic, "InElastic"},
    {Ease::OutElastic, "OutElastic"},
    {Ease::InOutElastic, "InOutElastic"},
    {Ease::InBack, "InBack"},
    {Ease::OutBack, "OutBack"},
    {Ease::InOutBack, "InOutBack"},
    {Ease::InBounce, "InBounce"},
    {Ease::OutBounce, "OutBounce"},
    {Ease::InOutBounce, "InOutBounce"},
    {Ease::Flash, "Flash"},
}};

// Scene data refers to these spellings, so renaming an entry makes scenes that use the old name
// fail to load that field.
constexpr NameTable<LoopType, 3> kLoopTypes{{
    {LoopType::Restart, "Restart"},
    {LoopType::Yoyo, "Yoyo"},
    {LoopType::Incremental, "Incremental"},
}};

constexpr NameTable<RotateMode, 3> kRotateModes{{
    {RotateMode::Shortest, "Shortest"},
    {RotateMode::FullTurn, "FullTurn"},
    {RotateMode::Beyond360, "Beyond360"},
}};

constexpr NameTable<PresetKind, 10> kPresetKinds{{
    {PresetKind::Move, "Move"},
    {PresetKind::LocalMove, "LocalMove"},
    {PresetKind::Rotate, "Rotate"},
    {PresetKind::LocalRotate, "LocalRotate"},
    {PresetKind::Scale, "Scale"},
    {PresetKind::LocalJump, "LocalJump"},
    {PresetKind::Fade, "Fade"},
    {PresetKind::FillAmount, "FillAmount"},
    {PresetKind::AnchorPos, "AnchorPos"},
    {PresetKind::FieldOfView, "FieldOfView"},
}};

// Compares without regard to case, so "outquad" matches "OutQuad". The casts to unsigned char are
// needed because std::tolower is undefined for negative char values.
bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// Searches by value, so entries need not follow the order of the enum. The result points to a
// string literal: it is never null, stays valid for the whole run and must not be freed.
template <class E, size_t N>
const char* NameOf(const NameTable<E, N>& table, E value) {
    for (const auto& [v, n] : table)
        if (v == value) return n;
    return "?";
}

// Takes the first entry that matches and writes out only on success, so a caller can preset a
// default and keep it when the name is unknown.
template <class E, size_t N>
bool Parse(const NameTable<E, N>& table, std::string_view name, E& out) {
    for (const auto& [v, n] : table)
        if (SameName(n, name)) {
            out = v;
            return true;
        }
    return false;
}

// A name from the table, or a whole number in its range.
template <class E, size_t N>
void ReadNamed(const NameTable<E, N>& table, const char* what, E& v, const nlohmann::json& j) {
    // A number written with a fraction, even 2.0, is not an integer to the JSON library and ends
    // up in the type error below.
    if (j.is_number_integer()) {
        const auto x = j.get<int64_t>();
        // The upper limit is the largest value in the table, not its size. The check relies on the
        // enum having no gaps, since a number inside a gap would pass.
        int highest = 0;
        for (const auto& [e, n] : table) highest = std::max(highest, static_cast<int>(e));
        // Compared as 64-bit before the cast, so a huge number is rejected instead of wrapping
        // round to a valid value.
        if (x < 0 || x > highest)
            throw FieldError(std::string("no ") + what + " numbered " + std::to_string(x));
        v = static_cast<E>(x);
        return;
    }
    if (!j.is_string()) detail::ThrowExpected("a name or a whole number", j);
    const std::string name = j.get<std::string>();
    if (Parse(table, name, v)) return;
    // The list of accepted names is put together only on failure, in table order, so that the
    // message tells a scene author what can be written.
    std::string known;
    for (const auto& [e, n] : table) known += (known.empty() ? "" : ", ") + std::string(n);
    throw FieldError("unknown " + std::string(what) + " '" + name + "' (known: " + known + ")");
}

}  // namespace

// The name functions from here on bind one table each to the shared templates, so matching and
// fallback rules are the same for all four enums.
const char* EaseName(Ease ease) {
    return NameOf(kEases, ease);
}
bool ParseEase(std::string_view name, Ease& out) {
    return Parse(kEases, name, out);
}
// Builds a new vector on each call, in table order, so the caller may reorder or change it freely.
std::vector<Ease> AllEases() {
    std::vector<Ease> out;
    for (const auto& [e, n] : kEases) out.push_back(e);
    return out;
}

const char* LoopTypeName(LoopType type) {
    return NameOf(kLoopTypes, type);
}
bool ParseLoopType(std::string_view name, LoopType& out) {
    return Parse(kLoopTypes, name, out);
}
const char* RotateModeName(RotateMode mode) {
    return NameOf(kRotateModes, mode);
}
bool ParseRotateMode(std::string_view name, RotateMode& out) {
    return Parse(kRotateModes, name, out);
}
const char* PresetKindName(PresetKind kind) {
    return NameOf(kPresetKinds, kind);
}
bool ParsePresetKind(std::string_view name, PresetKind& out) {
    return Parse(kPresetKinds, name, out);
}

// An enum refers to no other scene object, so the resolver goes unused. A bad value leaves by
// exception with v unchanged; the text passed along is the noun used in the error message.
void FieldCodec<Ease>::Read(Ease& v, const nlohmann::json& j, SceneResolver&) {
    ReadNamed(kEases, "ease", v, j);
}
void FieldCodec<LoopType>::Read(LoopType& v, const nlohmann::json& j, SceneResolver&) {
    ReadNamed(kLoopTypes, "loop type", v, j);
}
void FieldCodec<RotateMode>::Read(RotateMode& v, const nlohmann::json& j, SceneResolver&) {
    ReadNamed(kRotateModes, "rotation mode", v, j);
}
void FieldCodec<PresetKind>::Read(PresetKind& v, const nlohmann::json& j, SceneResolver&) {
    ReadNamed(kPresetKinds, "preset kind", v, j);
}

}  // namespace sudsy
