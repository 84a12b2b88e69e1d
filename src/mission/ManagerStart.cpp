// Choosing and loading the map, its registration, and the start of the mission on every peer.
#include "mission/Manager.h"

#include <fmt/format.h>

#include <algorithm>
#include <filesystem>

#include "common/MissionOperator.h"
#include "common/ProfileKeys.h"
#include "mission/IntroCutscene.h"
#include "mission/LevelHolder.h"
#include "mission/ManagerShared.h"
#include "mission/MissionMaps.h"
#include "common/ReflectedCalls.h"
#include "mission/ShowStatusWhenConnecting.h"
#include "platform/core/Log.h"
#include "platform/core/Resources.h"
#include "platform/render/Camera.h"

namespace kestrel {

using namespace mission_detail;

// --- Map choice and registration ---

bool Manager::ReadRoomMap() {
    const net::RoomClient* rooms = Rooms(world());
    if (!rooms) return false;
    const Value* index = rooms->RoomProperty(kRoomIndexKey);
    const Value* night = rooms->RoomProperty(kNightKey);
    // Until both keys are in the room this returns false without a log line, which SetMap takes as
    // a reason to wait.
    if (!index || !night) return false;
    // The host wrote these; anything but a known map and 0 or 1 is not a map this peer can load.
    const int32_t* i = std::get_if<int32_t>(index);
    const int32_t* n = std::get_if<int32_t>(night);
    // The null tests come first because a property of another type makes get_if return null, and
    // the later tests dereference both pointers.
    if (!i || !n || !FindMissionMap(*i) || (*n != 0 && *n != 1)) {
        std::string seen = fmt::format("{} {}, {} {}", kRoomIndexKey, ToString(*index), kNightKey, ToString(*night));
        // A repeated read of the same bad values warns once; the text is kept in unusableMap_ and
        // only a different pair is logged again.
        if (seen != unusableMap_) log::Warning("mission: the room names no map this game has ({}); waiting", seen);
        unusableMap_ = std::move(seen);
        return false;
    }
    // Both members are written only after every check has passed, so a false return leaves the
    // earlier level and time of day untouched.
    levelindex = *i;
    nightmode = *n;
    return true;
}

// The host picks the map and publishes it as room properties; any other peer reads those
// properties instead. The choice is made once: mapChosen_ is set before the result is known, so a
// second call is refused even while this peer is still waiting.
void Manager::SetMap() {
    if (mapChosen_) {
        log::Warning("mission: the map is already chosen; SetMap ignored");
        return;
    }
    mapChosen_ = true;
    if (!IsHost()) {
        waitingForMap_ = !ReadRoomMap();
        // Assigned in both cases, so a successful read also clears the hold on the connecting
        // screen.
        if (ShowStatusWhenConnecting* status = ssc.get()) status->holdConnectingScreen = waitingForMap_;
        if (waitingForMap_) log::Info("mission: the room has no map yet; waiting for the host");
        else Invoke("LoadMap", 0.1f);
        return;
    }
    levelindex = ProfileInt(world(), profile_keys::CurrentLevelIndex);
    nightmode = ProfileInt(world(), profile_keys::NightMode);
    if (ProfileInt(world(), profile_keys::QuickPlay) == 1) {
        // Drawn among the quick-play maps this build has a scene for: a map still to be built would
        // leave the whole room in the start room. With every scene there, it is the plain draw.
        int32_t playable[kLastQuickPlayLevel + 1];
        int32_t count = 0;
        for (int32_t level = 0; level <= kLastQuickPlayLevel; ++level) {
            const MissionMap* map = FindMissionMap(level);
            std::error_code ec;
            // The error_code overload does not throw on a file system error; such a map simply
            // counts as absent.
            if (map && std::filesystem::is_regular_file(
                           world().resources().root() / "scenes" / (std::string(map->scene) + ".json"), ec))
                playable[count++] = level;
        }
        // The upper bound is exclusive. If only levels 0, 2 and 5 have scenes, count is 3, the
        // draw is 0 to 2, and a draw of 1 picks level 2. With no scenes found, the draw covers
        // every quick-play level and is used as the level itself.
        const int32_t drawn = world().random().Range(0, count > 0 ? count : kLastQuickPlayLevel + 1);
        levelindex = count > 0 ? playable[drawn] : drawn;
        // Quick play also replaces the profile's time of day, with 0 or 1.
        nightmode = world().random().Range(0, 2);
    }
    if (net::RoomClient* rooms = Rooms(world())) {
        // Both values go out as int32_t under the keys ReadRoomMap looks for; another type would
        // be rejected there.
        rooms->SetRoomProperties({{kRoomIndexKey, Value(levelindex)}, {kNightKey, Value(nightmode)}});
        // Each peer loads the map itself through LoadMap, so the room must not sync scenes as
        // well.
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
    // Additive keeps the scenes already loaded in place beside the map.
    world().LoadScene(map->scene, LoadSceneMode::Additive);
}

void Manager::DetectMap() {
    LevelHolder* l = levelholder.get();
    if (!l) return;
    // This block still uses the index the map was chosen by; the holder's own index replaces it
    // just below, so the order matters.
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
        // The target is the list's size less its removals: 12 hostiles with 4 removals need 8. On
        // other maps both targets keep their values.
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
    // A server number outside 0 to 2 leaves the sign as it was.
    if (server >= 0 && server < 3) SetLabel(serverText, servers[server]);
}

// --- Mission start ---

void Manager::StartLevel() {
    starting = true;
    // Closed before the start is announced, so nobody joins a mission already under way.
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
    // Only the peer that runs StartLevel2 sets up the map's objects; the RPC carries just the
    // move.
    if (LevelHolder* l = levelholder.get()) l->SetupObjects();
}

void Manager::MovetoLevelStart() {
    if (!FromHost("MovetoLevelStart")) return;
    starting = true;
    Show(StartingRoomLight, false);
    gameStart = true;
    GameStarted = true;
    // The hostiles sit beside the mission, not below it: they learn the map's index by name.
    std::vector<Component*> hostiles;
    FindAllDeclaring(world(), "UpdateLevel", hostiles);
    for (Component* hostile : hostiles) hostile->CallMethod("UpdateLevel", {Value(levelindex)});
    if (DisableCutscene) {
        Invoke("MoveToLevelStart2", 0.0f);
        return;
    }
    const MissionMap* map = FindMissionMap(levelindex);
    if (map) RequestIntro(map->intro);
    // The move waits for the map's introDelay and not for the intro itself, so it happens even
    // when RequestIntro finds none. An unknown map gets no delay.
    Invoke("MoveToLevelStart2", map ? map->introDelay : 0.0f);
}

void Manager::RequestIntro(IntroKind kind) {
    IntroCutscene* intro = world().FindObjectOfType<IntroCutscene>(true);
    if (!intro) {
        log::Debug("mission: no intro in the scene; only its delay runs");
        return;
    }
    switch (kind) {
    case IntroKind::Helicopter: intro->Play = true; break;
    case IntroKind::Plane: intro->PlayPlaneCutscene = true; break;
    case IntroKind::Ship: intro->PlayShipCutscene = true; break;
    case IntroKind::Crash: intro->PlayCrashCutscene = true; break;
    case IntroKind::Clinic: intro->StartClinicCutscene(); break;
    case IntroKind::Restaurant: intro->StartRestoCutscene(); break;
    case IntroKind::Subway: intro->StartSubwayCutscene(); break;
    case IntroKind::Tutorial: intro->StartTutorialCutscene(); break;
    }
}

// Without an operator nothing below runs, so PlayerOnLevel stays unset and neither the view
// distance nor the ally is handled.
void Manager::MoveToLevelStart2() {
    MissionOperator* p = player.get();
    if (!p) {
        log::Warning("mission: no local operator to place on the map");
        return;
    }
    p->LeaveStartRoom();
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
        p->PlaceAt(spawn.position() + Vec3{0, 1, 0}, spawn.rotation());
        // The operator's spawn leaves the list so the ally cannot draw it. With a single spawn the
        // list is now empty and allySpawn stays null.
        free.erase(free.begin() + static_cast<std::ptrdiff_t>(i));
    }
    GameObject* allySpawn = nullptr;
    if (!free.empty()) allySpawn = free[static_cast<size_t>(world().random().Range(0, static_cast<int>(free.size())))];
    PlayerOnLevel = true;
    SetFog();
    SpawnAlly(allySpawn);
}

// Sets the camera's far clip distance from the profile: 1 gives 35, 2 gives 45, and any other
// value, including the 0 read without a profile, gives 25.
void Manager::SetFog() {
    MissionOperator* p = player.get();
    Camera* camera = p ? p->ViewCamera() : nullptr;
    if (!camera) return;
    const int32_t distance = ProfileInt(world(), profile_keys::RenderDistance);
    camera->desc.farClip = distance == 1 ? 35.0f : distance == 2 ? 45.0f : 25.0f;
}

void Manager::TakeOutGun() {
    if (MissionOperator* p = player.get()) p->ReadyGun();
}

void Manager::OpenNightVision() {
    if (MissionOperator* p = player.get()) CallIfDeclared(*p, "NightVision");
}

// The ally joins only offline and outside the tutorial. A null spawn leaves it at its own
// position, which is still passed on to the operator.
void Manager::SpawnAlly(GameObject* spawn) {
    if (!IsOffline() || levelindex == kTutorialLevel) return;
    GameObject* ally = AllyObject.get();
    if (!ally) return;
    ally->SetActive(true);
    const Vec3 at = spawn ? spawn->transform().position() : ally->transform().position();
    ally->transform().SetPosition(at);
    // The player places it and takes command of it.
    if (MissionOperator* p = player.get()) CallIfDeclared(*p, "TeleportAI", {Value(at)});
}

} // namespace kestrel
