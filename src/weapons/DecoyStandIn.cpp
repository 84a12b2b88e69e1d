/*
 * Exposes no fields to reflection; the shot record stays runtime state.
 */
#include "weapons/DecoyStandIn.h"

#include "platform/core/Reflect.h"

namespace kestrel {

void DecoyStandIn::Reflect(TypeInfo<DecoyStandIn>& t) {
    (void)t;
}

} // namespace kestrel
