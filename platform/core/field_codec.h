/*
 * Chooses at compile time, from a field's C++ type, how to read it from JSON, how to redirect its
 * references after a copy and how to label it. Read takes the JSON and a SceneResolver, Remap
 * takes a RefRemap, and Name passes a label to the references. Plain values inherit empty Remap
 * and Name from FieldCodecBase, while vectors hand all three on to the codec of their elements.
 * The readers here assign the field last, so one that throws leaves it as it was.
 */
#pragma once
// Reading scene-file JSON into component fields, by C++ type. A codec throws FieldError with a
// short description; the loader adds the file and the JSON path.
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/core/asset.h"
#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/core/ref.h"

namespace sudsy {

class FieldError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// How codecs find what a scene file names: objects by path from the scene root, assets by name.
class SceneResolver {
public:
    virtual ~SceneResolver() = default;
    // Returns null when nothing is at the path; the codecs turn that into a FieldError.
    virtual Object* FindObject(const std::string& path) = 0;
    virtual std::shared_ptr<Asset> FindAsset(const std::string& name) = 0;
};

// Maps references into a copied template onto the copy.
struct RefRemap {
    // Must return its argument for an object outside the copied tree, because Remap stores
    // whatever comes back.
    std::function<Object*(Object*)> object;
    // The result is cast straight to the field's component type, so it must be the same component
    // or its copy, never one of another type.
    std::function<Component*(Component*)> component;
};

std::string JsonTypeName(const nlohmann::json& j);

// Declared without a body, so a field whose type has no codec fails to compile. Enable lets one
// specialization serve a whole family of types, such as enums.
template <class T, class Enable = void>
struct FieldCodec;

namespace detail {
// Marked noreturn, so a reader can go on after the call as if its check had passed.
[[noreturn]] void ThrowExpected(const char* what, const nlohmann::json& j);
float ReadFloat(const nlohmann::json& j);
// The length must match exactly: an array of 4 is refused for N = 3. The wording covers N from 2
// to 4 only.
template <int N>
glm::vec<N, float> ReadVec(const nlohmann::json& j) {
    if (!j.is_array() || j.size() != N)
        ThrowExpected(N == 2   ? "an array of 2 numbers"
                      : N == 3 ? "an array of 3 numbers"
                               : "an array of 4 numbers",
                      j);
    glm::vec<N, float> v;
    for (int i = 0; i < N; ++i) v[i] = ReadFloat(j[i]);
    return v;
}
// The part of reading a component reference that doesn't depend on its type. `pick` gets the
// object and an index and returns null when there is no such component.
Component* ResolveComponent(const nlohmann::json& j, SceneResolver& r,
                            const std::function<Component*(Object&, int)>& pick);
}  // namespace detail

// For types that hold no scene references: a copy keeps the value as it is, and there is nothing
// to label.
template <class T>
struct FieldCodecBase {
    static void Remap(T&, const RefRemap&) {}
    static void Name(T&, const std::string&) {}
};

template <>
struct FieldCodec<bool> : FieldCodecBase<bool> {
    static void Read(bool& v, const nlohmann::json& j, SceneResolver&) {
        if (!j.is_boolean()) detail::ThrowExpected("true or false", j);
        v = j.get<bool>();
    }
};
template <>
struct FieldCodec<int> : FieldCodecBase<int> {
    static void Read(int& v, const nlohmann::json& j, SceneResolver&) {
        // Tests how the number was written, not its value: 3 passes and 3.0 is refused.
        if (!j.is_number_integer()) detail::ThrowExpected("a whole number", j);
        // Read as 64 bits first, so that 3000000000 is seen to be too large instead of wrapping to
        // a negative int.
        const auto x = j.get<int64_t>();
        if (x < INT32_MIN || x > INT32_MAX) throw FieldError("number out of range for an int");
        v = static_cast<int>(x);
    }
};
template <>
struct FieldCodec<float> : FieldCodecBase<float> {
    static void Read(float& v, const nlohmann::json& j, SceneResolver&) {
        v = detail::ReadFloat(j);
    }
};
template <>
struct FieldCodec<std::string> : FieldCodecBase<std::string> {
    static void Read(std::string& v, const nlohmann::json& j, SceneResolver&) {
        if (!j.is_string()) detail::ThrowExpected("a string", j);
        v = j.get<std::string>();
    }
};
template <>
struct FieldCodec<Vec2> : FieldCodecBase<Vec2> {
    static void Read(Vec2& v, const nlohmann::json& j, SceneResolver&) {
        v = detail::ReadVec<2>(j);
    }
};
template <>
struct FieldCodec<Vec3> : FieldCodecBase<Vec3> {
    static void Read(Vec3& v, const nlohmann::json& j, SceneResolver&) {
        v = detail::ReadVec<3>(j);
    }
};
template <>
struct FieldCodec<Vec4> : FieldCodecBase<Vec4> {
    static void Read(Vec4& v, const nlohmann::json& j, SceneResolver&) {
        v = detail::ReadVec<4>(j);
    }
};
// Rotations are written as Euler angles in degrees.
template <>
struct FieldCodec<Quat> : FieldCodecBase<Quat> {
    // Takes three angles; an array of four quaternion parts is refused.
    static void Read(Quat& v, const nlohmann::json& j, SceneResolver&) {
        v = EulerToQuat(detail::ReadVec<3>(j));
    }
};
// Colours: [r, g, b], [r, g, b, a] in 0..1, or "#rrggbb" / "#rrggbbaa".
template <>
struct FieldCodec<Color> : FieldCodecBase<Color> {
    static void Read(Color& v, const nlohmann::json& j, SceneResolver&);
};

template <class E>
struct FieldCodec<E, std::enable_if_t<std::is_enum_v<E>>> : FieldCodecBase<E> {
    // Enums are written as their whole-number value.
    static void Read(E& v, const nlohmann::json& j, SceneResolver& r) {
        // Going through the int codec gives enums the same refusals of fractions and out-of-range
        // numbers.
        int x = 0;
        FieldCodec<int>::Read(x, j, r);
        v = static_cast<E>(x);
    }
};

// Has no base: each element may hold references, so Remap and Name must reach them too.
template <class T, class A>
struct FieldCodec<std::vector<T, A>> {
    static void Read(std::vector<T, A>& v, const nlohmann::json& j, SceneResolver& r) {
        if (!j.is_array()) detail::ThrowExpected("an array", j);
        // Filled aside and moved in at the end, so a bad element can't leave the field half read.
        // Elements must be default-constructible.
        std::vector<T, A> out(j.size());
        for (size_t i = 0; i < j.size(); ++i) {
            try {
                FieldCodec<T>::Read(out[i], j[i], r);
            } catch (const FieldError& e) {
                // Each level puts its index in front, so a bad value in a nested list reads "[2]:
                // [0]: expected a number, found a string".
                throw FieldError("[" + std::to_string(i) + "]: " + e.what());
            }
        }
        v = std::move(out);
    }
    static void Remap(std::vector<T, A>& v, const RefRemap& m) {
        for (auto& x : v) FieldCodec<T>::Remap(x, m);
    }
    static void Name(std::vector<T, A>& v, const std::string& n) {
        // Elements are labelled by position: the second one of "targets" becomes "targets[1]".
        for (size_t i = 0; i < v.size(); ++i)
            FieldCodec<T>::Name(v[i], n + "[" + std::to_string(i) + "]");
    }
};

// An object reference: its path from the scene root, or null.
template <>
struct FieldCodec<Ref<Object>> {
    static void Read(Ref<Object>& v, const nlohmann::json& j, SceneResolver& r);
    static void Remap(Ref<Object>& v, const RefRemap& m) {
        // A null reference stays null and never reaches the remap function.
        if (Object* o = v.get()) v = m.object(o);
    }
    static void Name(Ref<Object>& v, const std::string& n) { v.SetFieldName(n); }
};

// A component reference: the object's path (the first component of the type), or
// {"object": path, "index": n} for the n-th one; or null.
template <class T>
struct FieldCodec<Ref<T>, std::enable_if_t<std::is_base_of_v<Component, T>>> {
    static void Read(Ref<T>& v, const nlohmann::json& j, SceneResolver& r) {
        Component* c = detail::ResolveComponent(j, r, [](Object& o, int index) -> Component* {
            auto all = o.GetComponents<T>();
            // An index past the end gives null, which ResolveComponent reports along with the
            // object's path and the index.
            return index < static_cast<int>(all.size()) ? all[index] : nullptr;
        });
        // The cast needs no check, since the lambda only returns components from GetComponents<T>.
        // A JSON null arrives here as a null pointer.
        v = static_cast<T*>(c);
    }
    static void Remap(Ref<T>& v, const RefRemap& m) {
        if (T* c = v.get()) v = static_cast<T*>(m.component(c));
    }
    static void Name(Ref<T>& v, const std::string& n) { v.SetFieldName(n); }
};

// An asset by name.
template <class T>
struct FieldCodec<std::shared_ptr<T>, std::enable_if_t<std::is_base_of_v<Asset, T>>>
    : FieldCodecBase<std::shared_ptr<T>> {
    // Remap stays the empty one from the base, so a copied component shares the asset with its
    // original.
    static void Read(std::shared_ptr<T>& v, const nlohmann::json& j, SceneResolver& r) {
        if (j.is_null()) {
            v.reset();
            return;
        }
        if (!j.is_string()) detail::ThrowExpected("an asset name", j);
        auto a = r.FindAsset(j.get<std::string>());
        if (!a) throw FieldError("no asset named '" + j.get<std::string>() + "'");
        // The lookup goes by name alone, so the asset may be of another kind. The cast then gives
        // null, and the message names the kind found.
        auto t = std::dynamic_pointer_cast<T>(a);
        if (!t)
            throw FieldError("asset '" + a->name + "' is a " + a->kind() +
                             ", not the kind this field takes");
        v = std::move(t);
    }
};

}  // namespace sudsy
