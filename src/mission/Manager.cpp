/*
 * Carries a mission from the start room to the extract offer, one pass per frame in Update. Awake
 * sets up the start room's look and the progress text. Update then polls for the room's map if
 * this peer is waiting, lets the host start the level, and refreshes the objectives line and
 * extract button. Flags such as `starting`, `gameStart` and `GameEnd` hold the state and also give
 * the stage written to the event log. Delayed steps and remote calls go by name, so Reflect has to
 * register them. Other components borrow the banner, crosshair, ground probe, sounds and distance
 * sorters.
 */
#include "mission/Manager.h"

#include <algorithm>
#include <fmt/format.h>

#include "common/DetectObstruction.h"
#include "common/MissionOperator.h"
#include "mission/LevelHolder.h"
#include "mission/ManagerShared.h"
#include "mission/ShowStatusWhenConnecting.h"
#include "platform/core/Log.h"
#include "platform/core/Reflect.h"
#include "platform/core/World.h"
#include "platform/net/NetworkView.h"
#include "platform/net/RoomService.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsService.h"
#include "platform/render/RenderService.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/TextMesh.h"
#include "platform/ui/TouchButtonAnimator.h"
#include "platform/ui/UiText.h"
#include "common/AudioManager.h"

namespace kestrel {

using namespace mission_detail;

namespace {
/// The longest objectives line there can be, with every count at its widest.
constexpr size_t kProgressRoom = 128;
} // namespace

void Manager::Reflect(TypeInfo<Manager>& t) {
    t.field("Menu", &Manager::Menu).doc("menu-scene instance: creation does nothing");
    t.field("TestingAbilities", &Manager::TestingAbilities);
    t.field("DisableCutscene", &Manager::DisableCutscene);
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
    t.field("starting", &Manager::starting);
    t.field("CutsceneHolder", &Manager::CutsceneHolder);
    t.field("gameStart", &Manager::gameStart);
    t.field("AdMoney", &Manager::AdMoney);
    t.field("LevelName", &Manager::LevelName);
    t.field("LevelFinishText", &Manager::LevelFinishText);
    t.field("MoneyEarned", &Manager::MoneyEarned);
    t.field("Kills", &Manager::Kills);
    t.field("Intel_Collected", &Manager::Intel_Collected);
    t.field("Mission_Complete", &Manager::Mission_Complete);
    t.field("Killed_Surrendered_Hostile", &Manager::Killed_Surrendered_Hostile);
    t.field("Rank", &Manager::Rank);
    t.field("UsedRevive", &Manager::UsedRevive);
    t.field("moneyEarned", &Manager::moneyEarned);
    t.field("LevelFinishScreen", &Manager::LevelFinishScreen);
    t.field("KnifeCheckLayerMask", &Manager::KnifeCheckLayerMask);
    t.field("WallFloorGlassAllSolids", &Manager::WallFloorGlassAllSolids);
    t.field("WallFloorOpaqueOnly", &Manager::WallFloorOpaqueOnly);
    t.field("EnemyMainLayer", &Manager::EnemyMainLayer);
    t.field("WallFloorEnemyCollider", &Manager::WallFloorEnemyCollider);
    t.field("PlayerHeadLayer", &Manager::PlayerHeadLayer);
    t.field("CutscenePositions", &Manager::CutscenePositions);
    t.field("levelholder", &Manager::levelholder);
    t.field("levelindex", &Manager::levelindex);
    t.field("nightmode", &Manager::nightmode).doc("0 day, 1 night");
    t.field("NightMaterial", &Manager::NightMaterial);
    t.field("AllyObject", &Manager::AllyObject);
    t.field("player", &Manager::player);
    t.field("classes", &Manager::classes);
    t.field("class_index", &Manager::class_index);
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
    t.field("GameStarted", &Manager::GameStarted);
    t.field("GameEnd", &Manager::GameEnd);
    t.field("LevelComplete", &Manager::LevelComplete);
    t.field("IntelMode", &Manager::IntelMode);
    t.field("BagsCollected", &Manager::BagsCollected);
    t.field("BagsNeeded", &Manager::BagsNeeded);
    t.field("EliminationMode", &Manager::EliminationMode);
    t.field("EnemiesKilled", &Manager::EnemiesKilled);
    t.field("EnemiesArrested", &Manager::EnemiesArrested);
    t.field("EnemiesKilledNeeded", &Manager::EnemiesKilledNeeded);
    t.field("EnemiesSurrenderedKilled", &Manager::EnemiesSurrenderedKilled);
    t.field("levelevent", &Manager::levelevent);
    t.field("crosshair", &Manager::crosshair);
    t.field("PlayerOnLevel", &Manager::PlayerOnLevel);
    t.field("tutorial", &Manager::tutorial);

    // These names are the strings given to Invoke, such as "LoadMap" in Update and
    // "NotificationClose" in NotificationOpen; renaming one here means renaming it there too.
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
    // Registered as rpc rather than invokable because they are sent between peers. RpcAll passes
    // the method as a string, which has to match the name given here.
    t.rpc("StartingSoonRPC", &Manager::StartingSoonRPC);
    t.rpc("MovetoLevelStart", &Manager::MovetoLevelStart);
    t.rpc("PlayersCoverEyesRPC", &Manager::PlayersCoverEyesRPC);
    t.rpc("GotDownedRPC", &Manager::GotDownedRPC);
    t.rpc("GotDownedRPCAll", &Manager::GotDownedRPCAll);
    t.rpc("MissionFailedRPC", &Manager::MissionFailedRPC);
}

// The position is copied once, so the order stays consistent through a sort even if the target
// moves; a sorter kept for later still measures from the old place.
Manager::RaycastSorter::RaycastSorter(const Transform& target) : origin(target.position()) {}
bool Manager::RaycastSorter::operator()(const RaycastHit& a, const RaycastHit& b) const {
    return Vec3::Distance(a.point, origin) < Vec3::Distance(b.point, origin);
}

Manager::ColliderSorter::ColliderSorter(const Transform& target) : origin(target.position()) {}
bool Manager::ColliderSorter::operator()(const Collider* a, const Collider* b) const {
    // Measures to each collider's object position, not to its nearest surface: an object placed 5
    // units off sorts after one at 3, even if its edge is closer. Both pointers must be non-null.
    return Vec3::Distance(a->transform().position(), origin) < Vec3::Distance(b->transform().position(), origin);
}

void Manager::NotificationOpen(std::string_view text, float seconds) {
    if (GameObject* banner = Notification.get()) banner->SetActive(true);
    // Into the label's own text, whose room stays: a banner shown in play builds no string.
    if (UiText* label = NotificationText.get()) label->text.assign(text);
    // Restarts the countdown. Without the cancel, a banner opened 2 seconds into an earlier
    // 3-second one would be closed after 1 second by the old timer.
    CancelInvoke("NotificationClose");
    Invoke("NotificationClose", seconds);
    if (EventLog& events = world().events(); events.on())
        events.Emit(world().time().time(), "banner", {{"text", std::string(text)}, {"seconds", seconds}});
}

// Also the target of the timer set in NotificationOpen. The text stays in the label until another
// banner overwrites it.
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
    // Starting one normal away lifts the ray off the surface. For a floor point at height 0 with
    // an upward unit normal it runs from 1 down to -9; for a point on a wall it starts in front of
    // the wall and finds the floor there, if that is within 10 units.
    if (physics->Raycast(point + normal, Vec3{0, -1, 0}, hit, 10.0f, WallFloorOpaqueOnly)) return hit.point;
    return point;
}

void Manager::PlaySound(const std::string& name) {
    if (AudioManager* sounds = audioManager.get()) sounds->Play(name);
}

bool Manager::IsOffline() const {
    const net::RoomClient* rooms = Rooms(world());
    return !rooms || rooms->OfflineMode();
}

bool Manager::IsHost() const {
    const net::RoomClient* rooms = Rooms(world());
    // With no room client this peer counts as both offline and host, so solo play takes the same
    // start path as a room.
    return !rooms || rooms->IsMasterClient();
}

bool Manager::FromHost(const char* method) const {
    auto* service = world().GetService<net::RoomService>();
    // A sender of 0 means no remote call is running, so local and scheduled calls pass. If the
    // master is actor 1, a call from actor 3 is logged and refused.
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
    // The menu instance stops before anything is looked up or hidden; Update has the same guard.
    if (Menu) return;
    if (auto* render = world().GetService<RenderService>())
        if (render->display().TargetFrameRate() != 60) render->display().SetTargetFrameRate(60);
    // The reference is kept so that CrosshairActivate can show the object again later. When
    // nothing carries the tag, `crosshair` keeps the value it had.
    if (GameObject* c = world().FindWithTag("canvas_crosshair")) {
        crosshair = c;
        c->SetActive(false);
    }
    Show(StartingRoomLight, true);
    pv = GetComponent<net::NetworkView>();
    if (UiText* progress = ProgressBar.get()) {
        progress->text.clear();
        progress->text.reserve(kProgressRoom); // the count reaching two digits mid-mission grows nothing
    }
    Show(ExtractNowButton, false);
    Show(AllyObject, false);
    Show(Kick, false);
    for (RenderSettings* look : world().FindObjectsOfType<RenderSettings>(true)) look->fog = false;
    PrepareReport();
}

// --- The start room, the objectives and the extract offer (every frame) ---

void Manager::Update() {
    if (Menu) return;
    RevealEarningsOnceCommitted();
    CheckDownedWhenSomeoneLeaves();
    // Tested here so that no stage is worked out while the log is off. If it comes on mid-mission,
    // the next frame writes the stage reached by then, unless that was the last one reported.
    if (world().events().on()) ReportStateChange();
    if (waitingForMap_) {
        // A peer that joined before the host wrote the map keeps asking, behind the connecting screen.
        if (ReadRoomMap()) {
            // Cleared before scheduling, so later frames skip this block and do not queue LoadMap
            // again.
            waitingForMap_ = false;
            if (ShowStatusWhenConnecting* status = ssc.get()) status->holdConnectingScreen = false;
            Invoke("LoadMap", 0.1f);
        }
    }
    DetectObstruction* startRoom = detectPlayerStartRoom.get();
    if (startRoom) startRoom->gameObject().SetActive(true);
    // A missing status component counts as zero players, which leaves an occupied start room as
    // the way to start.
    const float players = ssc.get() ? ssc.get()->players : 0.0f;
    // Once `starting` is set, an online room's sign is left as it stands instead of being
    // overwritten with the player count.
    if (IsOffline()) SetLabel(playersReadytext, "Step here to start");
    else if (!starting) SetLabel(playersReadytext, fmt::format("{}/4 Players", players));

    // Needs a level holder, so an occupied start room waits until the map has registered one.
    // Either condition is enough: with 4 players in the room, the start does not depend on the
    // volume.
    if (IsHost() && !starting && levelholder.get()) {
        if ((startRoom && startRoom->Obstruction) || players >= 4.0f) StartLevel();
    }

    if (!IntelMode && !EliminationMode) return;
    if (UiText* progress = ProgressBar.get()) {
        // Written into a local buffer and copied only when it changed: this runs every frame.
        char line[kProgressRoom];
        // Stays 0 until the mission starts, which makes the line empty and clears any earlier
        // text.
        size_t n = 0;
        if (gameStart)
            n = fmt::format_to_n(line, sizeof line, "Hostiles Neutralized {}/{}\nIntel Collected {}/{}", EnemiesKilled,
                                 EnemiesKilledNeeded, BagsCollected, BagsNeeded)
                    .size;
        // fmt reports the length the full text would need, which can exceed the buffer: a
        // 140-character result is viewed as its first 128 characters.
        std::string_view text(line, std::min(n, sizeof line));
        if (progress->text != text) progress->text = text;
    }
    // The denominator counts the hostiles neutralised so far, not the ones needed.
    const float ratio = ObjectiveRatio(5 * EnemiesKilled + 5 * BagsCollected, 5 * BagsNeeded + 5 * EnemiesKilled);
    // The comparison is strict. With 4 bags needed, 1 collected and 4 hostiles neutralised, the
    // amounts are 25 over 40, or 0.625, and the button shows; with 3 hostiles they are 20 over 35,
    // about 0.57, and it stays hidden. The end of the mission hides it whatever the ratio.
    Show(ExtractNowButton, ratio > 0.6f && !GameEnd);
}

} // namespace kestrel

namespace kestrel {

void Manager::ReportStateChange() {
    // The first true condition wins, so later stages are tested before earlier ones: with
    // `starting`, `gameStart` and `PlayerOnLevel` all set, the result is "on_level".
    const std::string_view stage = waitingForMap_ ? "waiting_for_map"
                        : GameEnd      ? (LevelComplete ? "extracted" : "failed")
                        : PlayerOnLevel ? "on_level"
                        : gameStart     ? "started"
                        : starting      ? "starting"
                                        : "start_room";
    if (stage == reportedStage_) return;
    // The view points at a string literal, which lasts for the whole run; a stage name built at
    // run time would leave it dangling.
    reportedStage_ = stage;
    // `levelindex` and `nightmode` are carried along but do not trigger an entry: a change in them
    // alone is not logged.
    world().events().Emit(world().time().time(), "mission_state",
                          {{"stage", std::string(stage)}, {"levelindex", levelindex}, {"nightmode", nightmode}});
}

} // namespace kestrel
