#pragma once
// Scratch kept from call to call, so a hot path allocates nothing once its lists have grown. A
// call made while the scratch is lent (a handler re-entering the same path) borrows a value of its
// own. A copy of the owner (a component's, by Instantiate) starts with an empty one.
#include <cstddef>

namespace sudsy {

template <class T>
class Reusable {
public:
    Reusable() = default;
    Reusable(const Reusable&) {}
    Reusable& operator=(const Reusable&) = delete;

    class Loan {
    public:
        explicit Loan(Reusable& owner) : owner_(owner.lent_ ? nullptr : &owner) {
            if (owner_ != nullptr) owner_->lent_ = true;
        }
        ~Loan() {
            if (owner_ != nullptr) owner_->lent_ = false;
        }
        Loan(const Loan&) = delete;
        Loan& operator=(const Loan&) = delete;
        T& operator*() { return owner_ != nullptr ? owner_->value_ : own_; }
        T* operator->() { return &**this; }

    private:
        Reusable* owner_;
        T own_{};
    };

    Loan Lend() { return Loan(*this); }
    // Gives a list room ahead of its first use, at load, so that use grows nothing.
    void Reserve(size_t count) { value_.reserve(count); }

private:
    T value_{};
    bool lent_ = false;
};

}  // namespace sudsy
