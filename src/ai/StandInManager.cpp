/*
 * Exposes the layer masks, the start flag and the button references to reflection. The kick
 * anchor, knife colour, player, call counters and sound log are left out, so reflection does not
 * see that state.
 */
#include "ai/StandInManager.h"

#include "platform/core/Reflect.h"

namespace kestrel {

void StandInManager::Reflect(TypeInfo<StandInManager>& t) {
    t.field("KnifeCheckLayerMask", &StandInManager::KnifeCheckLayerMask);
    t.field("WallFloorGlassAllSolids", &StandInManager::WallFloorGlassAllSolids);
    t.field("WallFloorOpaqueOnly", &StandInManager::WallFloorOpaqueOnly);
    t.field("EnemyMainLayer", &StandInManager::EnemyMainLayer);
    t.field("WallFloorEnemyCollider", &StandInManager::WallFloorEnemyCollider);
    t.field("PlayerHeadLayer", &StandInManager::PlayerHeadLayer);
    t.field("GameStarted", &StandInManager::GameStarted, false);
    t.field("Kick", &StandInManager::Kick);
    t.field("Commands", &StandInManager::Commands);
}

} // namespace kestrel
