#pragma once
// Where a frame's allocations come from: while recording, the call stack of each allocation is
// kept in fixed storage (the search must not allocate itself), and the commonest stacks can be
// printed with their source lines. Set SUDSY_ALLOC_SITES=N to have levels_bench print the top N.
#include <cstdio>

namespace sudsy::bench {

// Stacks taken while recording wait until the frame is kept or dropped (a load frame's
// allocations are expected).
void RecordAllocationSites(bool on);
void KeepRecordedSites();
void DropRecordedSites();
void PrintAllocationSites(std::FILE* out, int top);

// Called by the counting operator new.
void NoteAllocationSite();

}  // namespace sudsy::bench
