/*
 * Exposes the out-of-bounds death counter to reflection, starting at zero.
 */
#include "mission/PlayerStandIn.h"

#include "platform/core/Reflect.h"

namespace kestrel {

void PlayerStandIn::Reflect(TypeInfo<PlayerStandIn>& t) {
    t.field("outOfBoundsDeaths", &PlayerStandIn::outOfBoundsDeaths, 0);
}

} // namespace kestrel
