/*
 * Converts floats and 32-bit integers to and from text with to_chars and from_chars, which ignore
 * the C locale. Both parsers take the same path: trim, drop one plus sign, convert, then insist
 * that the conversion used up the whole text.
 */
#include "platform/store/InvariantText.h"

#include <charconv>
#include <system_error>

namespace kestrel {

namespace {
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// from_chars takes no '+', but people and other programs write one.
std::string_view DropPlus(std::string_view text) {
    // The second character is looked at so that "+-5" and "++5" keep their plus and are refused by
    // from_chars; otherwise "+-5" would read as -5.
    if (text.size() > 1 && text[0] == '+' && text[1] != '-' && text[1] != '+') text.remove_prefix(1);
    return text;
}
} // namespace

std::string_view TrimAscii(std::string_view text) {
    while (!text.empty() && IsSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsSpace(text.back())) text.remove_suffix(1);
    return text;
}

std::string FormatInvariantFloat(float value) {
    char buffer[32];
    // Without a precision to_chars gives the shortest round-trip form, independent of the C locale.
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

std::optional<float> ParseInvariantFloat(std::string_view text) {
    text = DropPlus(TrimAscii(text));
    if (text.empty()) return std::nullopt;
    float value = 0.0f;
    auto result = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
    // "12abc" stops at the 'a', short of the end, and "1e50" sets ec because it exceeds the float
    // range; both give an empty result.
    if (result.ec != std::errc() || result.ptr != text.data() + text.size()) return std::nullopt;
    return value;
}

std::optional<int32_t> ParseInvariantInt(std::string_view text) {
    text = DropPlus(TrimAscii(text));
    if (text.empty()) return std::nullopt;
    int32_t value = 0;
    auto result = std::from_chars(text.data(), text.data() + text.size(), value, 10);
    if (result.ec != std::errc() || result.ptr != text.data() + text.size()) return std::nullopt;
    return value;
}

} // namespace kestrel
