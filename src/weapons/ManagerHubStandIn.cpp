/*
 * Registers the three layer masks and the mission flag by name; only the flag is given a default
 * here, false.
 */
#include "weapons/ManagerHubStandIn.h"

#include "platform/core/Reflect.h"

namespace kestrel {

void ManagerHubStandIn::Reflect(TypeInfo<ManagerHubStandIn>& t) {
    using T = ManagerHubStandIn;
    t.field("WallFloorGlassAllSolids", &T::WallFloorGlassAllSolids);
    t.field("WallFloorOpaqueOnly", &T::WallFloorOpaqueOnly);
    t.field("EnemyMainLayer", &T::EnemyMainLayer);
    t.field("gameStart", &T::gameStart, false);
}

} // namespace kestrel
