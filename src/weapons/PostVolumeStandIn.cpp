/*
 * Registers no fields, so the lens settings stay runtime state.
 */
#include "weapons/PostVolumeStandIn.h"

#include "platform/core/Reflect.h"

namespace kestrel {

void PostVolumeStandIn::Reflect(TypeInfo<PostVolumeStandIn>& t) {
    (void)t;
}

} // namespace kestrel
