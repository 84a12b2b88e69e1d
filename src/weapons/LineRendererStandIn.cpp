/*
 * Registers the point list, which starts with two points at the origin.
 */
#include "weapons/LineRendererStandIn.h"

#include "platform/core/Reflect.h"

namespace kestrel {

void LineRendererStandIn::Reflect(TypeInfo<LineRendererStandIn>& t) {
    using T = LineRendererStandIn;
    t.field("positions", &T::positions);
}

} // namespace kestrel
