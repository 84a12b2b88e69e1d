#pragma once
// Daily-mission progress. Any part of the game may report it; the tracker (`MissionManager`) lives in
// the front end and survives scene loads, so it is reached by its declared call `CompleteMission`
// instead of by type: a scene without a tracker (a test range, a bare map) simply reports to no one.
#include <cstdint>

namespace kestrel {

class World;

/// What a report counts. The numbers are the daily missions' stored `type` values.
enum class DailyMissionType : int32_t {
    MissionEnded = 0,
    Kill = 1,
    IntelCollected = 2,
    GadgetUsed = 3,
    Arrest = 4,
    TrapHandled = 5,
    Revive = 6,
};

/// Reports one step of `type` to the tracker, when the world holds one (active or not).
void CompleteDailyMission(World& world, DailyMissionType type);

} // namespace kestrel
