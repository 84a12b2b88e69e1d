#pragma once
// Scope lists ("ScopeUnlocked" + gun index): each purchase appends "," and the scope position, with no
// trailing comma, so buying positions 2 then 3 gives ",2,3".
#include <optional>
#include <string>
#include <string_view>

namespace kestrel {

/// list with position appended.
std::string AppendScope(std::string_view list, int position);
/// Position 0 (no scope) is always owned; any other position is owned when its decimal digits occur
/// anywhere in the list. That is the stored profiles' rule and holds for the single-digit positions
/// the menu offers; with positions of two digits, ",12" would also pass 1 and 2.
bool IsScopeOwned(std::string_view list, int position);
/// The menu position of a stored "CurrentScope" id: 0, 1, 2, 3 map to 0, 3, 1, 2. Empty for other
/// ids, which leave the shown position as it is.
std::optional<int> ScopePositionFromId(int scopeId);

} // namespace kestrel
