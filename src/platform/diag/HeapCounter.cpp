/*
 * Replaces the C allocation functions and the global operator new and delete, counting calls
 * before passing them to glibc. Both operator new and malloc end in the functions defined here, so
 * a C++ allocation is counted once, in malloc or memalign. Counting and tracing are separate
 * process-wide switches, and a stack is recorded only while both are on. Frees are not counted, so
 * the total only grows.
 */
#include "platform/diag/HeapCounter.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <execinfo.h>
#include <new>

#include "platform/diag/HeapTraces.h"

// glibc's own allocator, under the names it exports for exactly this kind of wrapper.
extern "C" {
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
void* __libc_memalign(std::size_t, std::size_t);
void __libc_free(void*);
}

namespace kestrel::diag {
namespace {

std::atomic<bool> gCounting{false};
std::atomic<uint64_t> gAllocations{0};
std::atomic<bool> gTracing{false};
// One flag per thread: allocations made while recording a stack are neither counted nor traced
// again, which would recurse, while other threads go on counting.
thread_local bool gInTrace = false;

// Relaxed order is enough, as the counter and switches guard no other data.
void Count() {
    if (!gCounting.load(std::memory_order_relaxed) || gInTrace) return;
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    if (gTracing.load(std::memory_order_relaxed)) {
        gInTrace = true; // backtrace may allocate on its first call
        HeapTraces::Record();
        gInTrace = false;
    }
}

} // namespace

void SetHeapCounting(bool on) { gCounting.store(on, std::memory_order_relaxed); }
uint64_t HeapAllocations() { return gAllocations.load(std::memory_order_relaxed); }
void SetHeapTracing(bool on) { gTracing.store(on, std::memory_order_relaxed); }

void PrintHeapSites(std::FILE* out) {
    // Printing builds strings and maps; with tracing left on, their stacks would join the table
    // being printed. The previous setting is put back afterwards.
    const bool tracing = gTracing.exchange(false);
    HeapTraces::Print(out);
    gTracing.store(tracing);
}

} // namespace kestrel::diag

using kestrel::diag::Count;

extern "C" {
void* malloc(std::size_t n) {
    Count();
    return __libc_malloc(n);
}
void* calloc(std::size_t n, std::size_t size) {
    Count();
    return __libc_calloc(n, size);
}
// Counts one per call, even if the block is resized in place.
void* realloc(void* p, std::size_t n) {
    Count();
    return __libc_realloc(p, n);
}
void free(void* p) { __libc_free(p); }
void* memalign(std::size_t align, std::size_t n) {
    Count();
    return __libc_memalign(align, n);
}
void* aligned_alloc(std::size_t align, std::size_t n) {
    Count();
    return __libc_memalign(align, n);
}
int posix_memalign(void** out, std::size_t align, std::size_t n) {
    Count();
    void* p = __libc_memalign(align, n);
    // Reports failure by return value and leaves the caller's pointer untouched.
    if (!p) return ENOMEM;
    *out = p;
    return 0;
}
}

namespace {
// A request for 0 bytes becomes 1, so a null result can only mean failure.
void* Allocate(std::size_t n) {
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void* AllocateAligned(std::size_t n, std::align_val_t a) {
    if (void* p = memalign(static_cast<std::size_t>(a), n ? n : 1)) return p;
    throw std::bad_alloc();
}
} // namespace

void* operator new(std::size_t n) { return Allocate(n); }
void* operator new[](std::size_t n) { return Allocate(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept { return std::malloc(n ? n : 1); }
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept { return std::malloc(n ? n : 1); }
void* operator new(std::size_t n, std::align_val_t a) { return AllocateAligned(n, a); }
void* operator new[](std::size_t n, std::align_val_t a) { return AllocateAligned(n, a); }
// Every form of delete can use the same free, because glibc's free also takes the blocks that
// memalign returned.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
