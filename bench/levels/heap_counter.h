#pragma once
// Counts the program's C++ heap allocations and the bytes they hold, by replacing the global
// operator new and delete. Only the benchmark that links this file pays for it.
#include <cstddef>
#include <cstdint>

namespace sudsy::bench {

struct HeapCount {
    uint64_t allocations = 0;  // operator new calls so far
    size_t liveBytes = 0;      // held now
    size_t peakBytes = 0;      // most held since the last ResetHeapPeak
};

HeapCount ReadHeapCount();
void ResetHeapPeak();

}  // namespace sudsy::bench
