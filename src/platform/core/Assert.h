#pragma once
// Debug checks for invariants the engine relies on (a live handle, a pool's free list, a phase list
// that must not grow while it is walked). They are on in dev and sanitizer builds and compiled out of
// release builds. Anything that comes from a file, a peer or a player is never asserted: it is checked
// and reported with a warning instead.

namespace kestrel::detail {
/// Logs the failed condition with its place and aborts, so a debugger or the sanitizer stops on it.
[[noreturn]] void AssertFailed(const char* condition, const char* message, const char* file, int line);
} // namespace kestrel::detail

#if KESTREL_ENABLE_ASSERTS
#define KESTREL_ASSERT(condition, message)                                                          \
    ((condition) ? static_cast<void>(0)                                                             \
                 : ::kestrel::detail::AssertFailed(#condition, message, __FILE__, __LINE__))
#else
// The condition still has to compile, but is never evaluated.
#define KESTREL_ASSERT(condition, message) static_cast<void>(sizeof((condition) ? 1 : 0))
#endif
