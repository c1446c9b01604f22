/*
 * Turns JSON values from a scene file into colours, object references and component references,
 * and words the errors for values that don't fit. Each reader checks the shape first, then asks
 * the resolver for whatever the JSON names, and writes or returns a result only once everything
 * has passed. A failure leaves as a FieldError, so a field keeps its former value when its JSON is
 * refused.
 */
#include "platform/core/field_codec.h"

#include <cstdlib>

namespace sudsy {

// The parser stores 5 as unsigned and -5 as signed, so both kinds share one wording. The default
// covers kinds that JSON text can't produce, such as binary.
std::string JsonTypeName(const nlohmann::json& j) {
    switch (j.type()) {
        case nlohmann::json::value_t::null:
            return "null";
        case nlohmann::json::value_t::boolean:
            return "a boolean";
        case nlohmann::json::value_t::number_integer:
        case nlohmann::json::value_t::number_unsigned:
            return "a whole number";
        case nlohmann::json::value_t::number_float:
            return "a number";
        case nlohmann::json::value_t::string:
            return "a string";
        case nlohmann::json::value_t::array:
            return "an array";
        case nlohmann::json::value_t::object:
            return "an object";
        default:
            return "something else";
    }
}

void detail::ThrowExpected(const char* what, const nlohmann::json& j) {
    throw FieldError(std::string("expected ") + what + ", found " + JsonTypeName(j));
}

float detail::ReadFloat(const nlohmann::json& j) {
    if (!j.is_number()) ThrowExpected("a number", j);
    return j.get<float>();
}

void FieldCodec<Color>::Read(Color& v, const nlohmann::json& j, SceneResolver&) {
    if (j.is_string()) {
        const std::string s = j.get<std::string>();
        // The size test comes first so that s[0] exists, and the digit search starts at 1 to step
        // over the '#'.
        const bool ok = (s.size() == 7 || s.size() == 9) && s[0] == '#' &&
                        s.find_first_not_of("0123456789abcdefABCDEF", 1) == std::string::npos;
        if (!ok)
            throw FieldError("expected a colour \"#rrggbb\" or \"#rrggbbaa\", found \"" + s + "\"");
        // Takes the two hex digits at `at` as 0..255 and scales them to 0..1: in "#ff8000",
        // byte(1) is 1, byte(3) is 128/255, about 0.502, and byte(5) is 0.
        auto byte = [&](size_t at) {
            return static_cast<float>(std::strtoul(s.substr(at, 2).c_str(), nullptr, 16)) / 255.0f;
        };
        v = {byte(1), byte(3), byte(5), s.size() == 9 ? byte(7) : 1.0f};
        return;
    }
    if (!j.is_array() || (j.size() != 3 && j.size() != 4))
        detail::ThrowExpected("a colour [r, g, b], [r, g, b, a] or \"#rrggbb\"", j);
    v = Color{detail::ReadFloat(j[0]), detail::ReadFloat(j[1]), detail::ReadFloat(j[2]),
              j.size() == 4 ? detail::ReadFloat(j[3]) : 1.0f};
}

void FieldCodec<Ref<Object>>::Read(Ref<Object>& v, const nlohmann::json& j, SceneResolver& r) {
    if (j.is_null()) {
        v = nullptr;
        return;
    }
    if (!j.is_string()) detail::ThrowExpected("an object path", j);
    Object* o = r.FindObject(j.get<std::string>());
    if (o == nullptr) throw FieldError("no object at path '" + j.get<std::string>() + "'");
    v = o;
}

// A null gives a null reference, while a path that finds nothing is an error. A bare path means
// index 0.
Component* detail::ResolveComponent(const nlohmann::json& j, SceneResolver& r,
                                    const std::function<Component*(Object&, int)>& pick) {
    if (j.is_null()) return nullptr;
    std::string path;
    int index = 0;
    if (j.is_string()) {
        path = j.get<std::string>();
    } else if (j.is_object() && j.contains("object") && j["object"].is_string()) {
        path = j["object"].get<std::string>();
        if (j.contains("index")) {
            // The type is tested before get<int>, which would throw the library's own exception
            // for a string instead of a FieldError.
            if (!j["index"].is_number_integer() || j["index"].get<int>() < 0)
                throw FieldError("\"index\" must be a whole number from 0");
            index = j["index"].get<int>();
        }
    } else {
        ThrowExpected("an object path or {\"object\": path, \"index\": n}", j);
    }
    Object* o = r.FindObject(path);
    if (o == nullptr) throw FieldError("no object at path '" + path + "'");
    // Only `pick` knows the field's type, so the index counts within the list it looks at, not
    // among all components of the object.
    Component* c = pick(*o, index);
    if (c == nullptr)
        throw FieldError("object '" + path + "' has no component of the field's type at index " +
                         std::to_string(index));
    return c;
}

}  // namespace sudsy
