#include "mission/Manager.h"

#include <fmt/format.h>

#include <algorithm>
#include <iterator>
#include <limits>
#include <utility>

#include "ai/DetectObstruction.h"
#include "ai/EnemyAI.h"
#include "frontend/ProfileKeys.h"
#include "mission/LevelHolder.h"
#include "mission/MissionManagerStandIn.h"
#include "mission/MissionMaps.h"
#include "mission/ReflectedCalls.h"
#include "mission/ShowStatusWhenConnecting.h"
#include "platform/core/Log.h"
#include "platform/core/Reflect.h"
#include "platform/core/Scene.h"
#include "platform/core/World.h"
#include "platform/net/NetworkView.h"
#include "platform/net/RoomService.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsService.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderService.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/TextMesh.h"
#include "platform/store/ProfileStore.h"
#include "platform/store/ProfileStoreService.h"
#include "platform/ui/TouchButtonAnimator.h"
#include "platform/ui/UiText.h"
#include "player/FirstPersonBody.h"
#include "player/Player.h"
#include "player/PlayerGFX.h"
#include "weapons/AudioManager.h"
#include "weapons/GunScript.h"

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
    t.invokable("LoadMap", &Manager::LoadMap);
    t.invokable("StartLevel", &Manager::StartLevel);
    t.invokable("StartLevel2", &Manager::StartLevel2);
    t.invokable("MoveToLevelStart2", &Manager::MoveToLevelStart2);
    t.invokable("SetFog", &Manager::SetFog);
    t.invokable("TakeOutGun", &Manager::TakeOutGun);
    t.invokable("OpenNightVision", &Manager::OpenNightVision);
    t.invokable("AbilityAmountCheck", &Manager::AbilityAmountCheck);
    t.invokable("MissionFailed", &Manager::MissionFailed);
    t.invokable("MissionFinish", &Manager::MissionFinish);
    t.rpc("StartingSoonRPC", &Manager::StartingSoonRPC);
    t.rpc("MovetoLevelStart", &Manager::MovetoLevelStart);
    t.rpc("PlayersCoverEyesRPC", &Manager::PlayersCoverEyesRPC);
    t.rpc("GotDownedRPC", &Manager::GotDownedRPC);
    t.rpc("GotDownedRPCAll", &Manager::GotDownedRPCAll);
    t.rpc("MissionFailedRPC", &Manager::MissionFailedRPC);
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

namespace {

constexpr int kMenuScene = 0;
/// Daily-mission progress type of a finished mission.
constexpr int32_t kMissionEnded = 0;
/// Room custom properties naming the map and the time of day.
constexpr const char* kRoomIndexKey = "roomIndex";
constexpr const char* kNightKey = "night";

ProfileStore* Profile(World& world) {
    auto* service = world.GetService<ProfileStoreService>();
    return service ? &service->store() : nullptr;
}

int32_t ProfileInt(World& world, std::string_view key) {
    ProfileStore* store = Profile(world);
    return store ? store->GetInt(key) : 0;
}

void AddToProfile(World& world, std::string_view key, int32_t amount) {
    if (ProfileStore* store = Profile(world)) store->SetInt(key, store->GetInt(key) + amount);
}

net::RoomClient* Rooms(World& world) {
    auto* service = world.GetService<net::RoomService>();
    return service ? &service->client() : nullptr;
}

void Show(const Ref<GameObject>& object, bool on) {
    if (GameObject* go = object.get()) go->SetActive(on);
}

void SetLabel(const Ref<TextMesh>& label, const std::string& text) {
    if (TextMesh* t = label.get()) t->text = text;
}

/// The ratio the extract offer and the rank read, in single precision. A zero denominator gives
/// what the division would: infinity above a positive numerator, not-a-number at 0/0.
float ObjectiveRatio(int32_t numerator, int32_t denominator) {
    if (denominator == 0) {
        if (numerator > 0) return std::numeric_limits<float>::infinity();
        if (numerator < 0) return -std::numeric_limits<float>::infinity();
        return std::numeric_limits<float>::quiet_NaN();
    }
    return static_cast<float>(numerator) / static_cast<float>(denominator);
}

std::string AmountText(int32_t n) { return fmt::format("{}", n); }
std::string AmountText(float n) { return fmt::format("{}", n); }

} // namespace

bool Manager::IsOffline() const {
    const net::RoomClient* rooms = Rooms(world());
    return !rooms || rooms->OfflineMode();
}

bool Manager::IsHost() const {
    const net::RoomClient* rooms = Rooms(world());
    return !rooms || rooms->IsMasterClient();
}

bool Manager::FromHost(const char* method) const {
    auto* service = world().GetService<net::RoomService>();
    if (!service || service->RpcSender() == 0 || service->RpcSender() == service->client().MasterActor()) return true;
    log::Warning("mission: {} from actor {}, who is not the host; ignored", method, service->RpcSender());
    return false;
}

void Manager::RpcAll(const char* method) {
    if (net::NetworkView* view = pv.get()) {
        view->RPC(method, net::RpcTarget::All);
        return;
    }
    // Without a view the call can only run here.
    log::Warning("mission: the controller has no network view; {} runs on this peer only", method);
    CallMethod(method);
}

void Manager::Awake() {
    if (Menu) return;
    if (auto* render = world().GetService<RenderService>())
        if (render->display().TargetFrameRate() != 60) render->display().SetTargetFrameRate(60);
    if (GameObject* c = world().FindWithTag("canvas_crosshair")) {
        crosshair = c;
        c->SetActive(false);
    }
    Show(StartingRoomLight, true);
    pv = GetComponent<net::NetworkView>();
    if (UiText* progress = ProgressBar.get()) progress->text.clear();
    Show(ExtractNowButton, false);
    Show(AllyObject, false);
    Show(Kick, false);
    for (RenderSettings* look : world().FindObjectsOfType<RenderSettings>(true)) look->fog = false;
}

// --- Class and ability slots ---

void Manager::GiveDeveloperKit() {
    kit.GrenadeAmount = kit.FlashAmount = kit.EMPAmount = 100;
    kit.Breach_Amount = kit.WallBreach_Amount = kit.NoiseMakerAmount = kit.AdrenalineHealth_Amount = 100;
    kit.ammoBag_amount = 100;
    kit.DroneAmount = kit.MinicamAmount = kit.ThermalVisionAmount = kit.ShieldHp = 100.0f;
    kit.Breach_Key = KeyCode::Alpha1;
    kit.Grenade_Key = KeyCode::Alpha2;
    kit.Drone_Key = KeyCode::Alpha3;
    kit.MiniCam_Key = KeyCode::Alpha4;
    kit.Flashbang_Key = KeyCode::Alpha5;
    kit.WallBreach_Key = KeyCode::Alpha6;
    kit.AdrenalineHealth_Key = KeyCode::Alpha7;
    kit.RiotShield_Key = KeyCode::Alpha8;
    kit.ThermalVision_Key = KeyCode::Alpha9;
    kit.AmmoBag_Key = KeyCode::Alpha0;
    kit.EMP_Key = KeyCode::T;
    kit.NoiseMaker_Key = KeyCode::N;
}

void Manager::UpdateAbilities() {
    if (TestingAbilities) {
        GiveDeveloperKit();
        return;
    }
    class_index = ProfileInt(world(), profile_keys::CurrentClass);
    levelindex = ProfileInt(world(), profile_keys::CurrentLevelIndex);
    if (levelindex == kTutorialLevel) class_index = 0;
    if (classes.empty()) {
        log::Error("mission: \"{}\" lists no operator classes; the operator keeps its own kit", gameObject().name);
        return;
    }
    // A stale or hand-edited profile may name a class that is not (or no longer) sold.
    if (class_index < 0 || static_cast<size_t>(class_index) >= classes.size()) {
        log::Warning("mission: class {} from the profile is not one of the {} classes; using class 0", class_index,
                     classes.size());
        class_index = 0;
    }
    const ClassObject& c = classes[static_cast<size_t>(class_index)];
    if (Player* p = player.get()) p->health = c.Health;
    kit.GrenadeAmount = c.Grenade_Amount;
    kit.FlashAmount = c.Flashbang_Amount;
    kit.EMPAmount = c.EMP_Amount;
    kit.DroneAmount = static_cast<float>(c.Drone_Amount);
    kit.MinicamAmount = static_cast<float>(c.Minicam_Amount);
    kit.Breach_Amount = c.BreachCharge_Amount;
    kit.WallBreach_Amount = c.WallBreachCharge_Amount;
    kit.NoiseMakerAmount = c.GasGrenade_Amount;
    kit.AdrenalineHealth_Amount = c.AdrenalineHealth_Amount;
    kit.ShieldHp = static_cast<float>(c.RiotShieldHP);
    kit.ThermalVisionAmount = static_cast<float>(c.ThermalVisionAmount);
    kit.ammoBag_amount = c.AmmoBagAmount;

    // The first gadget of the kit goes on slot 1, every later one on slot 2.
    KeyCode OperatorKit::*const keyOrder[] = {
        &OperatorKit::Grenade_Key, &OperatorKit::Flashbang_Key, &OperatorKit::EMP_Key,
        &OperatorKit::Drone_Key, &OperatorKit::MiniCam_Key, &OperatorKit::Breach_Key,
        &OperatorKit::WallBreach_Key, &OperatorKit::NoiseMaker_Key, &OperatorKit::AdrenalineHealth_Key,
        &OperatorKit::RiotShield_Key, &OperatorKit::ThermalVision_Key, &OperatorKit::AmmoBag_Key};
    const bool held[] = {kit.GrenadeAmount > 0, kit.FlashAmount > 0, kit.EMPAmount > 0, kit.DroneAmount > 0,
                         kit.MinicamAmount > 0, kit.Breach_Amount > 0, kit.WallBreach_Amount > 0,
                         kit.NoiseMakerAmount > 0, kit.AdrenalineHealth_Amount > 0, kit.ShieldHp > 0,
                         kit.ThermalVisionAmount > 0, kit.ammoBag_amount > 0};
    bool first = true;
    for (size_t i = 0; i < std::size(keyOrder); ++i) {
        if (!held[i]) continue;
        kit.*keyOrder[i] = first ? KeyCode::Alpha1 : KeyCode::Alpha2;
        first = false;
        RefreshSlots();
    }
    CancelInvoke("AbilityAmountCheck");
    InvokeRepeating("AbilityAmountCheck", 0.0f, 1.0f);
}

void Manager::RefreshSlot(TouchButtonAnimator* slot, KeyCode key) {
    if (!slot) return;
    // This order differs from the one the keys were given in (the wall charge comes later); the last
    // gadget on the slot's key wins.
    const std::pair<KeyCode, const std::string*> order[] = {
        {kit.Grenade_Key, &Grenade}, {kit.Flashbang_Key, &Flashbang}, {kit.EMP_Key, &EMP},
        {kit.Drone_Key, &Drone}, {kit.MiniCam_Key, &Minicam}, {kit.Breach_Key, &BreachCharge},
        {kit.NoiseMaker_Key, &Noisemaker}, {kit.AdrenalineHealth_Key, &AdrenalineHealth},
        {kit.WallBreach_Key, &WallBreachCharge}, {kit.RiotShield_Key, &RiotShield},
        {kit.ThermalVision_Key, &ThermalVision}, {kit.AmmoBag_Key, &AmmoBag}};
    for (const auto& [k, icon] : order)
        if (k == key) slot->neutralSprite = *icon;
}

void Manager::RefreshSlots() {
    RefreshSlot(Ability1.get(), KeyCode::Alpha1);
    RefreshSlot(Ability2.get(), KeyCode::Alpha2);
}

void Manager::AbilityAmountCheck() {
    const std::pair<const std::string*, std::string> amounts[] = {
        {&Grenade, AmountText(kit.GrenadeAmount)}, {&Flashbang, AmountText(kit.FlashAmount)},
        {&EMP, AmountText(kit.EMPAmount)}, {&Drone, AmountText(kit.DroneAmount)},
        {&Minicam, AmountText(kit.MinicamAmount)}, {&BreachCharge, AmountText(kit.Breach_Amount)},
        {&WallBreachCharge, AmountText(kit.WallBreach_Amount)}, {&Noisemaker, AmountText(kit.NoiseMakerAmount)},
        {&AdrenalineHealth, AmountText(kit.AdrenalineHealth_Amount)},
        {&RiotShield, std::string(kit.ShieldHp > 0 ? "1" : "0")},
        {&ThermalVision, AmountText(kit.ThermalVisionAmount)}, {&AmmoBag, AmountText(kit.ammoBag_amount)}};
    auto check = [&](const Ref<TouchButtonAnimator>& slot, const Ref<UiText>& label) {
        const TouchButtonAnimator* button = slot.get();
        UiText* text = label.get();
        if (!button || !text) return;
        for (const auto& [icon, amount] : amounts)
            if (button->neutralSprite == *icon) text->text = amount;
    };
    check(Ability1, Ability1Amount);
    check(Ability2, Ability2Amount);
}

// --- Map choice and registration ---

bool Manager::ReadRoomMap() {
    const net::RoomClient* rooms = Rooms(world());
    if (!rooms) return false;
    const Value* index = rooms->RoomProperty(kRoomIndexKey);
    const Value* night = rooms->RoomProperty(kNightKey);
    if (!index || !night) return false;
    // The host wrote these; anything but a known map and 0 or 1 is not a map this peer can load.
    const int32_t* i = std::get_if<int32_t>(index);
    const int32_t* n = std::get_if<int32_t>(night);
    if (!i || !n || !FindMissionMap(*i) || (*n != 0 && *n != 1)) {
        std::string seen = fmt::format("{} {}, {} {}", kRoomIndexKey, ToString(*index), kNightKey, ToString(*night));
        if (seen != unusableMap_) log::Warning("mission: the room names no map this game has ({}); waiting", seen);
        unusableMap_ = std::move(seen);
        return false;
    }
    levelindex = *i;
    nightmode = *n;
    return true;
}

void Manager::SetMap() {
    if (mapChosen_) {
        log::Warning("mission: the map is already chosen; SetMap ignored");
        return;
    }
    mapChosen_ = true;
    if (!IsHost()) {
        waitingForMap_ = !ReadRoomMap();
        if (ShowStatusWhenConnecting* status = ssc.get()) status->holdConnectingScreen = waitingForMap_;
        if (waitingForMap_) log::Info("mission: the room has no map yet; waiting for the host");
        else Invoke("LoadMap", 0.1f);
        return;
    }
    levelindex = ProfileInt(world(), profile_keys::CurrentLevelIndex);
    nightmode = ProfileInt(world(), profile_keys::NightMode);
    if (ProfileInt(world(), profile_keys::QuickPlay) == 1) {
        levelindex = world().random().Range(0, kLastQuickPlayLevel + 1);
        nightmode = world().random().Range(0, 2);
    }
    if (net::RoomClient* rooms = Rooms(world())) {
        rooms->SetRoomProperties({{kRoomIndexKey, Value(levelindex)}, {kNightKey, Value(nightmode)}});
        rooms->SetAutomaticallySyncScene(false);
    }
    Invoke("LoadMap", 0.1f);
}

void Manager::LoadMap() {
    const MissionMap* map = FindMissionMap(levelindex);
    if (!map) {
        log::Error("mission: level {} has no map scene", levelindex);
        return;
    }
    world().LoadScene(map->scene, LoadSceneMode::Additive);
}

void Manager::DetectMap() {
    LevelHolder* l = levelholder.get();
    if (!l) return;
    if (levelindex < 20) {
        if (GameObject* holder = CutsceneHolder.get()) {
            holder->SetActive(true);
            if (levelindex >= 0 && static_cast<size_t>(levelindex) < CutscenePositions.size())
                holder->transform().SetPosition(CutscenePositions[static_cast<size_t>(levelindex)]);
        }
    }
    levelindex = l->levelindex;
    const MissionMap* map = FindMissionMap(levelindex);
    if (map && map->elimination) {
        EliminationMode = true;
        EnemiesKilledNeeded = static_cast<int32_t>(l->Enemies.size()) - LevelHolder::Removals(l->EnemyDivision, l->Enemies.size());
        BagsNeeded = static_cast<int32_t>(l->Bags.size()) - LevelHolder::Removals(l->BagsDivision, l->Bags.size());
    }
    SetLabel(mapText, "Map :" + l->gameObject().name);
    const net::RoomClient* rooms = Rooms(world());
    if (!rooms || !rooms->IsConnected()) {
        SetLabel(roomcodeText, "Offline");
        SetLabel(serverText, "Offline");
        return;
    }
    SetLabel(roomcodeText, rooms->OfflineMode() ? std::string("Offline") : "Code : " + (Profile(world()) ? Profile(world())->GetText(profile_keys::Code) : std::string()));
    static const char* const servers[] = {"Server : Asia", "Server : US", "Server : EU"};
    const int32_t server = ProfileInt(world(), profile_keys::Server);
    if (server >= 0 && server < 3) SetLabel(serverText, servers[server]);
}

// --- The start room, the objectives and the extract offer (every frame) ---

void Manager::Update() {
    if (Menu) return;
    if (waitingForMap_) {
        // A peer that joined before the host wrote the map keeps asking, behind the connecting screen.
        if (ReadRoomMap()) {
            waitingForMap_ = false;
            if (ShowStatusWhenConnecting* status = ssc.get()) status->holdConnectingScreen = false;
            Invoke("LoadMap", 0.1f);
        }
    }
    DetectObstruction* startRoom = detectPlayerStartRoom.get();
    if (startRoom) startRoom->gameObject().SetActive(true);
    const float players = ssc.get() ? ssc.get()->players : 0.0f;
    if (IsOffline()) SetLabel(playersReadytext, "Step here to start");
    else if (!starting) SetLabel(playersReadytext, fmt::format("{}/4 Players", players));

    if (IsHost() && !starting && levelholder.get()) {
        if ((startRoom && startRoom->Obstruction) || players >= 4.0f) StartLevel();
    }

    if (!IntelMode && !EliminationMode) return;
    if (UiText* progress = ProgressBar.get()) {
        progress->text = gameStart ? fmt::format("Hostiles Neutralized {}/{}\nIntel Collected {}/{}", EnemiesKilled,
                                                 EnemiesKilledNeeded, BagsCollected, BagsNeeded)
                                   : std::string();
    }
    // The denominator counts the hostiles neutralised so far, not the ones needed.
    const float ratio = ObjectiveRatio(5 * EnemiesKilled + 5 * BagsCollected, 5 * BagsNeeded + 5 * EnemiesKilled);
    Show(ExtractNowButton, ratio > 0.6f && !GameEnd);
}

// --- Mission start ---

void Manager::StartLevel() {
    starting = true;
    if (net::RoomClient* rooms = Rooms(world()); rooms && rooms->InRoom()) rooms->SetRoomOpen(false);
    RpcAll("StartingSoonRPC");
    if (DisableCutscene || IsOffline()) StartLevel2();
    else Invoke("StartLevel2", 3.0f);
}

void Manager::StartingSoonRPC() {
    if (!FromHost("StartingSoonRPC")) return;
    SetLabel(playersReadytext, "Game starting");
}

void Manager::StartLevel2() {
    RpcAll("MovetoLevelStart");
    if (LevelHolder* l = levelholder.get()) l->SetupObjects();
}

void Manager::MovetoLevelStart() {
    if (!FromHost("MovetoLevelStart")) return;
    starting = true;
    Show(StartingRoomLight, false);
    gameStart = true;
    GameStarted = true;
    for (EnemyAI* hostile : world().FindObjectsOfType<EnemyAI>(true)) hostile->UpdateLevel(levelindex);
    if (DisableCutscene) {
        Invoke("MoveToLevelStart2", 0.0f);
        return;
    }
    // The intro cutscenes are not built yet: the map's delay still runs before the operator is placed.
    const MissionMap* map = FindMissionMap(levelindex);
    Invoke("MoveToLevelStart2", map ? map->introDelay : 0.0f);
}

void Manager::MoveToLevelStart2() {
    Player* p = player.get();
    if (!p) {
        log::Warning("mission: no local operator to place on the map");
        return;
    }
    p->IsAction = false;
    if (GunScript* gun = p->currentGunScript.get()) gun->fire_timer = -0.5f;
    if (nightmode == 1) Invoke("OpenNightVision", 2.5f);
    Invoke("TakeOutGun", 1.0f);

    LevelHolder* l = levelholder.get();
    std::vector<GameObject*> free;
    if (l)
        for (const Ref<GameObject>& s : l->spawns)
            if (GameObject* go = s.get()) free.push_back(go);
    if (free.empty()) {
        log::Error("mission: the map has no spawn points; the operator stays where it is");
    } else {
        size_t i = static_cast<size_t>(world().random().Range(0, static_cast<int>(free.size())));
        const Transform& spawn = free[i]->transform();
        p->transform().SetPosition(spawn.position() + Vec3{0, 1, 0});
        if (Rigidbody* body = p->rb.get()) body->SetVelocity(Vec3{});
        if (FirstPersonBody* look = p->rbfps.get()) look->ChangeRotation(spawn.rotation());
        else p->transform().SetRotation(spawn.rotation());
        free.erase(free.begin() + static_cast<std::ptrdiff_t>(i));
    }
    GameObject* allySpawn = nullptr;
    if (!free.empty()) allySpawn = free[static_cast<size_t>(world().random().Range(0, static_cast<int>(free.size())))];
    PlayerOnLevel = true;
    SetFog();
    SpawnAlly(allySpawn);
}

void Manager::SetFog() {
    Player* p = player.get();
    Camera* camera = p ? p->cam.get() : nullptr;
    if (!camera) return;
    const int32_t distance = ProfileInt(world(), profile_keys::RenderDistance);
    camera->farClipPlane = distance == 1 ? 35.0f : distance == 2 ? 45.0f : 25.0f;
}

void Manager::TakeOutGun() {
    Player* p = player.get();
    if (GunScript* gun = p ? p->currentGunScript.get() : nullptr) gun->GameStart();
}

void Manager::OpenNightVision() {
    if (Player* p = player.get()) CallIfDeclared(*p, "NightVision");
}

void Manager::SpawnAlly(GameObject* spawn) {
    if (!IsOffline() || levelindex == kTutorialLevel) return;
    GameObject* ally = AllyObject.get();
    if (!ally) return;
    ally->SetActive(true);
    if (spawn) ally->transform().SetPosition(spawn->transform().position());
}

// --- Downed players and failure ---

void Manager::GotDowned() {
    net::NetworkView* view = pv.get();
    if (!view) {
        GotDownedRPC();
        return;
    }
    view->RPC("GotDownedRPC", net::RpcTarget::MasterClient);
    view->RPC("GotDownedRPCAll", net::RpcTarget::Others);
}

void Manager::GotDownedRPCAll() {
    if (!IsOffline()) NotificationOpen("Ally is injured", 2.0f);
}

void Manager::GotDownedRPC() {
    // Only the host decides failure, whoever sends this.
    if (!IsHost()) return;
    const std::vector<PlayerGFX*> avatars = world().FindObjectsOfType<PlayerGFX>();
    const auto down = std::count_if(avatars.begin(), avatars.end(), [](const PlayerGFX* a) { return a->Downed; });
    if (!avatars.empty() && static_cast<size_t>(down) == avatars.size()) MissionFailed();
}

void Manager::MissionFailed() { RpcAll("MissionFailedRPC"); }

void Manager::MissionFailedRPC() {
    if (GameEnd || !FromHost("MissionFailedRPC")) return;
    GameEnd = true;
    LevelComplete = false;
    Invoke("MissionFinish", 2.0f);
}

void Manager::PlayersCoverEyes() { RpcAll("PlayersCoverEyesRPC"); }

void Manager::PlayersCoverEyesRPC() {
    if (Player* p = player.get()) CallIfDeclared(*p, "CoverEyes");
}

// --- The end and the report ---

void Manager::ExtractNow() {
    if (GameEnd) return;
    GameEnd = true;
    LevelComplete = true;
    Invoke("MissionFinish", 2.0f);
}

void Manager::SetFinishText(const Ref<UiText>& line, const std::string& text) {
    if (UiText* t = line.get()) t->text = text;
}

void Manager::MissionFinish() {
    const int32_t K = EnemiesKilled, B = BagsCollected, S = EnemiesSurrenderedKilled, Bn = BagsNeeded;
    Show(LevelFinishScreen, true);
    if (LevelHolder* l = levelholder.get()) SetFinishText(LevelName, l->gameObject().name);
    SetFinishText(Kills, fmt::format("{} Hostiles Neutralized : {} M", K, 5 * K));
    moneyEarned += 5 * K;
    SetFinishText(Intel_Collected, fmt::format("{} Intel Collected : {} M", B, 10 * B));
    moneyEarned += 10 * B;
    SetFinishText(Killed_Surrendered_Hostile,
                  fmt::format("{} Surrendered Hostiles Killed : {}", S, S <= 0 ? "+ Rank" : "- Rank"));
    if (tutorial) {
        SetFinishText(LevelFinishText, "Tutorial Complete");
        SetFinishText(Mission_Complete, "Mission Finished");
        SetFinishText(Rank, "A");
    } else {
        SetFinishText(LevelFinishText, "Mission Report");
        if (LevelComplete) {
            SetFinishText(Mission_Complete, "Mission Complete : 100 M");
            moneyEarned += 100;
            const float r = ObjectiveRatio(5 * B + 5 * K - 5 * S - (UsedRevive ? 30 : 0), 5 * Bn + 5 * K);
            const double rd = r;
            std::string rank = "F";
            if (rd > 0.6) rank = "D";
            if (rd > 0.7) rank = "C";
            if (rd > 0.8) rank = "B";
            if (rd > 0.9) rank = "A";
            if (r >= 1.0f) rank = "S";
            SetFinishText(Rank, rank);
        } else {
            SetFinishText(Mission_Complete, "Mission Fail : 0 M");
            SetFinishText(Rank, "F");
        }
    }
    SetFinishText(MoneyEarned, fmt::format("{} M earned", moneyEarned));
    AddToProfile(world(), profile_keys::Money, moneyEarned);
    AddToProfile(world(), profile_keys::GamesPlayed, 1);
    if (auto* missions = world().FindObjectOfType<MissionManagerStandIn>(true)) missions->CompleteMission(kMissionEnded);
}

void Manager::DoubleMoney() {
    moneyEarned *= 2;
    SetFinishText(MoneyEarned, fmt::format("{} M earned", moneyEarned));
    AddToProfile(world(), profile_keys::Money, moneyEarned / 2);
    Show(AdMoney, false);
}

// --- Leaving ---

void Manager::Pause() {
    if (GameObject* panel = pause.get()) panel->SetActive(!panel->activeSelf());
}

void Manager::MainMenu() {
    world().LoadScene(kMenuScene);
    if (net::RoomClient* rooms = Rooms(world())) rooms->Disconnect();
    if (GameObject* holder = GlobalParent.get()) world().Destroy(holder);
}

void Manager::MainMenuNow() { MainMenu(); }

void Manager::MainMenuCancel() {
    if (net::RoomClient* rooms = Rooms(world())) rooms->Disconnect();
    world().LoadScene(kMenuScene);
    if (GameObject* holder = GlobalParent.get()) world().Destroy(holder);
}

void Manager::RestartNow() {
    const Scene* scene = world().activeScene();
    if (!scene || scene->buildIndex() < 0) {
        log::Warning("mission: the active scene has no build index to restart");
        return;
    }
    world().LoadScene(scene->buildIndex());
}

} // namespace kestrel
