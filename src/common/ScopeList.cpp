/*
 * Extends and searches scope lists as plain text, and turns stored scope ids into menu positions
 * through a small table.
 */
#include "common/ScopeList.h"

#include <fmt/format.h>

namespace kestrel {

std::string AppendScope(std::string_view list, int position) { return fmt::format("{},{}", list, position); }

bool IsScopeOwned(std::string_view list, int position) {
    return position == 0 || list.find(std::to_string(position)) != std::string_view::npos;
}

std::optional<int> ScopePositionFromId(int scopeId) {
    constexpr int kPositionOfId[] = {0, 3, 1, 2};
    // Checked before indexing, as the table has entries for ids 0 to 3 only.
    if (scopeId < 0 || scopeId > 3) return std::nullopt;
    return kPositionOfId[scopeId];
}

} // namespace kestrel
