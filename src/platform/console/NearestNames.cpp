/*
 * Suggests known names for a mistyped one by scoring lower-cased candidates against it and sorting
 * the scores. A candidate gets in when its edit distance is within a slack that grows with the
 * word, or when either name contains the other. NearestSuffix turns the result into text to hang
 * on an error message.
 */
#include "platform/console/NearestNames.h"

#include <algorithm>
#include <cctype>
#include <fmt/format.h>
#include <fmt/ranges.h>

namespace kestrel {

namespace {
std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

size_t EditDistance(const std::string& a, const std::string& b) {
    // One row of the edit table is enough: `diagonal` keeps the value row[j - 1] had before this
    // pass overwrote it. "cat" against "cart" ends at 1, one letter inserted.
    std::vector<size_t> row(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        size_t diagonal = row[0];
        row[0] = i;
        for (size_t j = 1; j <= b.size(); ++j) {
            const size_t up = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = up;
        }
    }
    return row[b.size()];
}
} // namespace

std::vector<std::string> NearestNames(std::string_view wanted, const std::vector<std::string>& names, size_t most) {
    const std::string w = Lower(wanted);
    // A third of the word may be wrong, and never fewer than two letters: short names get slips too.
    const size_t slack = std::max<size_t>(2, w.size() / 3);
    std::vector<std::pair<size_t, std::string>> scored;
    for (const std::string& name : names) {
        const std::string n = Lower(name);
        size_t d = EditDistance(w, n);
        // Containment is capped at the slack, so "kill" finds "EnemiesKilled" although they are
        // nine edits apart.
        if (!w.empty() && (n.find(w) != std::string::npos || w.find(n) != std::string::npos) && !n.empty())
            d = std::min(d, slack);
        if (d <= slack) scored.push_back({d, name});
    }
    // Pairs sort by distance, then by name, so ties do not depend on the order of `names`.
    std::sort(scored.begin(), scored.end());
    std::vector<std::string> out;
    for (auto& [d, name] : scored) {
        if (std::find(out.begin(), out.end(), name) != out.end()) continue;
        out.push_back(std::move(name));
        if (out.size() == most) break;
    }
    return out;
}

std::string NearestSuffix(std::string_view wanted, const std::vector<std::string>& names) {
    auto near = NearestNames(wanted, names);
    return near.empty() ? std::string() : fmt::format("; nearest: {}", fmt::join(near, ", "));
}

} // namespace kestrel
