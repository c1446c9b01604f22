/*
 * Turns JSON scene values into paint enums, masks, ranged integers and channel bits, throwing
 * FieldError on input it can't accept. The enum codecs share ReadNamed, each with its own name
 * table. The mask codec hands each key to the reader for that member and puts the key in front of
 * an error. A read that throws leaves the destination as it was, because values are assigned after
 * their checks.
 */
#include "platform/paint/components/paint_fields.h"

#include <cctype>
#include <utility>

#include "platform/paint/components/paint_components.h"

namespace sudsy {
namespace {

// A name from the table, or the whole-number value of one of its entries.
template <class E, size_t N>
void ReadNamed(E& v, const nlohmann::json& j, const std::pair<E, const char*> (&names)[N]) {
    // A float such as 2.0 is not an integer to the JSON library, so it ends in the error below
    // although its value is whole.
    if (j.is_number_integer()) {
        const auto x = j.get<int64_t>();
        // The number is cast straight to the enum without looking at the table, so the enumerators
        // must count up from 0 in table order. With four entries, 3 is accepted and 4 falls
        // through to the error.
        if (x >= 0 && x < static_cast<int64_t>(N)) {
            v = static_cast<E>(x);
            return;
        }
    }
    // The list for the message grows during the search, so it holds all the names once none has
    // matched. Matching is exact: "Foam" does not find "foam".
    std::string list;
    for (const auto& [e, n] : names) {
        if (j.is_string() && j.get<std::string>() == n) {
            v = e;
            return;
        }
        list += (list.empty() ? "\"" : ", \"") + std::string(n) + "\"";
    }
    throw FieldError("expected one of " + list + " (or 0 to " + std::to_string(N - 1) +
                     "), found " + j.dump());
}

// In enum order, so a whole number reads as the entry at that index.
constexpr std::pair<PatternKind, const char*> kPatterns[] = {{PatternKind::Solid, "solid"},
                                                             {PatternKind::Grime, "grime"},
                                                             {PatternKind::Foam, "foam"},
                                                             {PatternKind::Liquid, "liquid"}};
constexpr std::pair<MaskShape, const char*> kMaskShapes[] = {{MaskShape::None, "none"},
                                                             {MaskShape::UvRect, "uvRect"},
                                                             {MaskShape::UvEllipse, "uvEllipse"},
                                                             {MaskShape::Noise, "noise"}};
constexpr std::pair<BrushMode, const char*> kModes[] = {{BrushMode::Erase, "erase"},
                                                        {BrushMode::LayOn, "layOn"}};
constexpr std::pair<StrengthUnit, const char*> kUnits[] = {{StrengthUnit::PerStamp, "perStamp"},
                                                           {StrengthUnit::PerSecond, "perSecond"}};
// The order differs from kPatterns: "foam" is entry 2 there and entry 3 here, so a number can't be
// carried over from one field to the other.
constexpr std::pair<PaintLook, const char*> kLooks[] = {
    {PaintLook::Auto, "auto"}, {PaintLook::Plain, "plain"},   {PaintLook::Dirt, "dirt"},
    {PaintLook::Foam, "foam"}, {PaintLook::Liquid, "liquid"}, {PaintLook::Grime, "grime"}};

}  // namespace

void FieldCodec<PatternKind>::Read(PatternKind& v, const nlohmann::json& j, SceneResolver&) {
    ReadNamed(v, j, kPatterns);
}
void FieldCodec<MaskShape>::Read(MaskShape& v, const nlohmann::json& j, SceneResolver&) {
    ReadNamed(v, j, kMaskShapes);
}
void FieldCodec<BrushMode>::Read(BrushMode& v, const nlohmann::json& j, SceneResolver&) {
    ReadNamed(v, j, kModes);
}
void FieldCodec<StrengthUnit>::Read(StrengthUnit& v, const nlohmann::json& j, SceneResolver&) {
    ReadNamed(v, j, kUnits);
}
void FieldCodec<PaintLook>::Read(PaintLook& v, const nlohmann::json& j, SceneResolver&) {
    ReadNamed(v, j, kLooks);
}

// Null resets the mask to its defaults. An object is read into a fresh mask, so a key left out
// gets its default and not the value that v held before.
void FieldCodec<LayerMask>::Read(LayerMask& v, const nlohmann::json& j, SceneResolver& r) {
    if (j.is_null()) {
        v = LayerMask{};
        return;
    }
    if (!j.is_object()) detail::ThrowExpected("a mask {\"shape\", ...} or null", j);
    LayerMask m;
    for (const auto& [key, value] : j.items()) {
        try {
            // Each value goes to the codec for its member's type. The seed takes the range reader
            // instead, which works in int, so it stops at INT32_MAX although the member is
            // unsigned.
            if (key == "shape")
                FieldCodec<MaskShape>::Read(m.shape, value, r);
            else if (key == "center")
                FieldCodec<Vec2>::Read(m.center, value, r);
            else if (key == "halfSize")
                FieldCodec<Vec2>::Read(m.halfSize, value, r);
            else if (key == "coverage")
                FieldCodec<float>::Read(m.coverage, value, r);
            else if (key == "scale")
                FieldCodec<float>::Read(m.scale, value, r);
            else if (key == "seed")
                m.seed = static_cast<uint32_t>(paint_internal::ReadIntInRange(value, 0, INT32_MAX));
            else if (key == "invert")
                FieldCodec<bool>::Read(m.invert, value, r);
            else
                throw FieldError(
                    "unknown key (keys: shape, center, halfSize, coverage, scale, "
                    "seed, invert)");
        } catch (const FieldError& e) {
            // Naming the key tells the author which part of the mask is wrong: a misspelt "sede"
            // reads as "sede: unknown key (keys: ...)".
            throw FieldError(key + ": " + e.what());
        }
    }
    v = m;
}

namespace paint_internal {

// Reads 64 bits before checking the range. Narrowing first could turn 4294967297 into 1 and let it
// pass.
int ReadIntInRange(const nlohmann::json& j, int min, int max) {
    if (!j.is_number_integer()) detail::ThrowExpected("a whole number", j);
    const auto x = j.get<int64_t>();
    if (x < min || x > max) {
        throw FieldError("expected a whole number from " + std::to_string(min) + " to " +
                         std::to_string(max) + ", found " + std::to_string(x));
    }
    return static_cast<int>(x);
}

// Letter positions in "rgba" become bits: r is 1, g is 2, b is 4 and a is 8. So "ga" gives 2 | 8 =
// 10, the same mask as the number 10.
ChannelMask ReadChannels(const nlohmann::json& j) {
    if (j.is_number_integer()) return static_cast<ChannelMask>(ReadIntInRange(j, 1, kAllChannels));
    if (!j.is_string()) detail::ThrowExpected("channel letters such as \"a\" or \"rgb\"", j);
    const std::string s = j.get<std::string>();
    ChannelMask mask = 0;
    for (const char ch : s) {
        const std::string letters = "rgba";
        // The cast to unsigned char matters because std::tolower is undefined for negative values,
        // which a non-ASCII byte has where char is signed.
        const size_t at =
            letters.find(static_cast<char>(std::tolower(static_cast<unsigned char>(ch))));
        const ChannelMask bit = at == std::string::npos ? 0 : static_cast<ChannelMask>(1u << at);
        // A zero bit means an unknown letter; a bit already in the mask means a repeat. Case is
        // folded first, so "rR" fails on its second letter.
        if (bit == 0 || (mask & bit) != 0) {
            throw FieldError("expected channel letters from \"rgba\", each once, found \"" + s +
                             "\"");
        }
        mask |= bit;
    }
    // The loop either sets a bit or throws, so the mask is still 0 here just when the string had
    // no letters.
    if (mask == 0) throw FieldError("a brush needs at least one channel, found \"\"");
    return mask;
}

}  // namespace paint_internal
}  // namespace sudsy
