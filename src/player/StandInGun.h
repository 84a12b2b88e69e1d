#pragma once
// Stand-in for the drawn gun's controller until the weapons issue brings `GunScript`: only what the
// operator reads of it (the aim and shooting flags) and the reload cancel it calls.
#include "platform/core/Component.h"

namespace kestrel {

template <class T> class TypeInfo;

class StandInGun final : public Component {
public:
    bool Aiming = false;
    /// Aiming through the point sight rather than the scope: a milder slow-down.
    bool PointAim = false;
    bool IsShootingLocal = false;
    /// How often a reload was cancelled (vaults and kicks cancel it).
    int cancelledReloads = 0;

    void CancelReloadAnimation() { ++cancelledReloads; }

    static void Reflect(TypeInfo<StandInGun>& t);
};

} // namespace kestrel
