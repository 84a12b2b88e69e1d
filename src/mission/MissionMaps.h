#pragma once
// The maps a mission can be played on, by level index: the scene that holds each map (its name is
// also the map's name), whether it is won by clearing hostiles and intel, and which intro runs
// before the operator is placed, and for how long.
#include <cstdint>
#include <span>
#include <string_view>

namespace kestrel {

/// Which intro plays before the operator is placed.
enum class IntroKind { Helicopter, Plane, Ship, Crash, Clinic, Restaurant, Subway, Tutorial };

struct MissionMap {
    int32_t levelindex;
    std::string_view scene;
    /// Won by neutralising hostiles and collecting intel (the others script their own objectives).
    bool elimination;
    /// Seconds from the mission start until the operator is placed on the map.
    float introDelay;
    IntroKind intro;
};

/// Every map, in level-index order; the tutorial (50) last.
std::span<const MissionMap> MissionMaps();
/// The map of `levelindex`, or null for an index that has no map scene.
const MissionMap* FindMissionMap(int32_t levelindex);

/// Level index of the tutorial.
inline constexpr int32_t kTutorialLevel = 50;
/// Quick play draws from the maps 0 up to this, inclusive.
inline constexpr int32_t kLastQuickPlayLevel = 9;

} // namespace kestrel
