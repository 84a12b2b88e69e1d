#pragma once
// The stored form of a daily mission ("Mission1".."Mission3"): catalogue index, progress and completed
// flag in decimal, separated by commas: "4,2,0".
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kestrel {

struct DailyMissionEntry {
    int32_t index = 0;     ///< position in the mission catalogue
    int32_t progress = 0;  ///< events counted so far
    int32_t completed = 0; ///< 1 once the reward was paid
    bool operator==(const DailyMissionEntry&) const = default;
};

std::string FormatDailyMission(const DailyMissionEntry& entry);

/// Splits on commas, drops empty parts, trims each part and reads it as an integer. Empty when one of
/// the first three parts is not an integer or fewer than three remain: such a text names no mission,
/// and the caller draws new ones. Parts after the third are ignored. The numbers are not checked
/// against the catalogue; the caller must.
std::optional<DailyMissionEntry> ParseDailyMission(std::string_view text);

} // namespace kestrel
