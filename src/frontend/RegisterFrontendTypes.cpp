#include "frontend/RegisterFrontendTypes.h"

#include "frontend/ConnectAndJoinRandom.h"
#include "frontend/ManagerMenu.h"
#include "frontend/MenuSettings.h"
#include "frontend/MissionManager.h"
#include "platform/core/TypeRegistry.h"

namespace kestrel {

void RegisterFrontendTypes(TypeRegistry& types) {
    types.Register<ManagerMenu>();
    types.Register<CompensationCode>();
    types.Register<RedeemCodes>();
    types.Register<WebLinks>();
    types.Register<ConnectAndJoinRandom>();
    types.Register<MissionManager>();
}

} // namespace kestrel
