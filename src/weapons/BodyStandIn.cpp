/*
 * Reflects the body's local velocity, with no default given for it.
 */
#include "weapons/BodyStandIn.h"

#include "platform/core/Reflect.h"

namespace kestrel {

void BodyStandIn::Reflect(TypeInfo<BodyStandIn>& t) {
    using T = BodyStandIn;
    t.field("relativeMovementUpdate", &T::relativeMovementUpdate);
}

} // namespace kestrel
