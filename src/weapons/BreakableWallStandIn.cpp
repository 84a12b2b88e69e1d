/*
 * Reflects the glass flag, false by default; the break count is left out.
 */
#include "weapons/BreakableWallStandIn.h"

#include "platform/core/Reflect.h"

namespace kestrel {

void BreakableWallStandIn::Reflect(TypeInfo<BreakableWallStandIn>& t) {
    using T = BreakableWallStandIn;
    t.field("IsGlass", &T::IsGlass, false);
}

} // namespace kestrel
