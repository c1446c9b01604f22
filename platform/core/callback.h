/*
 * Stores a callable of erased type as a buffer, room_, plus a pointer to a table of functions that
 * know the type. The constructor picks the table and builds the callable in the buffer or in a
 * pool block the buffer points to. Calls, copies, moves and destruction then go through that
 * table. A null ops_ means empty, and room_ holds nothing meaningful then.
 */
#pragma once
// A `void()` callable that keeps small captures (a few pointers, a Ref or two) in place and takes
// larger ones from the block pool, so completion callbacks made while playing allocate nothing
// once the pool has held their size. Copies copy the callable, as std::function's do.
#include <cstddef>
#include <functional>
#include <new>
#include <type_traits>
#include <utility>

#include "platform/core/block_pool.h"

namespace sudsy {

class Callback {
public:
    Callback() = default;
    Callback(std::nullptr_t) {}

    // Callback itself is excluded, or copying a non-const Callback would pick this template and
    // wrap one callback in another.
    template <
        class F, class Fn = std::decay_t<F>,
        class = std::enable_if_t<!std::is_same_v<Fn, Callback> && std::is_invocable_r_v<void, Fn&>>>
    Callback(F&& f) {
        // An empty std::function (or null pointer) stays empty, as it would in a std::function.
        if constexpr (std::is_constructible_v<bool, const Fn&>) {
            if (!static_cast<bool>(f)) return;
        }
        ops_ = &OpsFor<Fn>::kOps;
        Fn* at = kInPlace<Fn> ? reinterpret_cast<Fn*>(room_)
                              : static_cast<Fn*>(block_pool::Take(sizeof(Fn)));
        // For a pooled callable the buffer holds just the block's address.
        if constexpr (!kInPlace<Fn>) *reinterpret_cast<Fn**>(room_) = at;
        try {
            ::new (at) Fn(std::forward<F>(f));
        } catch (...) {
            // The destructor does not run when a constructor throws, so the block must go back
            // here.
            if constexpr (!kInPlace<Fn>) block_pool::Give(at, sizeof(Fn));
            ops_ = nullptr;
            throw;
        }
    }

    Callback(const Callback& other) { other.CopyInto(*this); }
    Callback(Callback&& other) noexcept { other.MoveInto(*this); }
    Callback& operator=(const Callback& other) {
        if (this != &other) {
            // Copying first means a throwing copy leaves this callback with its old callable.
            Callback copy(other);
            *this = std::move(copy);
        }
        return *this;
    }
    Callback& operator=(Callback&& other) noexcept {
        // Without this check a self-move would destroy the callable before moving it.
        if (this != &other) {
            Reset();
            other.MoveInto(*this);
        }
        return *this;
    }
    Callback& operator=(std::nullptr_t) {
        Reset();
        return *this;
    }
    ~Callback() { Reset(); }

    explicit operator bool() const { return ops_ != nullptr; }
    void operator()() const {
        // Calling an empty callback throws, as std::function does.
        if (ops_ == nullptr) throw std::bad_function_call();
        ops_->call(const_cast<unsigned char*>(room_));
    }

private:
    static constexpr size_t kRoom = 6 * sizeof(void*);

    // Move is noexcept, so a callable whose own move may throw goes to the pool, where moving only
    // hands over the pointer. With 8-byte pointers the limit is 48 bytes.
    template <class Fn>
    static constexpr bool kInPlace =
        sizeof(Fn) <= kRoom &&
        alignof(Fn) <= alignof(std::max_align_t) && std::is_nothrow_move_constructible_v<Fn>;

    struct Ops {
        void (*call)(unsigned char* room);
        void (*copy)(const unsigned char* from, unsigned char* to);
        void (*move)(unsigned char* from, unsigned char* to) noexcept;  // leaves `from` spent
        void (*destroy)(unsigned char* room) noexcept;
    };

    template <class Fn>
    struct OpsFor {
        static Fn* At(unsigned char* room) {
            if constexpr (kInPlace<Fn>)
                return std::launder(reinterpret_cast<Fn*>(room));
            else
                return *reinterpret_cast<Fn**>(room);
        }
        static void Call(unsigned char* room) { (*At(room))(); }
        static void Copy(const unsigned char* from, unsigned char* to) {
            const Fn& source = *At(const_cast<unsigned char*>(from));
            if constexpr (kInPlace<Fn>) {
                ::new (to) Fn(source);
            } else {
                Fn* at = static_cast<Fn*>(block_pool::Take(sizeof(Fn)));
                try {
                    ::new (at) Fn(source);
                } catch (...) {
                    // The target's ops_ is not set yet, so nobody else would return this block.
                    block_pool::Give(at, sizeof(Fn));
                    throw;
                }
                *reinterpret_cast<Fn**>(to) = at;
            }
        }
        static void Move(unsigned char* from, unsigned char* to) noexcept {
            if constexpr (kInPlace<Fn>) {
                Fn* source = At(from);
                ::new (to) Fn(std::move(*source));
                // MoveInto clears the source's ops_ without calling destroy, so the moved-from
                // callable has to end here.
                source->~Fn();
            } else {
                *reinterpret_cast<Fn**>(to) = At(from);
            }
        }
        static void Destroy(unsigned char* room) noexcept {
            Fn* at = At(room);
            at->~Fn();
            if constexpr (!kInPlace<Fn>) block_pool::Give(at, sizeof(Fn));
        }
        // One table per callable type, shared by every Callback holding that type.
        static constexpr Ops kOps{&Call, &Copy, &Move, &Destroy};
    };

    void Reset() noexcept {
        if (ops_ != nullptr) ops_->destroy(room_);
        ops_ = nullptr;
    }
    // The target must be empty, as its buffer is overwritten without being destroyed. Its ops_ is
    // set last, so a throwing copy leaves it empty.
    void CopyInto(Callback& to) const {
        if (ops_ == nullptr) return;
        ops_->copy(room_, to.room_);
        to.ops_ = ops_;
    }
    // Needs an empty target too, hence the Reset before it in move assignment.
    void MoveInto(Callback& to) noexcept {
        if (ops_ == nullptr) return;
        ops_->move(room_, to.room_);
        to.ops_ = ops_;
        ops_ = nullptr;
    }

    const Ops* ops_ = nullptr;
    alignas(std::max_align_t) unsigned char room_[kRoom];
};

}  // namespace sudsy
