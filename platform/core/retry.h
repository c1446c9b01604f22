#pragma once
// System calls cut short by a signal are simply made again.
#include <cerrno>

namespace sudsy {

template <typename F>
auto RetryOnSignal(F call) {
    decltype(call()) r;
    do {
        r = call();
    } while (r < 0 && errno == EINTR);
    return r;
}

}  // namespace sudsy
