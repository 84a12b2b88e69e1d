/*
 * Reports a broken invariant as an error, then ends the process.
 */
#include "platform/core/Assert.h"

#include <cstdlib>

#include "platform/core/Log.h"

namespace kestrel::detail {

void AssertFailed(const char* condition, const char* message, const char* file, int line) {
    // Logged first, since abort runs no destructors or exit handlers.
    log::Error("invariant broken at {}:{}: {} ({})", file, line, message, condition);
    std::abort();
}

} // namespace kestrel::detail
