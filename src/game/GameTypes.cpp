/*
 * One call here fills a TypeRegistry with the component and record types of the engine modules,
 * the game's folders and the sample scenes, by running their registration functions in a fixed
 * order.
 */
#include "game/GameTypes.h"

#include "ai/RegisterAiTypes.h"
#include "common/RegisterCommonTypes.h"
#include "demo/DemoComponents.h"
#include "frontend/RegisterFrontendTypes.h"
#include "mission/RegisterMissionTypes.h"
#include "platform/ads/AdsTypes.h"
#include "platform/anim/RegisterAnimTypes.h"
#include "platform/audio/AudioTypes.h"
#include "platform/console/ConsoleButton.h"
#include "platform/core/TypeRegistry.h"
#include "platform/fx/FxTypes.h"
#include "platform/nav/Navigation.h"
#include "platform/net/RoomService.h"
#include "platform/physics/PhysicsService.h"
#include "platform/render/RenderTypes.h"
#include "platform/ui/UiTypes.h"
#include "player/RegisterPlayerTypes.h"
#include "weapons/RegisterWeaponsTypes.h"
#include "world/RegisterWorldTypes.h"

namespace kestrel {

// Types are added only to the registry passed in, so each registry that is to read the game's data
// needs its own call. A new folder with types needs a line here, placed by its layer.
void RegisterGameTypes(TypeRegistry& types) {
    // The engine's, lowest layer first.
    RegisterPhysicsTypes(types);
    RegisterNavTypes(types);
    RegisterAnimTypes(types);
    RegisterAudioTypes(types);
    net::RegisterNetTypes(types);
    RegisterUiTypes(types);
    RegisterRenderTypes(types);
    RegisterFxTypes(types);
    RegisterConsoleTypes(types);
    ads::RegisterAdsTypes(types);
    // The game's, in the order of its layers.
    RegisterCommonTypes(types);
    RegisterWorldTypes(types);
    RegisterAiTypes(types);
    RegisterPlayerTypes(types);
    RegisterWeaponsTypes(types);
    RegisterMissionTypes(types);
    RegisterFrontendTypes(types);
    // The sample scenes' components come after all of the game's own.
    RegisterDemoTypes(types);
}

} // namespace kestrel
