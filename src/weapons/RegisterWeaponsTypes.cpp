/*
 * Passes the concrete weapon types to the type registry, one call for each, grouped by use. It
 * keeps no state of its own; the types go into the registry the caller hands in.
 */
#include "weapons/RegisterWeaponsTypes.h"

#include "platform/core/TypeRegistry.h"
#include "weapons/AmmoBag.h"
#include "weapons/BreachCharge.h"
#include "weapons/BulletScript.h"
#include "weapons/EMP.h"
#include "weapons/Flashbang.h"
#include "weapons/Force.h"
#include "weapons/Grenade.h"
#include "weapons/NoiseMaker.h"
#include "weapons/BulletScriptPlayer.h"
#include "weapons/Drone.h"
#include "weapons/FXController.h"
#include "weapons/GunClipBank.h"
#include "weapons/GunScript.h"
#include "weapons/MiniCam.h"
#include "weapons/RangeGunStart.h"
#include "weapons/WDragRotation.h"
#include "weapons/BarbedWire.h"
#include "weapons/Mine.h"
#include "weapons/WireTrap.h"

namespace kestrel {

// A new component of this folder needs its header included above and its own line here.
void RegisterWeaponsTypes(TypeRegistry& types) {
    // The gun.
    types.Register<GunScript>();
    types.Register<GunClipBank>();
    types.Register<ShotRecipe>();
    types.Register<RangeGunStart>();
    // Bullets and the gun's effects.
    types.Register<BulletScriptPlayer>();
    types.Register<BulletScript>();
    types.Register<FXController>();
    types.Register<WDragRotation>();
    // Throwables.
    types.Register<Grenade>();
    types.Register<Flashbang>();
    types.Register<EMP>();
    types.Register<NoiseMaker>();
    types.Register<AmmoBag>();
    types.Register<Force>();
    // Charges and remote cameras.
    types.Register<BreachCharge>();
    types.Register<Drone>();
    types.Register<MiniCam>();
    // Traps of the map.
    types.Register<Mine>();
    // Mine and WireTrap are entered separately because each has its own Reflect; their base
    // TrapCharge offers just the Declare template they share, so it has no entry.
    types.Register<WireTrap>();
    types.Register<BarbedWire>();
}

} // namespace kestrel
