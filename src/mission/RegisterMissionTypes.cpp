/*
 * Hands the mission's component types to the type registry in one call. Each type needs both its
 * header above and its own Register line below. OfflineConnection, PlayerStandIn and
 * RenderSettingsStandIn are not in the list, so this call alone does not make them known to the
 * registry.
 */
#include "mission/RegisterMissionTypes.h"

#include "mission/BagIntel.h"
#include "mission/LevelEventManager.h"
#include "mission/LevelHolder.h"
#include "mission/Manager.h"
#include "mission/DetectPlayerEvent.h"
#include "mission/IntroAnimator.h"
#include "mission/LevelTutorial.h"
#include "mission/IntroCutscene.h"
#include "mission/NetObjectDestroy.h"
#include "mission/NetObjectManager.h"
#include "mission/OutOfBoundTrigger.h"
#include "mission/QuitOnEscapeOrBack.h"
#include "mission/ShowStatusWhenConnecting.h"
#include "platform/core/TypeRegistry.h"

namespace kestrel {

void RegisterMissionTypes(TypeRegistry& types) {
    types.Register<NetObjectDestroy>();
    types.Register<NetObjectManager>();
    types.Register<Manager>();
    types.Register<LevelHolder>();
    types.Register<BagIntel>();
    types.Register<OutOfBoundTrigger>();
    types.Register<ShowStatusWhenConnecting>();
    types.Register<QuitOnEscapeOrBack>();
    types.Register<IntroCutscene>();
    types.Register<IntroAnimator>();
    types.Register<DetectPlayerEvent>();
    types.Register<LevelTutorial>();
    types.Register<LevelEventManager>();
}

} // namespace kestrel
