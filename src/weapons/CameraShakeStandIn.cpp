/*
 * Exposes no fields to reflection; the cast only silences the unused parameter.
 */
#include "weapons/CameraShakeStandIn.h"

#include "platform/core/Reflect.h"

namespace kestrel {

void CameraShakeStandIn::Reflect(TypeInfo<CameraShakeStandIn>& t) {
    (void)t;
}

} // namespace kestrel
