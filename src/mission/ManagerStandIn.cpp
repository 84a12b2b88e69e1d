/*
 * Exposes the mission state to reflection by name and derives the objectives from the registered
 * map. DetectMap depends on levelholder being set first; without it, only the call counter
 * changes. It then takes over the holder's level index and works out how many hostiles and bags
 * remain to be dealt with. NotificationOpen just keeps the latest banner, replacing the one
 * before.
 */
#include "mission/ManagerStandIn.h"

#include "mission/LevelHolder.h"
#include "mission/PlayerStandIn.h"
#include "platform/core/Reflect.h"

namespace kestrel {

void ManagerStandIn::Reflect(TypeInfo<ManagerStandIn>& t) {
    t.field("levelholder", &ManagerStandIn::levelholder);
    t.field("levelindex", &ManagerStandIn::levelindex, 0);
    t.field("nightmode", &ManagerStandIn::nightmode, 0).doc("0 day, 1 night");
    t.field("NightMaterial", &ManagerStandIn::NightMaterial, SkyMaterial::Night());
    t.field("gameStart", &ManagerStandIn::gameStart, false);
    t.field("EliminationMode", &ManagerStandIn::EliminationMode, false);
    t.field("EnemiesKilled", &ManagerStandIn::EnemiesKilled, 0);
    t.field("EnemiesKilledNeeded", &ManagerStandIn::EnemiesKilledNeeded, 0);
    t.field("BagsCollected", &ManagerStandIn::BagsCollected, 0);
    t.field("BagsNeeded", &ManagerStandIn::BagsNeeded, 0);
    t.field("player", &ManagerStandIn::player);
    t.invokable("DetectMap", &ManagerStandIn::DetectMap);
}

void ManagerStandIn::DetectMap() {
    ++detectMapCalls;
    LevelHolder* l = levelholder.get();
    if (!l) return;
    levelindex = l->levelindex;
    switch (levelindex) {
    case 0: case 1: case 2: case 4: case 6: case 7: case 8: break;
    // Other levels still get the new level index, but keep their earlier mode and needed counts.
    default: return;
    }
    EliminationMode = true;
    // With 20 hostiles listed and 5 removals, 15 are needed.
    EnemiesKilledNeeded = static_cast<int32_t>(l->Enemies.size()) - LevelHolder::Removals(l->EnemyDivision, l->Enemies.size());
    BagsNeeded = static_cast<int32_t>(l->Bags.size()) - LevelHolder::Removals(l->BagsDivision, l->Bags.size());
}

void ManagerStandIn::NotificationOpen(const std::string& text, float seconds) {
    notificationText = text;
    notificationSeconds = seconds;
}

} // namespace kestrel
