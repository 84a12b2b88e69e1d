/*
 * Hands the player components to the type registry, one Register call per type. It keeps no state
 * of its own: everything goes into the registry the caller passes in.
 */
#include "player/RegisterPlayerTypes.h"

#include "platform/core/TypeRegistry.h"
#include "player/DamageFeedback.h"
#include "player/FirstPersonBody.h"
#include "player/LeanIndicator.h"
#include "player/NightGunLight.h"
#include "player/PickUpColliders.h"
#include "player/Player.h"
#include "player/PlayerGFX.h"
#include "player/PlayerHolder.h"
#include "player/PlayerNoclip.h"
#include "player/ReviveCollider.h"
#include "player/SoundCamshakeRadius.h"
#include "player/ThermalVisionTargets.h"
#include "player/WeaponManager.h"
#include "player/DontDestroyPlayer.h"

namespace kestrel {

// Each type registered here has its header included above, so a new component needs its include as
// well as its line.
void RegisterPlayerTypes(TypeRegistry& types) {
    types.Register<Player>();
    types.Register<PlayerNoclip>();
    types.Register<FirstPersonBody>();
    types.Register<PickUpColliders>();
    types.Register<PlayerGFX>();
    types.Register<PlayerHolder>();
    types.Register<WeaponManager>();
    types.Register<ReviveCollider>();
    types.Register<DontDestroyPlayer>();
    types.Register<SoundCamshakeRadius>();
    types.Register<ThermalVisionTargets>();
    types.Register<DamageFeedback>();
    types.Register<LeanIndicator>();
    types.Register<NightGunLight>();
}

} // namespace kestrel
