#include "mission/MissionMaps.h"

#include <array>

namespace kestrel {

namespace {

constexpr std::array<MissionMap, 11> kMaps{{
    {0, "Food Court", true, 10.0f},
    {1, "Apartment", true, 10.0f},
    {2, "Police Station", true, 10.0f},
    {3, "Plane", false, 7.0f},
    {4, "Ship", true, 4.5f},
    {5, "Crash", false, 8.0f},
    {6, "Clinic", true, 5.0f},
    {7, "Restaurant", true, 3.9666667f},
    {8, "Cafe", true, 10.0f},
    {9, "Subway", false, 5.0f},
    {kTutorialLevel, "Tutorial", false, 2.9f},
}};

} // namespace

std::span<const MissionMap> MissionMaps() { return kMaps; }

const MissionMap* FindMissionMap(int32_t levelindex) {
    for (const MissionMap& m : kMaps)
        if (m.levelindex == levelindex) return &m;
    return nullptr;
}

} // namespace kestrel
