#include "world/BreakableWall.h"

#include "platform/core/Reflect.h"

namespace kestrel {

void BreakableWall::Reflect(TypeInfo<BreakableWall>& t) {
    using T = BreakableWall;
    t.field("IsGlass", &T::IsGlass);
}

} // namespace kestrel
