#pragma once
// Kept storage for small objects made and dropped while playing (sequence frames, tweens): freed
// blocks go back on a free list by size and are handed out again, so once a level has made its
// first few, making more allocates nothing. Blocks are never returned to the system. One pool per
// thread; requests past kLargestKept go to the heap as usual.
#include <cstddef>
#include <new>
#include <vector>

namespace sudsy::block_pool {

inline constexpr size_t kGrain = 64;         // small sizes round up to this
inline constexpr size_t kLargest = 64 * 64;  // the largest small size
// Larger blocks (a copied particle system's room, say) round up to a power of two, so that the
// next copy of the same thing finds the block its forerunner left; past this, the ordinary heap.
inline constexpr size_t kLargestKept = size_t{4} << 20;

// Under the address sanitizer every block goes to the heap, so that a sequence or tween used
// after it was freed is still caught rather than hidden in a reused block.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kKeepsBlocks = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kKeepsBlocks = false;
#else
inline constexpr bool kKeepsBlocks = true;
#endif
#else
inline constexpr bool kKeepsBlocks = true;
#endif

void* Take(size_t bytes);
void Give(void* block, size_t bytes) noexcept;

// Tops this thread's lists up to a few spare blocks of every size (many of the small sizes, a
// couple of the largest), so that the tweens, sequence frames and callbacks a level makes while
// it plays find them: the engine calls it once a scene has loaded, as loading takes blocks too.
// About 530 KB at most is added, and only where the level before left less.
void KeepSpare();

// A standard allocator over the pool, for std::allocate_shared and containers.
template <class T>
struct Allocator {
    using value_type = T;
    Allocator() = default;
    template <class U>
    Allocator(const Allocator<U>&) noexcept {}
    T* allocate(size_t n) { return static_cast<T*>(Take(n * sizeof(T))); }
    void deallocate(T* p, size_t n) noexcept { Give(p, n * sizeof(T)); }
    template <class U>
    bool operator==(const Allocator<U>&) const noexcept {
        return true;
    }
};

// A list whose room comes from the pool: one an object copied while playing owns is handed to
// the next copy once the first is gone.
template <class T>
using KeptVector = std::vector<T, Allocator<T>>;

}  // namespace sudsy::block_pool
