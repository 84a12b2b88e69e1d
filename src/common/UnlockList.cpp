/*
 * Writes and searches entries as plain text; both functions must format an entry identically or
 * lookups miss.
 */
#include "common/UnlockList.h"

#include <fmt/format.h>

namespace kestrel {

std::string AppendUnlock(std::string_view list, int index) { return fmt::format("{},{},", list, index); }

bool IsUnlocked(std::string_view list, int index) {
    return list.find(fmt::format(",{},", index)) != std::string_view::npos;
}

} // namespace kestrel
