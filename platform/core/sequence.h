#pragma once
// Timed sequences: C++20 coroutines owned by the component that starts them. Inside one,
// `co_await Wait(seconds)` resumes in the first frame at which that much scaled time has passed
// (at most once per frame), `co_await NextFrame()` in the next frame, and `co_await other()`
// runs another sequence to its end.
#include <coroutine>
#include <exception>
#include <utility>

#include "platform/core/block_pool.h"

namespace sudsy {

class Sequence {
public:
    struct promise_type {
        std::coroutine_handle<> continuation;  // the sequence awaiting this one, if any
        std::exception_ptr error;

        // Frames come from kept storage: levels start sequences while they play.
        static void* operator new(size_t bytes) { return block_pool::Take(bytes); }
        static void operator delete(void* frame, size_t bytes) noexcept {
            block_pool::Give(frame, bytes);
        }

        Sequence get_return_object() {
            return Sequence(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept;
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Sequence() = default;
    explicit Sequence(Handle h) : handle_(h) {}
    Sequence(Sequence&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    Sequence& operator=(Sequence&& o) noexcept {
        if (this != &o) {
            Reset();
            handle_ = std::exchange(o.handle_, {});
        }
        return *this;
    }
    Sequence(const Sequence&) = delete;
    Sequence& operator=(const Sequence&) = delete;
    ~Sequence() { Reset(); }

    Handle Release() { return std::exchange(handle_, {}); }
    bool valid() const { return static_cast<bool>(handle_); }

    // Awaiting a sequence runs it as a nested step of the awaiting one.
    bool await_ready() const noexcept { return !handle_ || handle_.done(); }
    std::coroutine_handle<> await_suspend(std::coroutine_handle<> awaiting) noexcept;
    void await_resume();

private:
    void Reset() {
        if (handle_) handle_.destroy();
        handle_ = {};
    }
    Handle handle_;
};

// Awaitables; they only work inside a sequence the engine runs.
struct WaitSeconds {
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<>) const;
    void await_resume() const noexcept {}
};
struct WaitNextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<>) const;
    void await_resume() const noexcept {}
};
inline WaitSeconds Wait(float seconds) {
    return WaitSeconds{seconds};
}
inline WaitNextFrame NextFrame() {
    return {};
}

}  // namespace sudsy
