/*
 * Registers no fields: the look counters are plain run-time state.
 */
#include "weapons/HostileStandIn.h"

#include "platform/core/Reflect.h"

namespace kestrel {

void HostileStandIn::Reflect(TypeInfo<HostileStandIn>& t) {
    (void)t;
}

} // namespace kestrel
