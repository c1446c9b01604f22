#include "platform/core/block_pool.h"

#include <array>
#include <bit>

namespace sudsy::block_pool {

namespace {

struct FreeBlock {
    FreeBlock* next;
};

constexpr size_t kSmallClasses = kLargest / kGrain;
constexpr size_t kLargeClasses = std::bit_width(kLargestKept / kLargest) - 1;
constexpr size_t kClasses = kSmallClasses + kLargeClasses;

size_t ClassOf(size_t bytes) {
    if (bytes <= kLargest) return (bytes + kGrain - 1) / kGrain - 1;
    return kSmallClasses + std::bit_width((bytes - 1) / kLargest) - 1;
}

size_t BytesOf(size_t klass) {
    if (klass < kSmallClasses) return (klass + 1) * kGrain;
    return kLargest << (klass - kSmallClasses + 1);
}

// Trivially destroyed, so a block given back during the program's own teardown still has a
// list to go on; the lists stay reachable to the end.
struct Lists {
    std::array<FreeBlock*, kClasses> heads{};
};

thread_local Lists t_lists;

}  // namespace

void* Take(size_t bytes) {
    if (bytes == 0) bytes = 1;
    if (!kKeepsBlocks || bytes > kLargestKept) return ::operator new(bytes);
    const size_t c = ClassOf(bytes);
    if (FreeBlock* b = t_lists.heads[c]) {
        t_lists.heads[c] = b->next;
        return b;
    }
    return ::operator new(BytesOf(c));
}

void Give(void* block, size_t bytes) noexcept {
    if (block == nullptr) return;
    if (bytes == 0) bytes = 1;
    if (!kKeepsBlocks || bytes > kLargestKept) {
        ::operator delete(block);
        return;
    }
    auto* b = static_cast<FreeBlock*>(block);
    const size_t c = ClassOf(bytes);
    b->next = t_lists.heads[c];
    t_lists.heads[c] = b;
}

void KeepSpare() {
    if (!kKeepsBlocks) return;
    for (size_t bytes = kGrain; bytes <= kLargest; bytes += kGrain) {
        // Tweens and sequence frames fall in the classes up to 512 bytes; a level may start a
        // few dozen at once.
        const size_t spare = bytes <= 512 ? 48 : bytes <= 1024 ? 16 : bytes <= 2048 ? 4 : 2;
        size_t have = 0;
        for (FreeBlock* b = t_lists.heads[ClassOf(bytes)]; b != nullptr && have < spare;
             b = b->next)
            ++have;
        for (; have < spare; ++have) Give(::operator new(bytes), bytes);
    }
}

}  // namespace sudsy::block_pool
