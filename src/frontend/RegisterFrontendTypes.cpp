#include "frontend/RegisterFrontendTypes.h"

#include "frontend/ManagerMenu.h"
#include "frontend/MissionManager.h"
#include "platform/core/TypeRegistry.h"

namespace kestrel {

void RegisterFrontendTypes(TypeRegistry& types) {
    types.Register<ManagerMenu>();
    types.Register<MissionManager>();
}

} // namespace kestrel
