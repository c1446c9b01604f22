/*
 * Awaiting a sequence runs it in place of the awaiter. Its end resumes that awaiter, where a
 * stored error is thrown again, or returns to the resumer if there is none.
 */
#include "platform/core/sequence.h"

namespace sudsy {

std::coroutine_handle<> Sequence::promise_type::FinalAwaiter::await_suspend(
    std::coroutine_handle<promise_type> h) noexcept {
    if (auto c = h.promise().continuation) return c;
    return std::noop_coroutine();
}

std::coroutine_handle<> Sequence::await_suspend(std::coroutine_handle<> awaiting) noexcept {
    handle_.promise().continuation = awaiting;
    return handle_;
}

void Sequence::await_resume() {
    if (handle_ && handle_.promise().error) std::rethrow_exception(handle_.promise().error);
}

}  // namespace sudsy
