/*
 * Replaces the global new and delete so that blocks pass through Take and Give, which share three
 * atomics: a running allocation count, the bytes now live and their peak. Bytes are measured by
 * malloc_usable_size on both sides, so a delete that is told no size still subtracts what new
 * added.
 */
#include "heap_counter.h"

#include "alloc_sites.h"

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace sudsy::bench {
namespace {

// Constant-initialized, so they are ready for allocations made by static constructors elsewhere.
std::atomic<uint64_t> gAllocations{0};
std::atomic<size_t> gLive{0};
std::atomic<size_t> gPeak{0};

void* Take(size_t size, size_t align) {
    // The plain forms pass align 0 and land in malloc, with 0 bytes raised to 1. Aligned sizes
    // round up to a multiple, so 100 at 64 becomes 128.
    void* p = align <= alignof(std::max_align_t)
                  ? std::malloc(size == 0 ? 1 : size)
                  : std::aligned_alloc(align, (size + align - 1) / align * align);
    if (p == nullptr) return nullptr;
    NoteAllocationSite();
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    const size_t live =
        gLive.fetch_add(malloc_usable_size(p), std::memory_order_relaxed) + malloc_usable_size(p);
    size_t peak = gPeak.load(std::memory_order_relaxed);
    // A failed exchange reloads peak, so the loop ends once this value is stored or another
    // thread's is at least as high.
    while (live > peak && !gPeak.compare_exchange_weak(peak, live, std::memory_order_relaxed)) {
    }
    return p;
}

void Give(void* p) {
    if (p == nullptr) return;
    // This has to come before free, after which the block's size can't be read.
    gLive.fetch_sub(malloc_usable_size(p), std::memory_order_relaxed);
    std::free(p);
}

void* TakeOrThrow(size_t size, size_t align) {
    if (void* p = Take(size, align)) return p;
    throw std::bad_alloc();
}

}  // namespace

HeapCount ReadHeapCount() {
    return {gAllocations.load(), gLive.load(), gPeak.load()};
}

void ResetHeapPeak() {
    // Blocks still held belong to the next peak too, so it restarts from the live bytes, not 0.
    gPeak.store(gLive.load());
}

}  // namespace sudsy::bench

using sudsy::bench::Give;
using sudsy::bench::Take;
using sudsy::bench::TakeOrThrow;

void* operator new(size_t size) {
    return TakeOrThrow(size, 0);
}
void* operator new[](size_t size) {
    return TakeOrThrow(size, 0);
}
void* operator new(size_t size, std::align_val_t a) {
    return TakeOrThrow(size, static_cast<size_t>(a));
}
void* operator new[](size_t size, std::align_val_t a) {
    return TakeOrThrow(size, static_cast<size_t>(a));
}
// This form reports failure by returning null, so it skips the throwing wrapper.
void* operator new(size_t size, const std::nothrow_t&) noexcept {
    return Take(size, 0);
}
void* operator new[](size_t size, const std::nothrow_t&) noexcept {
    return Take(size, 0);
}
void operator delete(void* p) noexcept {
    Give(p);
}
void operator delete[](void* p) noexcept {
    Give(p);
}
void operator delete(void* p, size_t) noexcept {
    Give(p);
}
void operator delete[](void* p, size_t) noexcept {
    Give(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
    Give(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
    Give(p);
}
void operator delete(void* p, size_t, std::align_val_t) noexcept {
    Give(p);
}
void operator delete[](void* p, size_t, std::align_val_t) noexcept {
    Give(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    Give(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    Give(p);
}
