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
    // scene's budget (scene_budget.h). Empty for most types.
    std::function<void(const Component&)> loaded;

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
template <class A>
A ArgAs(const OpArg& arg, const std::string& op) {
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

template <class T>
class TypeBuilder {
public:
    explicit TypeBuilder(std::string name) {
        info_.name = std::move(name);
        info_.create = [] { return std::make_shared<T>(); };
    }

    template <class F>
    TypeBuilder& Field(const std::string& name, F T::*member) {
        FieldInfo f;
        f.name = name;
        f.read = [member, name](Component& c, const nlohmann::json& j, SceneResolver& r) {
            FieldCodec<F>::Read(static_cast<T&>(c).*member, j, r);
            FieldCodec<F>::Name(static_cast<T&>(c).*member, name);
        };
        f.remap = [member](Component& c, const RefRemap& m) {
            FieldCodec<F>::Remap(static_cast<T&>(c).*member, m);
        };
        f.nameRefs = [member, name](Component& c) {
            FieldCodec<F>::Name(static_cast<T&>(c).*member, name);
        };
        info_.fields.push_back(std::move(f));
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
            Arg v = detail::ArgAs<Arg>(a, name);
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

    TypeBuilder& Loaded(std::function<void(const T&)> fn) {
        info_.loaded = [fn = std::move(fn)](const Component& c) { fn(static_cast<const T&>(c)); };
        return *this;
    }

    TypeInfo Build() { return std::move(info_); }

private:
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
#define SUDSY_COMPONENT(ClassName) \
public:                            \
    static const ::sudsy::TypeInfo& Type();

}  // namespace sudsy
