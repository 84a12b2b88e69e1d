/*
 * Holds the fixed table of playable maps and finds an entry by scanning for its level index. The
 * span and the pointers returned here view that one constant table, so they stay valid for the
 * whole run.
 */
#include "mission/MissionMaps.h"

#include <array>

namespace kestrel {

namespace {

// Positions 0 to 9 equal the level index, but the tutorial sits at position 10 with index 50, so
// subscripting by level index would read past the end.
constexpr std::array<MissionMap, 11> kMaps{{
    {0, "Food Court", true, 10.0f, IntroKind::Helicopter},
    {1, "Apartment", true, 10.0f, IntroKind::Helicopter},
    {2, "Police Station", true, 10.0f, IntroKind::Helicopter},
    {3, "Plane", false, 7.0f, IntroKind::Plane},
    {4, "Ship", true, 4.5f, IntroKind::Ship},
    {5, "Crash", false, 8.0f, IntroKind::Crash},
    {6, "Clinic", true, 5.0f, IntroKind::Clinic},
    {7, "Restaurant", true, 3.9666667f, IntroKind::Restaurant},
    {8, "Cafe", true, 10.0f, IntroKind::Helicopter},
    {9, "Subway", false, 5.0f, IntroKind::Subway},
    {kTutorialLevel, "Tutorial", false, 2.9f, IntroKind::Tutorial},
}};

} // namespace

std::span<const MissionMap> MissionMaps() { return kMaps; }

const MissionMap* FindMissionMap(int32_t levelindex) {
    for (const MissionMap& m : kMaps)
        if (m.levelindex == levelindex) return &m;
    return nullptr;
}

} // namespace kestrel
