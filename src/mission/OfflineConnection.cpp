#include "mission/OfflineConnection.h"

#include "frontend/ProfileKeys.h"
#include "mission/Manager.h"
#include "platform/core/Log.h"
#include "platform/core/Reflect.h"
#include "platform/core/World.h"
#include "platform/net/RoomService.h"
#include "platform/store/ProfileStore.h"
#include "platform/store/ProfileStoreService.h"
#include "player/Player.h"

namespace kestrel {

void OfflineConnection::Reflect(TypeInfo<OfflineConnection>& t) {
    t.field("playerPrefab", &OfflineConnection::playerPrefab, std::string("Players/Operator"))
        .doc("resource spawned as this peer's player object");
    t.field("spawnPoint", &OfflineConnection::spawnPoint);
    t.field("roomName", &OfflineConnection::roomName, std::string("Offline"));
    t.field("spawned", &OfflineConnection::spawned, false);
}

void OfflineConnection::HandOver() {
    GameObject* go = playerObject.get();
    Player* p = go ? go->GetComponent<Player>() : nullptr;
    if (!p) return;
    handedOver_ = true;
    Manager* m = world().FindObjectOfType<Manager>();
    if (!m || m->Menu || m->player) return;
    log::Info("connection: the operator did not register with the mission controller; registering it");
    m->player = p;
    m->UpdateAbilities();
    m->SetMap();
}

void OfflineConnection::Update() {
    if (spawned) {
        // Once the operator has surely run its start.
        if (!handedOver_ && ++framesSinceSpawn_ >= 2) HandOver();
        return;
    }
    auto* service = world().GetService<net::RoomService>();
    if (!service) {
        log::Error("connection: no room service; the player object cannot be spawned");
        spawned = true;
        return;
    }
    net::RoomClient& client = service->client();
    if (!client.IsConnected()) {
        auto* profile = world().GetService<ProfileStoreService>();
        if (profile && profile->store().GetInt(profile_keys::Offline) != 1)
            log::Warning("connection: only offline play is available here; playing offline");
        client.SetOfflineMode(true);
        return;
    }
    if (client.State() == net::ClientState::ConnectedToMaster) {
        client.CreateRoom(roomName);
        return;
    }
    if (!client.InRoom()) return;
    spawned = true;
    const GameObject* at = spawnPoint.get();
    const Vec3 position = at ? at->transform().position() : transform().position();
    const Quat rotation = at ? at->transform().rotation() : transform().rotation();
    playerObject = service->Spawn(playerPrefab, position, rotation);
    if (!playerObject) log::Error("connection: could not spawn the player object \"{}\"", playerPrefab);
}

} // namespace kestrel
