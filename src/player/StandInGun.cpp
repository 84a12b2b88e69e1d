/*
 * Reflects the three gun flags, each false by default; the count of cancelled reloads is left out.
 */
#include "player/StandInGun.h"

#include "platform/core/Reflect.h"

namespace kestrel {

void StandInGun::Reflect(TypeInfo<StandInGun>& t) {
    t.field("Aiming", &StandInGun::Aiming, false);
    t.field("PointAim", &StandInGun::PointAim, false);
    t.field("IsShootingLocal", &StandInGun::IsShootingLocal, false);
}

} // namespace kestrel
