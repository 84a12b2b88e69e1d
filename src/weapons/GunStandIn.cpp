/*
 * Registers the firing flag by name, with false as its default.
 */
#include "weapons/GunStandIn.h"

#include "platform/core/Reflect.h"

namespace kestrel {

void GunStandIn::Reflect(TypeInfo<GunStandIn>& t) {
    using T = GunStandIn;
    t.field("IsShooting", &T::IsShooting, false);
}

} // namespace kestrel
