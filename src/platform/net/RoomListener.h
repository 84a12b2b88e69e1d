#pragma once
// What a room client reports. Every method runs on the main thread, inside RoomClient::Service,
// which the frame calls once before the components update. Override only what you need.
#include <cstdint>
#include <string>

#include "platform/net/Protocol.h"

namespace kestrel::net {

struct RoomPlayer {
    int32_t actorNumber = 0;
    std::string name;
    bool isLocal = false;
};

class RoomListener {
public:
    virtual ~RoomListener() = default;

    // Connection and rooms.
    virtual void OnConnectedToMaster() {}
    /// The connection attempt did not get as far as the master server.
    virtual void OnConnectFailed(DisconnectCause) {}
    /// An established connection ended (also after Disconnect()).
    virtual void OnDisconnected(DisconnectCause) {}
    virtual void OnJoinedRoom() {}
    virtual void OnLeftRoom() {}
    /// `code` is a JoinError value; 32758 means the room does not exist.
    virtual void OnJoinRoomFailed(int16_t /*code*/, const std::string& /*message*/) {}
    virtual void OnJoinRandomFailed(int16_t /*code*/, const std::string& /*message*/) {}
    virtual void OnCreateRoomFailed(int16_t /*code*/, const std::string& /*message*/) {}
    virtual void OnPlayerEntered(const RoomPlayer&) {}
    virtual void OnPlayerLeft(const RoomPlayer&) {}
    virtual void OnMasterSwitched(const RoomPlayer& /*newMaster*/) {}
    /// Only the keys that changed; a None value means the key was removed.
    virtual void OnRoomPropertiesChanged(const PropertyMap& /*changed*/) {}
    /// With automatic scene sync on, the master asked every peer to load this scene.
    virtual void OnSyncedSceneRequested(const std::string& /*scene*/) {}

    // Objects: the game layer turns these into calls, spawned objects and moved transforms.
    virtual void OnRpc(const RpcEvent&) {}
    virtual void OnSpawn(const SpawnEvent&) {}
    virtual void OnDestroy(const DestroyEvent&) {}
    virtual void OnSync(const SyncEvent&) {}
    virtual void OnCustomEvent(const CustomEvent&) {}
};

} // namespace kestrel::net
