/*
 * Collects call stacks of allocations in a fixed pending array while the switch is on, then either
 * folds that batch into a fixed hash table that counts equal stacks or throws it away. A stack
 * passes from NoteAllocationSite through KeepRecordedSites to PrintAllocationSites, which sorts
 * the table and names the frames. Each frame's batch has to be kept or dropped before the next one
 * is recorded, or the two share one verdict.
 */
#include "alloc_sites.h"

#include <dlfcn.h>
#include <execinfo.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace sudsy::bench {
namespace {

constexpr int kDepth = 16;
constexpr int kSkip = 1;  // the recorder itself

// Only the first depth entries mean anything. In the table a count of 0 marks a free slot.
struct Stack {
    void* frames[kDepth];
    int depth = 0;
    uint64_t count = 0;
};

constexpr size_t kPending = 4096;
constexpr size_t kTable = 1 << 14;
Stack g_pending[kPending];
size_t g_pendingCount = 0;
uint64_t g_pendingLost = 0;
Stack g_table[kTable];
uint64_t g_lost = 0;
std::atomic<bool> g_on{false};
thread_local bool t_inside = false;

uint64_t Hash(const Stack& s) {
    uint64_t h = 1469598103934665603ull;
    for (int i = 0; i < s.depth; ++i)
        h = (h ^ reinterpret_cast<uintptr_t>(s.frames[i])) * 1099511628211ull;
    return h;
}

bool Same(const Stack& a, const Stack& b) {
    return a.depth == b.depth && std::memcmp(a.frames, b.frames, sizeof(void*) * a.depth) == 0;
}

// "function at file:line" for each frame, through addr2line (allocating is fine by now).
std::string Where(void* address) {
    Dl_info info{};
    if (dladdr(address, &info) == 0 || info.dli_fname == nullptr) return "?";
    // A return address lies just past its call, so one byte is taken off to land inside the call:
    // address 0x1005 with base 0x1000 looks up 0x4.
    const auto offset =
        reinterpret_cast<uintptr_t>(address) - 1 - reinterpret_cast<uintptr_t>(info.dli_fbase);
    char command[1024];
    std::snprintf(command, sizeof command, "addr2line -Cfpi -e '%s' 0x%lx 2>/dev/null",
                  info.dli_fname, static_cast<unsigned long>(offset));
    std::string text;
    if (std::FILE* p = popen(command, "r")) {
        char line[512];
        while (std::fgets(line, sizeof line, p) != nullptr) text += line;
        pclose(p);
    }
    while (!text.empty() && text.back() == '\n') text.pop_back();
    return text.empty() ? "?" : text;
}

}  // namespace

void RecordAllocationSites(bool on) {
    if (on) {
        void* warm[2];
        backtrace(warm, 2);  // loads the unwinder before the first counted allocation
    }
    g_on.store(on);
}

void NoteAllocationSite() {
    if (!g_on.load(std::memory_order_relaxed) || t_inside) return;
    // An allocation made on this thread from here on returns early instead of recursing.
    t_inside = true;
    if (g_pendingCount < kPending) {
        // One frame more than is kept, 17 for 16, because the recorder's own is cut off below.
        void* frames[kDepth + kSkip];
        const int n = backtrace(frames, kDepth + kSkip);
        Stack& s = g_pending[g_pendingCount++];
        s.depth = std::max(0, n - kSkip);
        std::memcpy(s.frames, frames + kSkip, sizeof(void*) * s.depth);
        s.count = 1;
    } else {
        ++g_pendingLost;
    }
    t_inside = false;
}

void KeepRecordedSites() {
    for (size_t i = 0; i < g_pendingCount; ++i) {
        const Stack& s = g_pending[i];
        size_t slot = Hash(s) % kTable;
        size_t probes = 0;
        // Linear probing ends at a free slot, at an equal stack, or after a whole lap of 16,384
        // slots, when the stack counts as lost.
        while (g_table[slot].count != 0 && !Same(g_table[slot], s) && probes < kTable) {
            slot = (slot + 1) % kTable;
            ++probes;
        }
        if (probes == kTable) {
            ++g_lost;
            continue;
        }
        // The copy brings its own count of 1, so it is cleared for the increment to give 1, not 2.
        if (g_table[slot].count == 0) g_table[slot] = s, g_table[slot].count = 0;
        ++g_table[slot].count;
    }
    g_lost += g_pendingLost;
    DropRecordedSites();
}

// The batch's overflow count goes too, so g_lost covers kept batches only.
void DropRecordedSites() {
    g_pendingCount = 0;
    g_pendingLost = 0;
}

void PrintAllocationSites(std::FILE* out, int top) {
    // Recording stops first, since the vector and strings below allocate.
    g_on.store(false);
    std::vector<const Stack*> stacks;
    uint64_t total = 0;
    for (const Stack& s : g_table)
        if (s.count > 0) {
            stacks.push_back(&s);
            total += s.count;
        }
    std::sort(stacks.begin(), stacks.end(),
              [](const Stack* a, const Stack* b) { return a->count > b->count; });
    std::fprintf(out, "allocations in frames after a load: %llu (%llu not recorded)\n",
                 static_cast<unsigned long long>(total), static_cast<unsigned long long>(g_lost));
    for (int i = 0; i < top && i < static_cast<int>(stacks.size()); ++i) {
        std::fprintf(out, "\n%llu allocations:\n",
                     static_cast<unsigned long long>(stacks[i]->count));
        for (int k = 0; k < stacks[i]->depth; ++k)
            std::fprintf(out, "    %s\n", Where(stacks[i]->frames[k]).c_str());
    }
}

}  // namespace sudsy::bench
