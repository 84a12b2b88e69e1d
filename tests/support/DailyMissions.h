#pragma once
// Daily missions for tests of what reports them: a tracker whose catalogue holds one mission per
// type asked for (three at most, so every one of them is drawn), each with room for 99 reports, and
// the reports it counted.
#include <algorithm>
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "frontend/MissionManager.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"

namespace kestrel::test {

/// A root object "Daily Missions" counting the types in `types`.
inline nlohmann::json DailyMissions(std::initializer_list<int> types) {
    nlohmann::json catalogue = nlohmann::json::array();
    for (int type : types)
        catalogue.push_back({{"missionDesc", "type " + std::to_string(type)}, {"missionType", type},
                             {"progress_amountNeeded", 99}, {"reward", "1M"}});
    return {{"name", "Daily Missions"},
            {"components", {{{"type", "MissionManager"}, {"allmissions", catalogue}}}}};
}

/// The types counted, once per report, in order of type: {1} after one kill.
inline std::vector<int32_t> DailyReports(World& world) {
    std::vector<int32_t> out;
    MissionManager* missions = MissionManager::Find(world);
    if (!missions) return out;
    for (int slot = 0; slot < 3; ++slot)
        if (const Mission* m = missions->Current(slot)) out.insert(out.end(), size_t(m->progress), m->missionType);
    std::sort(out.begin(), out.end());
    return out;
}

} // namespace kestrel::test
