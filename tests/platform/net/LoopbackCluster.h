/*
 * Runs several room clients against one in-memory hub in virtual time, so tests need neither
 * sockets nor real waiting. Add creates a client with a recorder attached and starts its
 * connection; nothing arrives until frames are run. Each frame advances the hub, then services and
 * flushes the clients in the order they were added. Tests act through a peer's client and read the
 * outcome from its recorder.
 */
#pragma once
// A handful of room clients on one loopback hub, stepped together frame by frame.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/net/RoomClient.h"

namespace kestrel::net::test {

/// Remembers every callback, in order, for assertions.
struct Recorder : RoomListener {
    int connected = 0, joined = 0, left = 0;
    // Unset means the callback never came. A repeated failure overwrites the earlier code, unlike
    // the lists below, which keep every entry.
    std::optional<int16_t> joinFailed, randomFailed, createFailed;
    std::optional<DisconnectCause> disconnected, connectFailed;
    std::vector<int32_t> entered, leftPlayers, masters;
    std::vector<RpcEvent> rpcs;
    std::vector<SpawnEvent> spawns;
    std::vector<DestroyEvent> destroys;
    std::vector<SyncEvent> syncs;
    std::vector<CustomEvent> customs;
    std::vector<PropertyMap> propertyChanges;
    std::vector<std::string> scenes;

    void OnConnectedToMaster() override { ++connected; }
    void OnConnectFailed(DisconnectCause c) override { connectFailed = c; }
    void OnDisconnected(DisconnectCause c) override { disconnected = c; }
    void OnJoinedRoom() override { ++joined; }
    void OnLeftRoom() override { ++left; }
    void OnJoinRoomFailed(int16_t code, const std::string&) override { joinFailed = code; }
    void OnJoinRandomFailed(int16_t code, const std::string&) override { randomFailed = code; }
    void OnCreateRoomFailed(int16_t code, const std::string&) override { createFailed = code; }
    void OnPlayerEntered(const RoomPlayer& p) override { entered.push_back(p.actorNumber); }
    void OnPlayerLeft(const RoomPlayer& p) override { leftPlayers.push_back(p.actorNumber); }
    void OnMasterSwitched(const RoomPlayer& p) override { masters.push_back(p.actorNumber); }
    void OnRoomPropertiesChanged(const PropertyMap& c) override { propertyChanges.push_back(c); }
    void OnSyncedSceneRequested(const std::string& s) override { scenes.push_back(s); }
    void OnRpc(const RpcEvent& e) override { rpcs.push_back(e); }
    void OnSpawn(const SpawnEvent& e) override { spawns.push_back(e); }
    void OnDestroy(const DestroyEvent& e) override { destroys.push_back(e); }
    void OnSync(const SyncEvent& e) override { syncs.push_back(e); }
    void OnCustomEvent(const CustomEvent& e) override { customs.push_back(e); }
};

// The arrow goes straight to the client, while the recorder is reached with a dot:
// peer->LeaveRoom() but peer.rec.left.
struct Peer {
    std::unique_ptr<RoomClient> client;
    Recorder rec;
    RoomClient* operator->() { return client.get(); }
};

class LoopbackCluster {
public:
    explicit LoopbackCluster(uint64_t seed = 1, LinkConditions link = {}, ServerConfig config = {})
        : net(seed, link, config) {}

    /// A connected client (after `Run`), separated by application id, region and version.
    Peer& Add(const std::string& name, const std::string& appId = "app", const std::string& region = "eu",
              const std::string& version = "1.11") {
        // Peers live on the heap, so the recorder's address and the returned reference stay valid
        // when the vector grows.
        auto p = std::make_unique<Peer>();
        p->client = RoomClient::CreateLoopback(net);
        // The listener is attached before Connect, so it cannot miss an early callback.
        p->client->AddListener(&p->rec);
        p->client->Connect({appId, region, version, name, ""});
        peers.push_back(std::move(p));
        return *peers.back();
    }

    /// Advances virtual time in 16 ms frames, servicing every live client each frame.
    void Run(uint64_t ms) {
        // Rounds up to whole frames: Run(100) makes 7 frames and advances 112 ms.
        for (uint64_t t = 0; t < ms; t += 16) Frame();
    }
    /// Frames until `done` holds; false when `maxMs` pass first.
    bool RunUntil(const std::function<bool()>& done, uint64_t maxMs = 5000) {
        for (uint64_t t = 0; t <= maxMs; t += 16) {
            // Checked before each frame, so a condition that already holds costs no time, and once
            // more after the last frame.
            if (done()) return true;
            Frame();
        }
        return done();
    }
    void Frame() {
        net.Advance(16);
        for (auto& p : peers)
            if (p->client) {
                // Service comes before Flush, so what a callback sends while being serviced can
                // leave in the same frame.
                p->client->Service();
                p->client->Flush();
            }
    }

    // Declared before the peers and therefore destroyed after them, so the hub outlives the
    // clients made on it.
    LoopbackNetwork net;
    std::vector<std::unique_ptr<Peer>> peers;
};

} // namespace kestrel::net::test
