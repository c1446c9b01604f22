#pragma once
// What the scene loader and calls by name know about a component class: its name, how to make
// one, its scene fields, and the operations that buttons, delayed calls, "start by name" and
// animation events reach. One table per class, built once.
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "platform/core/field_codec.h"
#include "platform/core/object.h"
#include "platform/core/sequence.h"

namespace sudsy {

// The argument of a call by name: none, a string, an int, a float or a bool.
using OpArg = std::variant<std::monostate, std::string, int, float, bool>;
std::string OpArgText(const OpArg& arg);

struct FieldInfo {
    std::string name;
    std::function<void(Component&, const nlohmann::json&, SceneResolver&)> read;
    std::function<void(Component&, const RefRemap&)> remap;
    std::function<void(Component&)> nameRefs;
};

struct Operation {
    std::function<void(Component&, const OpArg&)> call;
};

struct TypeInfo {
    std::string name;
    std::function<std::shared_ptr<Component>()> create;
    std::vector<FieldInfo> fields;
    std::map<std::string, Operation> operations;
    // Called once a scene file has set the fields: charges what the component will hold to the
    // scene's budget (scene_budget.h) and takes the room it plays in. Empty for most types.
    std::function<void(Component&)> loaded;

    const FieldInfo* Field(const std::string& fieldName) const;
    const Operation* Op(const std::string& opName) const;
    // A new component with its reference fields named for the missing-reference log.
    std::shared_ptr<Component> Make() const;
};

// Thrown when an operation gets an argument it cannot take.
class OpError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

namespace detail {
// A text is handed by reference: an operation taking a const string reads it without a copy.
template <class A>
std::conditional_t<std::is_same_v<A, std::string>, const std::string&, A> ArgAs(
    const OpArg& arg, const std::string& op) {
    if constexpr (std::is_same_v<A, float>) {
        if (auto* f = std::get_if<float>(&arg)) return *f;
        if (auto* i = std::get_if<int>(&arg)) return static_cast<float>(*i);
    } else if constexpr (std::is_same_v<A, int>) {
        if (auto* i = std::get_if<int>(&arg)) return *i;
    } else if constexpr (std::is_same_v<A, bool>) {
        if (auto* b = std::get_if<bool>(&arg)) return *b;
    } else if constexpr (std::is_same_v<A, std::string>) {
        if (auto* s = std::get_if<std::string>(&arg)) return *s;
    }
    throw OpError("operation '" + op + "' cannot take the argument " + OpArgText(arg));
}
void StartOwnedSequence(Component& owner, Sequence seq);
}  // namespace detail

namespace detail {
// Ranks that count the fields a class declares with SUDSY_FIELD: each declaration adds an
// overload one rank higher, and a call with the top rank picks the last one declared so far.
template <int N>
struct FieldRank : FieldRank<N - 1> {};
template <>
struct FieldRank<0> {};
inline constexpr int kMaxDeclaredFields = 128;
}  // namespace detail

struct DeclaredFieldsTag {};

template <class T>
class TypeBuilder {
public:
    explicit TypeBuilder(std::string name) {
        info_.name = std::move(name);
        info_.create = [] { return std::make_shared<T>(); };
    }

    explicit TypeBuilder(std::string name, DeclaredFieldsTag) : TypeBuilder(std::move(name)) {
        AddDeclared(std::make_integer_sequence<int, DeclaredFieldCount()>{});
    }

    // A scene field read into `member`; a field group's members are read under their own names.
    template <class F>
    TypeBuilder& Field(const std::string& name, F T::*member) {
        if constexpr (requires { typename F::FieldGroup; }) {
            F::VisitFields([&](const char* field, auto F::*inner, auto... aliases) {
                const auto access = GroupMember<F, decltype(inner)>{member, inner};
                AddField(field, access);
                (AddAlias(aliases, field, access), ...);
            });
        } else {
            AddField(name, [member](T& t) -> F& { return t.*member; });
        }
        return *this;
    }

    // Operations: void() / void(arg) members, or members returning a Sequence, which start it
    // owned by the component.
    template <class R>
    TypeBuilder& Op(const std::string& name, R (T::*fn)()) {
        info_.operations[name].call = [fn](Component& c, const OpArg&) {
            Invoke(c, [&] { return (static_cast<T&>(c).*fn)(); });
        };
        return *this;
    }
    template <class R, class A>
    TypeBuilder& Op(const std::string& name, R (T::*fn)(A)) {
        using Arg = std::decay_t<A>;
        info_.operations[name].call = [fn, name](Component& c, const OpArg& a) {
            decltype(auto) v = detail::ArgAs<Arg>(a, name);
            Invoke(c, [&] { return (static_cast<T&>(c).*fn)(v); });
        };
        return *this;
    }
    TypeBuilder& Op(const std::string& name, std::function<void(T&, const OpArg&)> fn) {
        info_.operations[name].call = [fn](Component& c, const OpArg& a) {
            fn(static_cast<T&>(c), a);
        };
        return *this;
    }

    TypeBuilder& Loaded(std::function<void(T&)> fn) {
        info_.loaded = [fn = std::move(fn)](Component& c) { fn(static_cast<T&>(c)); };
        return *this;
    }

    TypeInfo Build() { return std::move(info_); }

private:
    // One member of a field group embedded in the component.
    template <class G, class Inner>
    struct GroupMember {
        G T::*group;
        Inner inner;
        auto& operator()(T& t) const { return (t.*group).*inner; }
    };

    // A scene field `name` read into what `access` reaches.
    template <class Access>
    void AddField(const std::string& name, Access access) {
        using F = std::remove_reference_t<decltype(access(std::declval<T&>()))>;
        FieldInfo f = ReadOnlyField(name, name, access);
        f.remap = [access](Component& c, const RefRemap& m) {
            FieldCodec<F>::Remap(access(static_cast<T&>(c)), m);
        };
        f.nameRefs = [access, name](Component& c) {
            FieldCodec<F>::Name(access(static_cast<T&>(c)), name);
        };
        info_.fields.push_back(std::move(f));
    }
    // Another scene name for a field: read only, so the field is named and remapped once.
    template <class Access>
    void AddAlias(const char* alias, const std::string& name, Access access) {
        info_.fields.push_back(ReadOnlyField(alias, name, access));
    }
    // Reads scene field `sceneName` and names its references by `fieldName`.
    template <class Access>
    static FieldInfo ReadOnlyField(const std::string& sceneName, const std::string& fieldName,
                                   Access access) {
        using F = std::remove_reference_t<decltype(access(std::declval<T&>()))>;
        FieldInfo f;
        f.name = sceneName;
        f.read = [access, fieldName](Component& c, const nlohmann::json& j, SceneResolver& r) {
            F& value = access(static_cast<T&>(c));
            FieldCodec<F>::Read(value, j, r);
            FieldCodec<F>::Name(value, fieldName);
        };
        f.remap = [](Component&, const RefRemap&) {};
        f.nameRefs = [](Component&) {};
        return f;
    }
    static constexpr int DeclaredFieldCount() {
        return decltype(T::SudsyFieldCount(detail::FieldRank<detail::kMaxDeclaredFields>{}))::value;
    }
    template <int... I>
    void AddDeclared(std::integer_sequence<int, I...>) {
        (T::SudsyAddField(std::integral_constant<int, I>{}, *this), ...);
    }
    template <class F>
    static void Invoke(Component& c, F&& f) {
        using R = decltype(f());
        if constexpr (std::is_same_v<R, Sequence>) {
            detail::StartOwnedSequence(c, f());
        } else {
            f();
        }
    }
    TypeInfo info_;
};

// Every component class the scene files may name.
class TypeRegistry {
public:
    static TypeRegistry& Global();
    void Add(const TypeInfo& type);
    const TypeInfo* Find(const std::string& name) const;
    std::vector<std::string> Names() const;

private:
    std::map<std::string, const TypeInfo*> types_;
};

// Declares the type table inside a component class: `SUDSY_COMPONENT(Speed)`.
#define SUDSY_COMPONENT(ClassName)                                                        \
    template <class>                                                                      \
    friend class ::sudsy::TypeBuilder;                                                    \
    using SudsySelf = ClassName;                                                          \
    static std::integral_constant<int, 0> SudsyFieldCount(::sudsy::detail::FieldRank<0>); \
                                                                                          \
public:                                                                                   \
    static const ::sudsy::TypeInfo& Type();

// Declares a scene field whose scene name is its member name, and lists it in the type table
// (`Fields<T>("Name")` reads them all, in declaration order): `SUDSY_FIELD(int, noOfTask) = 3;`.
// The registration is a template so that the field types need only be complete where the type
// table is built. A field group (a struct with a FieldGroup tag and a VisitFields that calls its
// visitor with each member's scene name, pointer and any older names) is read under its members'
// names.
#define SUDSY_FIELD(FieldType, fieldName)                                                \
    static constexpr int sudsyFieldIndex_##fieldName = decltype(SudsyFieldCount(         \
        ::sudsy::detail::FieldRank<::sudsy::detail::kMaxDeclaredFields>{}))::value;      \
    static std::integral_constant<int, sudsyFieldIndex_##fieldName + 1> SudsyFieldCount( \
        ::sudsy::detail::FieldRank<sudsyFieldIndex_##fieldName + 1>);                    \
    template <class Builder>                                                             \
    static void SudsyAddField(std::integral_constant<int, sudsyFieldIndex_##fieldName>,  \
                              Builder& builder) {                                        \
        builder.Field(#fieldName, &SudsySelf::fieldName);                                \
    }                                                                                    \
    FieldType fieldName

// A member's name and pointer, for table entries whose name is the member's: `.Op(SUDSY_NAME(Go))`.
#define SUDSY_NAME(member) #member, &SudsySelf::member

// The type table of a class whose scene fields are all declared with SUDSY_FIELD.
template <class T>
TypeBuilder<T> Fields(std::string name) {
    return TypeBuilder<T>(std::move(name), DeclaredFieldsTag{});
}

}  // namespace sudsy
