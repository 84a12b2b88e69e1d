/*
 * Brings this peer from unconnected to standing in its own offline room, one step per Update:
 * switch to offline mode, create the room, then spawn the player object. Each step returns and
 * lets a later Update look at the client's state again, so nothing here waits or blocks. The
 * spawned flag ends the sequence for good.
 */
#include "mission/OfflineConnection.h"

#include "frontend/ProfileKeys.h"
#include "platform/core/Log.h"
#include "platform/core/Reflect.h"
#include "platform/core/World.h"
#include "platform/net/RoomService.h"
#include "platform/store/ProfileStore.h"
#include "platform/store/ProfileStoreService.h"

namespace kestrel {

void OfflineConnection::Reflect(TypeInfo<OfflineConnection>& t) {
    t.field("playerPrefab", &OfflineConnection::playerPrefab, std::string("Player"))
        .doc("resource spawned as this peer's player object");
    t.field("spawnPoint", &OfflineConnection::spawnPoint);
    t.field("roomName", &OfflineConnection::roomName, std::string("Offline"));
    t.field("spawned", &OfflineConnection::spawned, false);
}

void OfflineConnection::Update() {
    if (spawned) return;
    auto* service = world().GetService<net::RoomService>();
    if (!service) {
        log::Error("connection: no room service; the player object cannot be spawned");
        // Set although nothing was spawned, so the error is logged once and not every frame.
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
    // Set before the attempt, so a spawn that fails is logged once and not retried.
    spawned = true;
    // Without a spawn point the player appears at this component's own position and rotation.
    const GameObject* at = spawnPoint.get();
    const Vec3 position = at ? at->transform().position() : transform().position();
    const Quat rotation = at ? at->transform().rotation() : transform().rotation();
    playerObject = service->Spawn(playerPrefab, position, rotation);
    if (!playerObject) log::Error("connection: could not spawn the player object \"{}\"", playerPrefab);
}

} // namespace kestrel
