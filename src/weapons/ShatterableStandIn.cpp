/*
 * Registers no fields, so the damage total stays runtime state.
 */
#include "weapons/ShatterableStandIn.h"

#include "platform/core/Reflect.h"

namespace kestrel {

void ShatterableStandIn::Reflect(TypeInfo<ShatterableStandIn>& t) {
    (void)t;
}

} // namespace kestrel
