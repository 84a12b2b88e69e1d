/*
 * Publishes a scene's bake settings to reflection, so that data reads the nested bake values as
 * flat names beside `layers`.
 */
#include "platform/nav/NavMeshSettings.h"

#include "platform/core/Reflect.h"

namespace kestrel {

void NavMeshSettings::Reflect(TypeInfo<NavMeshSettings>& t) {
    // The two member pointers form a path, first to `bake` and then to the field inside it;
    // `layers` sits on the component itself and needs one.
    t.field("agentRadius", &NavMeshSettings::bake, &NavBakeSettings::agentRadius).doc("metres");
    t.field("agentHeight", &NavMeshSettings::bake, &NavBakeSettings::agentHeight).doc("metres");
    t.field("maxClimb", &NavMeshSettings::bake, &NavBakeSettings::maxClimb)
        .doc("highest step walked up, metres");
    t.field("maxSlope", &NavMeshSettings::bake, &NavBakeSettings::maxSlope)
        .doc("steepest walkable slope, degrees");
    t.field("cellSize", &NavMeshSettings::bake, &NavBakeSettings::cellSize).doc("voxel size, metres");
    t.field("cellHeight", &NavMeshSettings::bake, &NavBakeSettings::cellHeight).doc("voxel height, metres");
    t.field("layers", &NavMeshSettings::layers).doc("layers whose static colliders are baked");
}

} // namespace kestrel
