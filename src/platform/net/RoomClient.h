#pragma once
// The room service as the game sees it, below the object model: connection, rooms, properties,
// players and master, remote calls addressed by view id and method name, spawn and destroy events,
// sync snapshots and custom events. One API over three backends: offline (the only peer is master
// and everything runs locally), loopback (in-process hub for tests) and ENet (kestrel-rooms).
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/FlatMap.h"
#include "platform/net/LoopbackNetwork.h"
#include "platform/net/Protocol.h"
#include "platform/net/RoomListener.h"
#include "platform/net/RoomsConfig.h"
#include "platform/net/Transport.h"

namespace kestrel::net {

struct ConnectSettings {
    std::string appId;
    /// "asia", "us" or "eu" (any case); picks the server address from the rooms configuration.
    std::string region;
    std::string gameVersion;
    std::string playerName;
    /// "host:port" to bypass the configuration.
    std::string serverAddress;
};

struct RoomOptions {
    uint8_t maxPlayers = 4;
    bool isOpen = true;
    PropertyMap customProperties;
};

struct RoomInfo {
    std::string name;
    uint8_t maxPlayers = 4;
    bool isOpen = true;
    PropertyMap properties;
};

enum class ClientState : uint8_t { Disconnected, Connecting, ConnectedToMaster, Joining, InRoom };

class RoomClient {
public:
    /// A null transport makes an offline-only client.
    explicit RoomClient(std::unique_ptr<Transport> transport, RoomsConfig config = {});
    ~RoomClient();
    RoomClient(const RoomClient&) = delete;
    RoomClient& operator=(const RoomClient&) = delete;

    /// A client of kestrel-rooms; `timeoutMs` bounds connecting and a silent server.
    static std::unique_ptr<RoomClient> CreateEnet(RoomsConfig config = {}, uint32_t timeoutMs = 3000);
    /// A client that only plays offline (already in offline mode).
    static std::unique_ptr<RoomClient> CreateOffline();
    /// A client on an in-process hub (which must outlive it).
    static std::unique_ptr<RoomClient> CreateLoopback(LoopbackNetwork& network);

    void AddListener(RoomListener* listener);
    void RemoveListener(RoomListener* listener);

    // ---- connection ----
    /// Starts connecting; OnConnectedToMaster or OnConnectFailed follows. False when already connected.
    bool Connect(const ConnectSettings& settings);
    void Disconnect();
    /// Offline mode counts as connected at once (OnConnectedToMaster follows in the next Service),
    /// makes every create, join and random join open a local room, and keeps this peer its master.
    void SetOfflineMode(bool offline);
    bool OfflineMode() const { return offline_ != nullptr; }
    /// Where each region's room server is.
    const RoomsConfig& config() const { return config_; }
    /// Made with a transport that reaches a room server; an offline-only client can only play offline.
    bool HasOnlineBackend() const { return onlineBackend_; }
    /// Round trip and loss to the server (ENet); false offline, on loopback and while not connected.
    bool GetLinkStats(LinkStats& out) const { return !offline_ && online_ && online_->GetLinkStats(out); }
    /// At the master server or in a room; always true offline.
    bool IsConnected() const { return state_ == ClientState::ConnectedToMaster || state_ == ClientState::Joining || state_ == ClientState::InRoom; }
    ClientState State() const { return state_; }

    // ---- rooms ----
    bool JoinRandomRoom();
    /// An empty name lets the server choose one.
    bool CreateRoom(const std::string& name, const RoomOptions& options = {});
    bool JoinRoom(const std::string& name);
    bool LeaveRoom();
    bool InRoom() const { return state_ == ClientState::InRoom; }
    /// Null outside a room.
    const RoomInfo* CurrentRoom() const { return InRoom() ? &room_ : nullptr; }
    /// Merges into the room's properties (a None value removes the key). Applied here at once and
    /// on every peer in server order, so all peers end with the same values.
    bool SetRoomProperties(const PropertyMap& changed);
    const Value* RoomProperty(const std::string& key) const;
    /// A closed room accepts no joins, by name or at random.
    bool SetRoomOpen(bool open);

    // ---- players ----
    int32_t LocalActor() const { return localActor_; }
    int32_t MasterActor() const { return masterActor_; }
    bool IsMasterClient() const { return InRoom() && masterActor_ == localActor_; }
    /// Ordered by actor number. The lobby will list them.
    std::vector<RoomPlayer> Players() const;
    int PlayerCount() const { return static_cast<int>(players_.size()); }
    std::optional<RoomPlayer> FindPlayer(int32_t actor) const;

    // ---- views ----
    /// The owner of a view known to this peer: an actor, 0 for scene views and scene-owned objects.
    std::optional<int32_t> OwnerOf(uint32_t viewId) const;
    /// This peer acts for the view: it owns it, or it is master and the view belongs to the room.
    bool IsMine(uint32_t viewId) const;

    // ---- calls and objects ----
    /// Sends a remote call. For All and AllBuffered this peer's own copy is queued for the next
    /// Service unless `echoToSelf` is false (the object layer runs it inline instead).
    bool SendRpc(uint32_t viewId, std::string_view method, RpcTarget target, const ValueList& args,
                 bool echoToSelf = true);
    /// Announces a spawn and returns its view id (0 on failure). The caller creates its own copy;
    /// the others get OnSpawn, and so do peers that join later.
    uint32_t Spawn(std::string_view path, const Vec3& position, const Quat& rotation, bool sceneOwned = false);
    /// Only for views this peer acts for; the others get OnDestroy and its buffered calls are dropped.
    bool Destroy(uint32_t viewId);
    /// An unreliable snapshot of a view this peer acts for.
    bool SendSync(const Sync& snapshot);
    bool SendCustom(uint8_t code, EventTarget target, std::span<const uint8_t> payload, bool reliable);

    // ---- scene sync ----
    /// When on, the master's LoadSyncedScene reaches every peer as OnSyncedSceneRequested.
    void SetAutomaticallySyncScene(bool on) { autoSyncScene_ = on; }
    bool AutomaticallySyncScene() const { return autoSyncScene_; }
    bool LoadSyncedScene(const std::string& scene);
    static constexpr const char* kScenePropertyKey = "kestrel.scene";

    // ---- frame ----
    /// Receives and dispatches everything that arrived; call once a frame on the main thread.
    void Service();
    /// Pushes this frame's messages onto the wire.
    void Flush();
    uint64_t NowMs() const;

private:
    struct Offline;
    Transport& Active();
    bool SendMessage(const Message& m, bool reliable, const char* what);
    /// Sends what was encoded into sendBytes_.
    bool SendEncoded(bool reliable, const char* what);
    void HandleEvent(TransportEvent& e);
    void HandleMessage(Message& m);
    void Post(std::function<void(RoomListener&)> call);
    template <class Call> void Emit(const Call& call);
    void ResetRoom();
    void SendHello();
    uint32_t NextViewId();
    RoomPlayer PlayerOrUnknown(int32_t actor) const;

    bool onlineBackend_ = false;
    std::unique_ptr<Transport> online_;
    std::unique_ptr<Offline> offline_;
    RoomsConfig config_;
    ConnectSettings settings_;
    ClientState state_ = ClientState::Disconnected;
    DisconnectCause rejectCause_ = DisconnectCause::None;
    std::vector<RoomListener*> listeners_;
    std::vector<std::function<void(RoomListener&)>> pending_;
    std::vector<std::function<void(RoomListener&)>> pendingBatch_;  // what Service runs, kept with pending_
    std::vector<RoomListener*> emitting_;  // the listeners of the emits under way, innermost last
    std::vector<TransportEvent> events_;
    DecodeResult decoded_;  // every message from the server is decoded into this one

    RoomInfo room_;
    int32_t localActor_ = 0;
    int32_t masterActor_ = 0;
    std::map<int32_t, std::string> players_;
    FlatMap<uint32_t, int32_t> views_;  // spawned views known here -> owner (0 scene-owned)
    std::vector<std::pair<uint32_t, uint32_t>> idBlocks_;  // [next, end) ranges still unused, oldest first
    bool idsRequested_ = false;
    bool autoSyncScene_ = false;
    std::vector<uint8_t> sendBytes_;  // every outgoing message is encoded here, its capacity kept
};

} // namespace kestrel::net
