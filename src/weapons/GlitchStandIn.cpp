/*
 * Exposes no fields to reflection, so both strengths stay runtime state.
 */
#include "weapons/GlitchStandIn.h"

#include "platform/core/Reflect.h"

namespace kestrel {

void GlitchStandIn::Reflect(TypeInfo<GlitchStandIn>& t) {
    (void)t;
}

} // namespace kestrel
