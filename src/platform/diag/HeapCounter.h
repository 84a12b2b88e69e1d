#pragma once
// Counts the heap allocations a process makes while counting is on, whoever makes them: our code,
// libstdc++, Bullet, SQLite, SDL. Linking this library into an executable replaces malloc and its kin
// (and the global operator new) for the whole process, so only measuring executables (benchmarks and
// the allocation tests) link it; the game never does.
#include <cstdint>
#include <cstdio>

namespace kestrel::diag {

/// Counting is off until switched on; the switch is cheap enough to flip around every tick.
void SetHeapCounting(bool on);
/// Allocations counted so far.
uint64_t HeapAllocations();
/// While counting, also keep the call stack of each counted allocation (up to 65536 of them).
void SetHeapTracing(bool on);
/// The traced allocations grouped by the first few frames that are not the allocator's, heaviest
/// first. Local functions and coroutine bodies are named by addr2line when it is installed.
void PrintHeapSites(std::FILE* out);

} // namespace kestrel::diag
