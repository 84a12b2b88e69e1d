#pragma once
// The call stacks kept for traced allocations, and their grouping into sites. Internal to the heap
// counter: recording must not allocate, so the stacks live in a fixed table.
#include <cstdio>

namespace kestrel::diag::HeapTraces {

/// Keeps the caller's stack; silently full after 65536 stacks.
void Record();
/// Groups, names and prints the kept stacks.
void Print(std::FILE* out);

} // namespace kestrel::diag::HeapTraces
