/*
 * Registers no fields, so the knock-back count stays runtime state.
 */
#include "weapons/PropStandIn.h"

#include "platform/core/Reflect.h"

namespace kestrel {

void PropStandIn::Reflect(TypeInfo<PropStandIn>& t) {
    (void)t;
}

} // namespace kestrel
