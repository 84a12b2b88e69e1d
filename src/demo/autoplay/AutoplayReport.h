#pragma once
// What an autoplay run ends with: the mission's own report when its screen opened, plus what only the
// operator knows: what is needed to repeat the run (the seed), whether it gave up, and the final state
// hash to check that it repeated. The mission's facts are never restated here; a run that never saw
// the report screen (it gave up first, or played no mission) has the operator's keys alone.
#include <cstdint>
#include <optional>
#include <string>

#include "mission/MissionReport.h"

namespace kestrel {

struct AutoplayReport {
    int32_t mapIndex = -1;    ///< level index the operator found; -1 outside a mission
    uint64_t seed = 0;
    bool extracted = false;   ///< the mission ended by extraction, as the operator saw it end
    bool gaveUp = false;      ///< the time limit ran out first
    uint64_t stateHash = 0;   ///< the world's state hash when the run finished
    /// The mission's report, filled by whoever listened for it; none before its screen opened.
    std::optional<MissionReport> mission;

    /// One JSON object: the mission's keys (MissionReportJson) when there is a report, then `map_index`,
    /// `seed`, `extracted`, `gave_up` and `state_hash`, the hash as a hexadecimal text since JSON
    /// readers lose 64-bit integers. Indented by two and ending with a newline, as it is printed and
    /// written.
    std::string ToJson() const;
};

} // namespace kestrel
