// Images and text labels, and the names scene files give their enums.
#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>

#include "platform/ui/ui.h"

namespace sudsy {

// The description is built on the first call and shared from then on. The strings are the names
// data uses for the fields, so renaming a member is harmless but renaming a string is not.
const TypeInfo& Image::Type() {
    static const TypeInfo t = TypeBuilder<Image>("Image")
                                  .Field<Color>("color", &Image::color)
                                  .Field<bool>("raycastTarget", &Image::raycastTarget)
                                  .Field("sprite", &Image::sprite)
                                  .Field("imageType", &Image::imageType)
                                  .Field("fillMethod", &Image::fillMethod)
                                  .Field("fillOrigin", &Image::fillOrigin)
                                  .Field("fillClockwise", &Image::fillClockwise)
                                  .Field("fillAmount", &Image::fillAmount_)
                                  .Field("preserveAspect", &Image::preserveAspect)
                                  .Build();
    return t;
}

// Clamped on reading as well as in SetFillAmount, because the "fillAmount" field is bound straight
// to fillAmount_ and bypasses the setter: a loaded 1.5 is stored as it is and reads as 1.
float Image::fillAmount() const {
    return std::clamp(fillAmount_, 0.0f, 1.0f);
}
void Image::SetFillAmount(float amount) {
    fillAmount_ = std::clamp(amount, 0.0f, 1.0f);
}

const TypeInfo& Text::Type() {
    static const TypeInfo t = TypeBuilder<Text>("Text")
                                  .Field<Color>("color", &Text::color)
                                  .Field<bool>("raycastTarget", &Text::raycastTarget)
                                  .Field("text", &Text::text)
                                  .Field("fontSize", &Text::fontSize)
                                  .Field("alignment", &Text::alignment)
                                  .Field("bold", &Text::bold)
                                  .Build();
    return t;
}

namespace {

// An enum written by name (letter case ignored) or as its whole number.
template <class E, size_t N>
void ReadNamed(E& v, const nlohmann::json& j, const std::array<std::string_view, N>& names) {
    // A whole number is the position in names. With the four image types 0 to 3 pass, while -1 and
    // 4 throw and leave v untouched.
    if (j.is_number_integer()) {
        const auto x = j.get<int64_t>();
        if (x < 0 || x >= static_cast<int64_t>(N))
            throw FieldError("expected a number from 0 to " + std::to_string(N - 1) + ", found " +
                             std::to_string(x));
        v = static_cast<E>(x);
        return;
    }
    // Built ahead of the checks because both error messages below quote it.
    std::string list;
    for (auto n : names) list += (list.empty() ? "" : ", ") + std::string(n);
    // A number with a fraction part, even 2.0, is not an integer to the JSON library and is
    // refused here.
    if (!j.is_string()) throw FieldError("expected one of " + list + ", found " + JsonTypeName(j));
    const std::string s = j.get<std::string>();
    for (size_t i = 0; i < N; ++i) {
        const std::string_view n = names[i];
        // Sizes are compared first, so std::equal cannot run past the end of s.
        if (n.size() == s.size() && std::equal(n.begin(), n.end(), s.begin(), [](char a, char b) {
                // The casts matter: std::tolower is undefined for negative values, which a plain
                // char can hold for non-ASCII bytes.
                return std::tolower(static_cast<unsigned char>(a)) ==
                       std::tolower(static_cast<unsigned char>(b));
            })) {
            v = static_cast<E>(i);
            return;
        }
    }
    throw FieldError("unknown value \"" + s + "\" (expected one of " + list + ")");
}

// In this and the three tables below the position becomes the enum's value, so the order must
// match the enumerators; "tiled" in kImageTypes, for example, gives 2. A new enumerator needs its
// name at the same place.
constexpr std::array<std::string_view, 2> kScaleModes = {"ConstantPixelSize",
                                                         "ScaleWithScreenSize"};
constexpr std::array<std::string_view, 4> kImageTypes = {"Simple", "Sliced", "Tiled", "Filled"};
constexpr std::array<std::string_view, 5> kFillMethods = {"Horizontal", "Vertical", "Radial90",
                                                          "Radial180", "Radial360"};
// Three rows of three, top to bottom and left to right within a row, so MiddleCenter is 1 * 3 + 1
// = 4.
constexpr std::array<std::string_view, 9> kAlignments = {
    "UpperLeft",   "UpperCenter", "UpperRight",  "MiddleLeft", "MiddleCenter",
    "MiddleRight", "LowerLeft",   "LowerCenter", "LowerRight"};

}  // namespace

void FieldCodec<CanvasScaleMode>::Read(CanvasScaleMode& v, const nlohmann::json& j,
                                       SceneResolver&) {
    ReadNamed(v, j, kScaleModes);
}
void FieldCodec<ImageType>::Read(ImageType& v, const nlohmann::json& j, SceneResolver&) {
    ReadNamed(v, j, kImageTypes);
}
void FieldCodec<FillMethod>::Read(FillMethod& v, const nlohmann::json& j, SceneResolver&) {
    ReadNamed(v, j, kFillMethods);
}
void FieldCodec<TextAlign>::Read(TextAlign& v, const nlohmann::json& j, SceneResolver&) {
    ReadNamed(v, j, kAlignments);
}

}  // namespace sudsy
