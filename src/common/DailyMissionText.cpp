#include "common/DailyMissionText.h"

#include <fmt/format.h>

#include "platform/store/InvariantText.h"

namespace kestrel {

std::string FormatDailyMission(const DailyMissionEntry& entry) {
    return fmt::format("{},{},{}", entry.index, entry.progress, entry.completed);
}

std::optional<DailyMissionEntry> ParseDailyMission(std::string_view text) {
    int32_t numbers[3] = {};
    int found = 0;
    while (found < 3) {
        size_t comma = text.find(',');
        std::string_view part = text.substr(0, comma);
        // Only parts with no characters at all are dropped; a part of spaces is kept, and is no number.
        if (!part.empty()) {
            const std::optional<int32_t> number = ParseInvariantInt(part);
            if (!number) return std::nullopt;
            numbers[found++] = *number;
        }
        if (comma == std::string_view::npos) break;
        text.remove_prefix(comma + 1);
    }
    if (found < 3) return std::nullopt;
    return DailyMissionEntry{numbers[0], numbers[1], numbers[2]};
}

} // namespace kestrel
