#pragma once
// Stand-in for the mission controller until the mission flow brings `Manager`: the layer masks the
// bullets and the radius effects cast against, and the mission-running flag the HUD reads. Members keep
// the controller's names, so replacing it is a rename of the type.
#include "platform/core/Component.h"
#include "platform/core/LayerMask.h"

namespace kestrel {

template <class T> class TypeInfo;

class ManagerHubStandIn final : public Component {
public:
    /// Walls, floors and glass: what stops a cast that glass does not let through.
    LayerMask WallFloorGlassAllSolids;
    /// Walls and floors that block sight: the line tests of flashes and blasts.
    LayerMask WallFloorOpaqueOnly;
    /// The hostiles' main colliders.
    LayerMask EnemyMainLayer;
    /// The mission is running.
    bool gameStart = false;

    static void Reflect(TypeInfo<ManagerHubStandIn>& t);
};

} // namespace kestrel
