#pragma once
// Heap allocations made by the whole process so far. This binary replaces the global operator new
// (in AllocationCount.cpp, a unit of its own so the compiler never pairs the replacement with a
// caller's inlined delete) to count them.
long AllocationCount();
