#include "weapons/RegisterWeaponsTypes.h"

#include "platform/core/TypeRegistry.h"
#include "weapons/AudioManager.h"
#include "weapons/BreakableWallStandIn.h"
#include "weapons/BulletDecal.h"
#include "weapons/BulletScript.h"
#include "weapons/BulletScriptPlayer.h"
#include "weapons/CanvasHolder.h"
#include "weapons/DestroyIn.h"
#include "weapons/FXController.h"
#include "weapons/FollowRotation.h"
#include "weapons/GunClipBank.h"
#include "weapons/GunObject.h"
#include "weapons/GunScript.h"
#include "weapons/GunStats.h"
#include "weapons/GunSoundManager.h"
#include "weapons/ImpactScript.h"
#include "weapons/KeepGlobalRotation.h"
#include "weapons/Line.h"
#include "weapons/LookAtCamera.h"
#include "weapons/NameTag.h"
#include "weapons/PlayParticle.h"
#include "weapons/PlaySoundScript.h"
#include "weapons/PropStandIn.h"
#include "weapons/RangeGunStart.h"
#include "weapons/SimplePool.h"
#include "weapons/SoundCamshakeRadius.h"
#include "weapons/SoundManager.h"
#include "weapons/TeammateStandIn.h"
#include "weapons/TestMobile.h"
#include "weapons/UIChange.h"
#include "weapons/UIMove.h"
#include "weapons/WDragRotation.h"

namespace kestrel {

void RegisterWeaponsTypes(TypeRegistry& types) {
    // The gun.
    types.Register<GunScript>();
    types.Register<GunStats>();
    types.Register<GunObject>();
    types.Register<GunClipBank>();
    // No include above is named after ShotRecipe; its declaration arrives through one of the
    // others, so dropping a header that looks unused can break this line.
    types.Register<ShotRecipe>();
    types.Register<RangeGunStart>();
    // Pool and one-shots.
    types.Register<SimplePool>();
    // A plain struct rather than a component: it is the element type of SimplePool::ObjectsList
    // and carries a slot's template and copy count.
    types.Register<ObjectsPool>();
    types.Register<BulletScriptPlayer>();
    types.Register<BulletScript>();
    types.Register<ImpactScript>();
    types.Register<GunSoundManager>();
    types.Register<DestroyIn>();
    types.Register<PlaySoundScript>();
    types.Register<FXController>();
    types.Register<BulletDecal>();
    types.Register<PlayParticle>();
    // Radius effects and sounds.
    types.Register<SoundCamshakeRadius>();
    types.Register<SoundManager>();
    types.Register<AudioManager>();
    types.Register<Sound>();
    // Heads-up and in-world interface helpers.
    types.Register<CanvasHolder>();
    types.Register<NameTag>();
    types.Register<LookAtCamera>();
    types.Register<KeepGlobalRotation>();
    types.Register<FollowRotation>();
    types.Register<WDragRotation>();
    types.Register<UIMove>();
    types.Register<UIChange>();
    types.Register<Line>();
    types.Register<TestMobile>();
    // Stand-ins, until the AI teammate and the destructible world bring the real ones.
    types.Register<TeammateStandIn>();
    types.Register<BreakableWallStandIn>();
    // Its Reflect is empty, so this makes the type known without describing any fields.
    types.Register<PropStandIn>();
}

} // namespace kestrel
