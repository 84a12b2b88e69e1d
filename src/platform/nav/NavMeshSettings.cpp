#include "platform/nav/NavMeshSettings.h"

#include "platform/core/Reflect.h"

namespace kestrel {

NavBakeSettings NavMeshSettings::ToBakeSettings() const {
    NavBakeSettings s;
    s.agentRadius = agentRadius;
    s.agentHeight = agentHeight;
    s.maxClimb = maxClimb;
    s.maxSlope = maxSlope;
    s.cellSize = cellSize;
    s.cellHeight = cellHeight;
    return s;
}

void NavMeshSettings::Reflect(TypeInfo<NavMeshSettings>& t) {
    t.field("agentRadius", &NavMeshSettings::agentRadius).doc("metres");
    t.field("agentHeight", &NavMeshSettings::agentHeight).doc("metres");
    t.field("maxClimb", &NavMeshSettings::maxClimb).doc("highest step walked up, metres");
    t.field("maxSlope", &NavMeshSettings::maxSlope).doc("steepest walkable slope, degrees");
    t.field("cellSize", &NavMeshSettings::cellSize).doc("voxel size, metres");
    t.field("cellHeight", &NavMeshSettings::cellHeight).doc("voxel height, metres");
    t.field("layers", &NavMeshSettings::layers).doc("layers whose static colliders are baked");
}

} // namespace kestrel
