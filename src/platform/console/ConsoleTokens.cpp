/*
 * Cuts a console line into words and reads words as numbers or switches. SplitConsoleLine gives
 * the words with quotes and escapes resolved, while ConsoleLineAfter skips words by the same rules
 * but returns the untouched rest as a view into the caller's line. Both must agree on where a word
 * ends, so a change to quoting belongs in both.
 */
#include "platform/console/ConsoleTokens.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>

namespace kestrel {

std::vector<std::string> SplitConsoleLine(std::string_view line) {
    std::vector<std::string> words;
    std::string word;
    bool inWord = false, quoted = false;
    for (size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (quoted) {
            if (c == '\\' && i + 1 < line.size()) word += line[++i];
            else if (c == '"') quoted = false;
            else word += c;
        } else if (c == '"') {
            // Marking the word as begun here makes "" an empty word instead of nothing.
            quoted = inWord = true;
        } else if (c == ' ' || c == '\t') {
            if (inWord) words.push_back(std::move(word));
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (inWord) words.push_back(std::move(word));
    return words;
}

std::string_view ConsoleLineAfter(std::string_view line, size_t words) {
    size_t i = 0;
    auto skipSpaces = [&] {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    };
    for (size_t w = 0; w < words; ++w) {
        skipSpaces();
        bool quoted = false;
        for (; i < line.size(); ++i) {
            const char c = line[i];
            if (quoted && c == '\\') ++i;
            else if (c == '"') quoted = !quoted;
            else if (!quoted && (c == ' ' || c == '\t')) break;
        }
    }
    skipSpaces();
    // A backslash as the last character inside open quotes moves i one past the end, where substr
    // would throw; min brings it back.
    return line.substr(std::min(i, line.size()));
}

std::optional<int32_t> ParseConsoleInt(std::string_view text) {
    // from_chars takes a minus but no plus, so the plus is removed first.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    int32_t v = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return v;
}

std::optional<float> ParseConsoleFloat(std::string_view text) {
    if (text.empty()) return std::nullopt;
    // strtof wants a terminated string; console words are short.
    const std::string copy(text);
    char* end = nullptr;
    const float v = std::strtof(copy.c_str(), &end);
    // Stopping early refuses "1.5x"; the finite test refuses "nan", "inf" and overflow such as
    // "1e50".
    if (end != copy.c_str() + copy.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

std::optional<bool> ParseConsoleBool(std::string_view text) {
    if (text == "true" || text == "on" || text == "1") return true;
    if (text == "false" || text == "off" || text == "0") return false;
    return std::nullopt;
}

} // namespace kestrel
