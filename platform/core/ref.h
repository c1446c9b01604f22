#pragma once
// Weak scene references that read as null once their target is destroyed. Dereferencing a null
// reference raises MissingReference, which the frame loop catches per handler.
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

namespace sudsy {

class MissingReference : public std::runtime_error {
public:
    explicit MissingReference(std::string field)
        : std::runtime_error("missing reference: " + field), field_(std::move(field)) {}
    const std::string& field() const { return field_; }

private:
    std::string field_;
};

// The one kept copy of a reference's field name, so that copying a reference (into a callback,
// with the struct that holds it) copies a pointer, not the name.
std::string_view InternFieldName(std::string_view name);

// Anything a Ref can point at: objects and components. `alive()` turns false when the engine
// destroys the target, even if someone still holds a shared pointer to it.
class RefTarget : public std::enable_shared_from_this<RefTarget> {
public:
    virtual ~RefTarget() = default;
    bool alive() const { return alive_; }

protected:
    RefTarget() = default;
    RefTarget(const RefTarget&) : std::enable_shared_from_this<RefTarget>() {}
    RefTarget& operator=(const RefTarget&) { return *this; }

private:
    friend class Engine;
    friend class Object;
    bool alive_ = true;
};

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) { Set(target); }
    Ref(const std::shared_ptr<T>& target) : ptr_(target) {}

    Ref& operator=(T* target) {
        Set(target);
        return *this;
    }
    Ref& operator=(std::nullptr_t) {
        ptr_.reset();
        return *this;
    }

    // The target, or nullptr once it is gone.
    T* get() const {
        T* p = ptr_.lock().get();
        return (p != nullptr && static_cast<const RefTarget*>(p)->alive()) ? p : nullptr;
    }
    explicit operator bool() const { return get() != nullptr; }
    T* operator->() const { return &Require(); }
    T& operator*() const { return Require(); }
    T& Require() const {
        T* p = get();
        if (p == nullptr)
            throw MissingReference(field_.empty() ? "(unnamed)" : std::string(field_));
        return *p;
    }
    bool operator==(const Ref& o) const { return get() == o.get(); }
    bool operator==(const T* o) const { return get() == o; }

    // The scene field this reference fills; named in the missing-reference log line.
    void SetFieldName(std::string_view name) { field_ = InternFieldName(name); }
    // A name written in the code is kept where it is: a level naming its references as it
    // starts copies nothing.
    template <size_t N>
    void SetFieldName(const char (&literal)[N]) {
        field_ = std::string_view(literal, N - 1);
    }
    std::string_view fieldName() const { return field_; }

private:
    void Set(T* target) {
        if (target == nullptr) {
            ptr_.reset();
            return;
        }
        ptr_ = std::static_pointer_cast<T>(std::const_pointer_cast<RefTarget>(
            static_cast<const RefTarget*>(target)->shared_from_this()));
    }

    std::weak_ptr<T> ptr_;
    std::string_view field_;
};

}  // namespace sudsy
