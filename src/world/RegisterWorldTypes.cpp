#include "world/RegisterWorldTypes.h"

#include "platform/core/TypeRegistry.h"
#include "world/BreakableWall.h"
#include "world/BlobSha.h"
#include "world/MeshCombineTag.h"
#include "world/Props.h"
#include "world/PropsDisabler.h"

namespace kestrel {

void RegisterWorldTypes(TypeRegistry& types) {
    types.Register<BreakableWall>();
    types.Register<Props>();
    types.Register<PropsDisabler>();
    types.Register<MeshCombineTag>();
    types.Register<BlobSha>();
}

} // namespace kestrel
