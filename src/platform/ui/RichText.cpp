/*
 * Splits a label into coloured runs in one pass, with a stack of colours whose bottom entry is the
 * base colour. OpenTag recognises an opening tag and ParseColour reads its value; if either fails,
 * the characters stay in the current run. StripRichText uses the same parser and joins the runs,
 * so the plain text agrees with what is drawn.
 */
#include "platform/ui/RichText.h"

#include <optional>

namespace kestrel {
namespace {

constexpr std::string_view kOpen = "<color=";
constexpr std::string_view kClose = "</color>";

std::optional<int> Hex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return std::nullopt;
}

/// "#RRGGBB" or "#RRGGBBAA" as a colour.
std::optional<Color> ParseColour(std::string_view s) {
    if (s.size() != 7 && s.size() != 9) return std::nullopt;
    if (s[0] != '#') return std::nullopt;
    float v[4] = {1, 1, 1, 1};
    // Reads two hex digits per channel: three rounds for 7 characters, four for 9, and alpha stays
    // 1 without its own pair. "#FFE92E" gives 255, 233 and 46, each divided by 255.
    for (size_t i = 0; i * 2 + 1 < s.size(); ++i) {
        auto hi = Hex(s[1 + i * 2]), lo = Hex(s[2 + i * 2]);
        if (!hi || !lo) return std::nullopt;
        v[i] = static_cast<float>(*hi * 16 + *lo) / 255.0f;
    }
    return Color{v[0], v[1], v[2], v[3]};
}

/// Length of the opening tag at the start of `s` and its colour, or 0.
size_t OpenTag(std::string_view s, Color& colour) {
    if (!s.starts_with(kOpen)) return 0;
    size_t end = s.find('>', kOpen.size());
    if (end == std::string_view::npos) return 0;
    auto c = ParseColour(s.substr(kOpen.size(), end - kOpen.size()));
    if (!c) return 0;
    colour = *c;
    // Counts the '>' too, so the caller lands on the first character after the tag: 15 for
    // "<color=#FFE92E>".
    return end + 1;
}

} // namespace

void ParseRichText(std::string_view text, Color base, std::vector<TextRun>& out) {
    out.clear();
    // Open tags by colour; a close without an open is plain text.
    std::vector<Color> stack{base};
    size_t runStart = 0;
    auto flush = [&](size_t end) {
        if (end > runStart) out.push_back({text.substr(runStart, end - runStart), stack.back()});
    };
    for (size_t i = 0; i < text.size();) {
        if (text[i] != '<') {
            ++i;
            continue;
        }
        Color c;
        if (size_t n = OpenTag(text.substr(i), c)) {
            // Flushed before the push, because flush takes its colour from the top of the stack;
            // the same order holds for the pop below.
            flush(i);
            stack.push_back(c);
            i += n;
            runStart = i;
        } else if (stack.size() > 1 && text.substr(i).starts_with(kClose)) {
            flush(i);
            stack.pop_back();
            i += kClose.size();
            runStart = i;
        } else {
            ++i;
        }
    }
    // Emits the tail, in the tag's colour if that tag was never closed.
    flush(text.size());
}

std::string StripRichText(std::string_view text) {
    std::vector<TextRun> runs;
    ParseRichText(text, Color{1, 1, 1, 1}, runs);
    std::string out;
    for (const TextRun& r : runs) out += r.text;
    return out;
}

} // namespace kestrel
