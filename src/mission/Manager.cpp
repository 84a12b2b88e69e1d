#include "mission/Manager.h"

#include "ai/DetectObstruction.h"
#include "mission/LevelHolder.h"
#include "mission/ShowStatusWhenConnecting.h"
#include "platform/core/Reflect.h"
#include "platform/core/World.h"
#include "platform/net/NetworkView.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsService.h"
#include "platform/render/TextMesh.h"
#include "platform/ui/UiText.h"
#include "player/Player.h"
#include "weapons/AudioManager.h"

namespace kestrel {

void Manager::Reflect(TypeInfo<Manager>& t) {
    t.field("Menu", &Manager::Menu, false).doc("menu-scene instance: creation does nothing");
    t.field("TestingAbilities", &Manager::TestingAbilities, false);
    t.field("DisableCutscene", &Manager::DisableCutscene, false);
    t.field("audioManager", &Manager::audioManager);
    t.field("pause", &Manager::pause);
    t.field("ExtractNowButton", &Manager::ExtractNowButton);
    t.field("touchHUD", &Manager::touchHUD);
    t.field("knife", &Manager::knife);
    t.field("Kick", &Manager::Kick);
    t.field("Commands", &Manager::Commands);
    t.field("Gadget1", &Manager::Gadget1);
    t.field("Gadget2", &Manager::Gadget2);
    t.field("Notification", &Manager::Notification);
    t.field("NotificationText", &Manager::NotificationText);
    t.field("GlobalParent", &Manager::GlobalParent);
    t.field("StartingRoomLight", &Manager::StartingRoomLight);
    t.field("detectPlayerStartRoom", &Manager::detectPlayerStartRoom);
    t.field("ssc", &Manager::ssc);
    t.field("playersReadytext", &Manager::playersReadytext);
    t.field("mapText", &Manager::mapText);
    t.field("roomcodeText", &Manager::roomcodeText);
    t.field("serverText", &Manager::serverText);
    t.field("starting", &Manager::starting, false);
    t.field("CutsceneHolder", &Manager::CutsceneHolder);
    t.field("gameStart", &Manager::gameStart, false);
    t.field("AdMoney", &Manager::AdMoney);
    t.field("LevelName", &Manager::LevelName);
    t.field("LevelFinishText", &Manager::LevelFinishText);
    t.field("MoneyEarned", &Manager::MoneyEarned);
    t.field("Kills", &Manager::Kills);
    t.field("Intel_Collected", &Manager::Intel_Collected);
    t.field("Mission_Complete", &Manager::Mission_Complete);
    t.field("Killed_Surrendered_Hostile", &Manager::Killed_Surrendered_Hostile);
    t.field("Rank", &Manager::Rank);
    t.field("UsedRevive", &Manager::UsedRevive, false);
    t.field("moneyEarned", &Manager::moneyEarned, 0);
    t.field("LevelFinishScreen", &Manager::LevelFinishScreen);
    t.field("KnifeCheckLayerMask", &Manager::KnifeCheckLayerMask);
    t.field("WallFloorGlassAllSolids", &Manager::WallFloorGlassAllSolids);
    t.field("WallFloorOpaqueOnly", &Manager::WallFloorOpaqueOnly);
    t.field("EnemyMainLayer", &Manager::EnemyMainLayer);
    t.field("WallFloorEnemyCollider", &Manager::WallFloorEnemyCollider);
    t.field("PlayerHeadLayer", &Manager::PlayerHeadLayer);
    t.field("CutscenePositions", &Manager::CutscenePositions);
    t.field("levelholder", &Manager::levelholder);
    t.field("levelindex", &Manager::levelindex, 0);
    t.field("nightmode", &Manager::nightmode, 0).doc("0 day, 1 night");
    t.field("NightMaterial", &Manager::NightMaterial, SkyMaterial::Night());
    t.field("AllyObject", &Manager::AllyObject);
    t.field("player", &Manager::player);
    t.field("classes", &Manager::classes);
    t.field("class_index", &Manager::class_index, 0);
    t.field("Ability1", &Manager::Ability1);
    t.field("Ability2", &Manager::Ability2);
    t.field("Ability1Amount", &Manager::Ability1Amount);
    t.field("Ability2Amount", &Manager::Ability2Amount);
    t.field("Ability1_Button", &Manager::Ability1_Button);
    t.field("Ability2_Button", &Manager::Ability2_Button);
    t.field("Grenade", &Manager::Grenade);
    t.field("Flashbang", &Manager::Flashbang);
    t.field("EMP", &Manager::EMP);
    t.field("Drone", &Manager::Drone);
    t.field("Minicam", &Manager::Minicam);
    t.field("BreachCharge", &Manager::BreachCharge);
    t.field("WallBreachCharge", &Manager::WallBreachCharge);
    t.field("Noisemaker", &Manager::Noisemaker).doc("tear-gas icon");
    t.field("AdrenalineHealth", &Manager::AdrenalineHealth);
    t.field("RiotShield", &Manager::RiotShield);
    t.field("ThermalVision", &Manager::ThermalVision);
    t.field("AmmoBag", &Manager::AmmoBag);
    t.field("ProgressBar", &Manager::ProgressBar);
    t.field("GameStarted", &Manager::GameStarted, false);
    t.field("GameEnd", &Manager::GameEnd, false);
    t.field("LevelComplete", &Manager::LevelComplete, false);
    t.field("IntelMode", &Manager::IntelMode, false);
    t.field("BagsCollected", &Manager::BagsCollected, 0);
    t.field("BagsNeeded", &Manager::BagsNeeded, 0);
    t.field("EliminationMode", &Manager::EliminationMode, false);
    t.field("EnemiesKilled", &Manager::EnemiesKilled, 0);
    t.field("EnemiesKilledNeeded", &Manager::EnemiesKilledNeeded, 0);
    t.field("EnemiesSurrenderedKilled", &Manager::EnemiesSurrenderedKilled, 0);
    t.field("levelevent", &Manager::levelevent);
    t.field("crosshair", &Manager::crosshair);
    t.field("PlayerOnLevel", &Manager::PlayerOnLevel, false);
    t.field("tutorial", &Manager::tutorial, false);

    t.invokable("UpdateAbilities", &Manager::UpdateAbilities);
    t.invokable("SetMap", &Manager::SetMap);
    t.invokable("DetectMap", &Manager::DetectMap);
    t.invokable("ExtractNow", &Manager::ExtractNow);
    t.invokable("GotDowned", &Manager::GotDowned);
    t.invokable("PlayersCoverEyes", &Manager::PlayersCoverEyes);
    t.invokable("NotificationClose", &Manager::NotificationClose);
    t.invokable("Pause", &Manager::Pause);
    t.invokable("MainMenu", &Manager::MainMenu);
    t.invokable("MainMenuNow", &Manager::MainMenuNow);
    t.invokable("MainMenuCancel", &Manager::MainMenuCancel);
    t.invokable("RestartNow", &Manager::RestartNow);
    t.invokable("DoubleMoney", &Manager::DoubleMoney);
}

Manager::RaycastSorter::RaycastSorter(const Transform& target) : origin(target.position()) {}
bool Manager::RaycastSorter::operator()(const RaycastHit& a, const RaycastHit& b) const {
    return Vec3::Distance(a.point, origin) < Vec3::Distance(b.point, origin);
}

Manager::ColliderSorter::ColliderSorter(const Transform& target) : origin(target.position()) {}
bool Manager::ColliderSorter::operator()(const Collider* a, const Collider* b) const {
    return Vec3::Distance(a->transform().position(), origin) < Vec3::Distance(b->transform().position(), origin);
}

void Manager::NotificationOpen(const std::string& text, float seconds) {
    if (GameObject* banner = Notification.get()) banner->SetActive(true);
    if (UiText* label = NotificationText.get()) label->text = text;
    CancelInvoke("NotificationClose");
    Invoke("NotificationClose", seconds);
}

void Manager::NotificationClose() {
    if (GameObject* banner = Notification.get()) banner->SetActive(false);
}

void Manager::CrosshairActivate(bool active) {
    if (GameObject* c = crosshair.get()) c->SetActive(active);
}

Vec3 Manager::RaycastEstimate(const Vec3& point, const Vec3& normal) const {
    PhysicsService* physics = world().GetService<PhysicsService>();
    if (!physics) return point;
    RaycastHit hit;
    if (physics->Raycast(point + normal, Vec3{0, -1, 0}, hit, 10.0f, WallFloorOpaqueOnly)) return hit.point;
    return point;
}

void Manager::PlaySound(const std::string& name) {
    if (AudioManager* sounds = audioManager.get()) sounds->Play(name);
}

// The mission flow proper (map choice, start room, start, placing, end and report) follows in the
// mission flow's own change; until then these leave the scene as it is.
void Manager::UpdateAbilities() {}
void Manager::SetMap() {}
void Manager::DetectMap() {}
void Manager::SpawnAlly(GameObject*) {}
void Manager::ExtractNow() {}
void Manager::GotDowned() {}
void Manager::PlayersCoverEyes() {}
void Manager::Pause() {}
void Manager::MainMenu() {}
void Manager::MainMenuNow() {}
void Manager::MainMenuCancel() {}
void Manager::RestartNow() {}
void Manager::DoubleMoney() {}

} // namespace kestrel
