#include "player/RegisterPlayerTypes.h"

#include "platform/core/TypeRegistry.h"
#include "player/FirstPersonBody.h"
#include "player/PickUpColliders.h"
#include "player/Player.h"
#include "player/StandInAvatar.h"

namespace kestrel {

void RegisterPlayerTypes(TypeRegistry& types) {
    types.Register<Player>();
    types.Register<FirstPersonBody>();
    types.Register<PickUpColliders>();
    types.Register<StandInAvatar>();
}

} // namespace kestrel
