#include "world/RegisterWorldTypes.h"

#include "platform/core/TypeRegistry.h"
#include "world/BreakableWall.h"
#include "world/Props.h"

namespace kestrel {

void RegisterWorldTypes(TypeRegistry& types) {
    types.Register<BreakableWall>();
    types.Register<Props>();
}

} // namespace kestrel
