/*
 * Enters the shared helper types into the type registry it is given, with one Register call for
 * each type. Components and plain records go through the same call: SimplePool and NameTag are
 * components, while ObjectsPool is a record kept inside one. The function holds no state of its
 * own, and its only effect is on that registry.
 */
#include "common/RegisterCommonTypes.h"

#include "common/AllyStats.h"
#include "common/GunStats.h"
#include "common/AudioManager.h"
#include "common/BulletDecal.h"
#include "common/CanvasHolder.h"
#include "common/ClassObject.h"
#include "common/CommandButton.h"
#include "common/DestroyIn.h"
#include "common/DetectObstruction.h"
#include "common/DetectObstructionChild.h"
#include "common/FollowRotation.h"
#include "common/GunObject.h"
#include "common/GunSoundManager.h"
#include "common/ImpactScript.h"
#include "common/KeepGlobalRotation.h"
#include "common/Line.h"
#include "common/LookAtCamera.h"
#include "common/NameTag.h"
#include "common/PlayParticle.h"
#include "common/PlaySoundScript.h"
#include "common/SimplePool.h"
#include "common/SoundManager.h"
#include "common/TestMobile.h"
#include "common/UIChange.h"
#include "common/UIMove.h"
#include "platform/core/TypeRegistry.h"

namespace kestrel {

void RegisterCommonTypes(TypeRegistry& types) {
    // Trigger volumes.
    types.Register<DetectObstruction>();
    types.Register<DetectObstructionChild>();
    // Pool and one-shots.
    types.Register<SimplePool>();
    // Not a component but the element type of SimplePool's ObjectsList: one slot, with its
    // template and its number of copies.
    types.Register<ObjectsPool>();
    types.Register<ImpactScript>();
    types.Register<GunSoundManager>();
    types.Register<DestroyIn>();
    // The animator reaches OnStateEnter by its text name, which this type's Reflect declares as
    // invokable.
    types.Register<PlaySoundScript>();
    types.Register<BulletDecal>();
    types.Register<PlayParticle>();
    // Named sounds.
    types.Register<SoundManager>();
    types.Register<AudioManager>();
    types.Register<Sound>();
    // Heads-up and in-world interface helpers.
    types.Register<CanvasHolder>();
    // Its camera search is started by method name too: Start asks for "FindPlayer", so that text
    // and the one declared in Reflect must stay equal.
    types.Register<NameTag>();
    types.Register<LookAtCamera>();
    types.Register<KeepGlobalRotation>();
    types.Register<FollowRotation>();
    types.Register<UIMove>();
    types.Register<UIChange>();
    types.Register<Line>();
    types.Register<TestMobile>();
    // Records of the shop's tables, which the mission and the teammate read too.
    types.Register<ClassObject>();
    types.Register<GunObject>();
    types.Register<AllyStats>();
    types.Register<GunStats>();
    types.Register<CommandButton>();
}

} // namespace kestrel
