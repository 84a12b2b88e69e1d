#pragma once
// How a console line splits into words: spaces separate, double quotes keep a phrase together
// ("Canvas/Pause Menu"), a backslash inside quotes keeps the next character as it is.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrel {

std::vector<std::string> SplitConsoleLine(std::string_view line);

/// The line after its first `words` words, as typed (a value keeps its spaces and quotes), without
/// the spaces before it.
std::string_view ConsoleLineAfter(std::string_view line, size_t words);

/// Whole numbers and numbers as people type them; nothing for anything else (trailing letters too).
std::optional<int32_t> ParseConsoleInt(std::string_view text);
std::optional<float> ParseConsoleFloat(std::string_view text);
/// true/false, on/off, 1/0.
std::optional<bool> ParseConsoleBool(std::string_view text);

} // namespace kestrel
