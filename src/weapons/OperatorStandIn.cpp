#include "weapons/OperatorStandIn.h"

#include "platform/core/Reflect.h"
#include "weapons/GunStandIn.h"

namespace kestrel {

void OperatorStandIn::Reflect(TypeInfo<OperatorStandIn>& t) {
    using T = OperatorStandIn;
    t.field("health", &T::health, 100);
    t.field("currentGunScript", &T::currentGunScript);
}

} // namespace kestrel
