#pragma once
// What an autoplay run ends with: the mission's own report when its screen opened, plus what only the
// operator knows: what is needed to repeat the run (the seed), whether it gave up and why it failed,
// and the final state hash to check that it repeated. The mission's facts are never restated when its
// report came; a run that ended before the report screen (a lost connection, the time limit) carries
// instead the mission as the operator last saw it, so the report still names the map and its counts.
#include <cstdint>
#include <optional>
#include <string>

#include "mission/MissionReport.h"

namespace kestrel {

/// The mission as the operator last saw it on the map.
struct AutoplayMissionSeen {
    int32_t level = 0;
    std::string map;
    bool night = false;
    int32_t hostiles = 0, hostilesNeeded = 0, bags = 0, bagsNeeded = 0;
};

struct AutoplayReport {
    int32_t mapIndex = -1;    ///< level index the operator found; -1 outside a mission
    uint64_t seed = 0;
    bool extracted = false;   ///< the mission ended by extraction, as the operator saw it end
    bool gaveUp = false;      ///< the time limit ran out first
    /// Why the run did not extract, in a few words ("operator killed", "time limit", "stuck", or what
    /// stopped it); empty when it extracted.
    std::string failure;
    uint64_t stateHash = 0;   ///< the world's state hash when the run finished
    /// The AI teammate, when the mission placed one: standing at the end (not dead), the orders the
    /// operator gave it, the times it revived it, the rounds it fired and the hits it took.
    struct Teammate {
        bool alive = false;
        int32_t orders = 0, revives = 0, shots = 0, hits = 0;
    };
    std::optional<Teammate> teammate;
    /// The mission's report, filled by whoever listened for it; none before its screen opened.
    std::optional<MissionReport> mission;
    /// The mission last seen on the map; used only without `mission`.
    std::optional<AutoplayMissionSeen> seen;

    /// One JSON object: the mission's keys (MissionReportJson) when there is a report, else the last
    /// seen mission's `level`, `map`, `night`, `completed` (false), `hostiles_neutralized`,
    /// `hostiles_needed`, `intel_collected` and `intel_needed`; then `map_index`, `seed`, `extracted`,
    /// `gave_up`, `failure` (null when it extracted), `teammate` (null without one, else `alive`, `orders`,
    /// `revives`, `shots` and `hits`) and `state_hash`, the hash as a hexadecimal text
    /// since JSON readers lose 64-bit integers. Indented by two and ending with a newline, as it is
    /// printed and written.
    std::string ToJson() const;
};

} // namespace kestrel
