#pragma once
// Daily-mission progress reports. The tracker lives in the front end; it is reached by its declared
// call so the hostiles need not know which build of it the scene carries.
#include <cstdint>

namespace kestrel {

class World;

/// Mission types reported by the hostiles.
enum DailyMissionType : int32_t { kDailyKill = 1, kDailyArrest = 4 };

/// Reports progress of `type` to the scene's tracker, when there is one.
void CompleteDailyMission(World& world, int32_t type);

} // namespace kestrel
