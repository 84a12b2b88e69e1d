/*
 * Registers health alone, 100 by default; the counters stay unregistered.
 */
#include "weapons/OperatorStandIn.h"

#include "platform/core/Reflect.h"

namespace kestrel {

void OperatorStandIn::Reflect(TypeInfo<OperatorStandIn>& t) {
    using T = OperatorStandIn;
    t.field("health", &T::health, 100);
}

} // namespace kestrel
