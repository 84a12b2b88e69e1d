/*
 * Puts the frontend's types into the registry handed in, in a single call that keeps no state of
 * its own. What each type exposes is settled elsewhere, in its static Reflect; this list settles
 * only which types that registry learns of here.
 */
#include "frontend/RegisterFrontendTypes.h"

#include "frontend/AdsManager.h"
#include "frontend/AdsStartup.h"
#include "frontend/ApplicationIds.h"
#include "frontend/ConnectAndJoinRandom.h"
#include "frontend/DailyMissionPanel.h"
#include "frontend/Mission.h"
#include "frontend/ManagerMenu.h"
#include "frontend/MenuPictures.h"
#include "frontend/MenuSettings.h"
#include "frontend/MissionManager.h"
#include "frontend/OnJoinedInstantiate.h"
#include "frontend/RewardedAd.h"
#include "frontend/KeyBindingButton.h"
#include "frontend/Settings.h"
#include "platform/core/TypeRegistry.h"

namespace kestrel {

void RegisterFrontendTypes(TypeRegistry& types) {
    types.Register<ManagerMenu>();
    types.Register<CompensationCode>();
    types.Register<RedeemCodes>();
    types.Register<WebLinks>();
    types.Register<ApplicationIds>();
    types.Register<RoomServiceSettings>();
    types.Register<ConnectAndJoinRandom>();
    types.Register<OnJoinedInstantiate>();
    // Mission is a plain record with no Component base. It is listed because MissionManager
    // reflects its catalogue, allmissions, as a vector of it.
    types.Register<Mission>();
    types.Register<MissionManager>();
    types.Register<DailyMissionPanel>();
    types.Register<MenuPictures>();
    types.Register<AdsSettings>();
    types.Register<AdsStartup>();
    types.Register<RewardedAd>();
    types.Register<AdsManager>();
    types.Register<GraphicsPreset>();
    types.Register<Settings>();
    types.Register<KeyBindingButton>();
}

} // namespace kestrel
