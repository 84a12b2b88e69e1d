#pragma once
// The room server's logic, independent of how bytes travel: membership, separation by application
// id / region / game version, rooms, master election and migration, view ids, the buffered log and
// its replay, limits. The ENet host (kestrel-rooms), the loopback hub and offline mode all run it,
// so every backend behaves alike. It never runs game logic: calls are routed, not interpreted.
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "platform/net/Protocol.h"

namespace kestrel::net {

using PeerId = uint32_t;

struct ServerConfig {
    std::size_t maxRooms = 1000;
    std::size_t maxPeers = 4000;
    /// A connection that has not entered a room this long after connecting is dropped, so idle
    /// connections cannot hold the server's slots (milliseconds; 0 never drops one).
    uint32_t joinDeadlineMs = 10000;
    /// Per-peer token buckets; a peer that empties one is disconnected as a flooder.
    double messagesPerSecond = 600.0;
    double messageBurst = 1200.0;
    double bytesPerSecond = 512.0 * 1024.0;
    double byteBurst = 1024.0 * 1024.0;
    /// Buffered calls and spawns kept per room; beyond this new buffered calls are refused.
    std::size_t maxLogEntries = 8192;
    /// Room each new room sets aside for its log (entries and their encoded bytes) and its spawned
    /// views, so a mission's spawns and buffered calls fit without growing them mid-game. Past it
    /// they still grow, up to maxLogEntries.
    std::size_t logReserveEntries = 128;
    std::size_t logReserveBytes = 8 * 1024;
    /// View-id blocks one actor may claim (each holds kViewIdBlockSize ids).
    std::size_t maxBlocksPerActor = 64;
};

/// How the server reaches its peers. Sending one buffer to several peers lets a transport share it.
class ServerLink {
public:
    virtual ~ServerLink() = default;
    virtual void Send(std::span<const PeerId> peers, std::span<const uint8_t> bytes, bool reliable) = 0;
    /// Ends a peer's connection after what was already sent to it. The server forgets the peer at once.
    virtual void Kick(PeerId peer, DisconnectCause cause) = 0;
};

struct ServerStats {
    uint64_t messagesIn = 0;
    uint64_t messagesForwarded = 0;  // deliveries to peers (one message to three peers counts three)
    uint64_t rejected = 0;           // requests refused without disconnecting
    uint64_t kicked = 0;
};

class RoomServer {
public:
    RoomServer(ServerConfig config, ServerLink& link);
    ~RoomServer();
    RoomServer(const RoomServer&) = delete;
    RoomServer& operator=(const RoomServer&) = delete;

    /// False when the server is at its peer limit; the transport then refuses the connection.
    bool OnPeerConnected(PeerId peer, uint64_t nowMs);
    void OnPeerMessage(PeerId peer, std::span<const uint8_t> bytes, bool reliable, uint64_t nowMs);
    /// A peer left or timed out; its room goes on without it.
    void OnPeerDisconnected(PeerId peer, uint64_t nowMs);
    /// Drops the connections that have not entered a room in time.
    void Tick(uint64_t nowMs);

    std::size_t RoomCount() const { return rooms_.size(); }
    std::size_t PeerCount() const { return peers_.size(); }
    const ServerStats& stats() const { return stats_; }

private:
    struct Room;
    struct Peer;
    using RoomKey = std::tuple<std::string, std::string, std::string, std::string>;  // app, region, version, name

    void Handle(Peer& p, const Message& m, bool reliable);
    void OnHello(Peer& p, const Hello& m);
    void OnCreate(Peer& p, const CreateRoom& m);
    void OnJoin(Peer& p, const JoinRoom& m);
    void OnJoinRandom(Peer& p);
    void OnSetState(Peer& p, const SetRoomState& m);
    void OnRpc(Peer& p, const Rpc& m);
    void OnSpawn(Peer& p, const Spawn& m);
    void OnDestroy(Peer& p, const Destroy& m);
    void OnSync(Peer& p, const Sync& m, bool reliable);
    void OnCustom(Peer& p, const Custom& m, bool reliable);
    void OnRequestViewIds(Peer& p);

    void Enter(Peer& p, Room& room);
    void Leave(Peer& p);
    void Kick(Peer& p, DisconnectCause cause, const std::string& why);
    void FailJoin(Peer& p, JoinOp op, JoinError code, std::string message);
    void Reject(const Peer& p, const char* what, const std::string& why);
    bool GrantBlock(Peer& p, Room& room);
    /// Who may act for a view: its owner, or the master for scene views and scene-owned objects.
    bool Controls(const Room& room, int32_t actor, uint32_t viewId) const;
    bool ViewExists(const Room& room, uint32_t viewId) const;
    void DropView(Room& room, uint32_t viewId);

    void SendTo(const Peer& p, const Message& m);
    void SendToRoom(const Room& room, const Message& m, int32_t except, bool reliable);
    void SendBytes(std::span<const PeerId> peers, std::span<const uint8_t> bytes, bool reliable);
    /// Keeps the spawn or buffered call for `viewId`, encoded in `bytes`, for peers that join later.
    void AppendLog(Room& room, uint32_t viewId, std::span<const uint8_t> bytes);
    /// Everyone in the room but `except` (0: everyone), into scratch_.
    void CollectOthers(const Room& room, int32_t except);

    ServerConfig config_;
    ServerLink& link_;
    std::unordered_map<PeerId, std::unique_ptr<Peer>> peers_;  // lookups only; nothing iterates it
    std::map<RoomKey, std::unique_ptr<Room>> rooms_;
    /// Peers in order of arrival with the time they must have entered a room by.
    std::deque<std::pair<PeerId, uint64_t>> joinDeadlines_;
    uint64_t roomSerial_ = 0;
    ServerStats stats_;
    std::vector<PeerId> scratch_;
    std::vector<uint8_t> relayBytes_;  // reused for every message the server encodes
    DecodeResult decoded_;             // every incoming message is decoded into this one
};

} // namespace kestrel::net
