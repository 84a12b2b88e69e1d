#pragma once
// Unlock lists ("GunsUnlocked", "ClassUnlocked", "AllyUnlocked"): entries ",<index>," appended in order
// of purchase, so a fresh gun list reads ",0,,12,". The commas on both sides keep 5 from matching 15.
#include <string>
#include <string_view>

namespace kestrel {

/// list with the entry for index appended. Entries are never removed; a repeat is harmless.
std::string AppendUnlock(std::string_view list, int index);
/// True when list holds the entry "," + index + ",".
bool IsUnlocked(std::string_view list, int index);

} // namespace kestrel
