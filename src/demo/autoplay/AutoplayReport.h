#pragma once
// What an autoplay run ends with: the mission's outcome as the game counted it, plus what is needed
// to repeat the run (seed, map, time of day) and to check that it repeated (the final state hash).
#include <cstdint>
#include <filesystem>
#include <string>

namespace kestrel {

struct AutoplayReport {
    std::string map;          ///< scene the operator played
    int32_t mapIndex = -1;    ///< level index; -1 outside a mission
    int32_t night = 0;        ///< 0 day, 1 night
    uint64_t seed = 0;
    bool extracted = false;   ///< the mission ended by extraction
    bool gaveUp = false;      ///< the time limit ran out first
    int32_t hostilesNeutralised = 0;
    int32_t bags = 0;
    int32_t money = 0;        ///< the mission report's earnings
    double simulatedSeconds = 0.0;
    uint64_t stateHash = 0;

    /// One JSON object; the hash as a hexadecimal text, since JSON readers lose 64-bit integers.
    std::string ToJson() const;
    /// Writes ToJson() to `file`; false (and `error` says why) when it cannot be written.
    bool WriteFile(const std::filesystem::path& file, std::string& error) const;
};

} // namespace kestrel
