#include "platform/net/RoomClient.h"

#include <algorithm>
#include <limits>

#include "platform/core/Log.h"
#include "platform/net/EnetTransport.h"

namespace kestrel::net {

namespace {
/// Ask for more view ids while this many are left, so spawning never waits on the server.
constexpr uint32_t kViewIdLowWater = 200;

/// Stands in when a client is made without an online backend (offline-only builds and tests).
class NoTransport final : public Transport {
public:
    // Failing here makes RoomClient::Connect stay Disconnected and post OnConnectFailed, so a
    // client without a backend takes the same path as one with a bad address.
    bool Connect(const std::string&, std::string& error) override {
        error = "this client has no online backend";
        return false;
    }
    void Disconnect() override {}
    bool Send(std::span<const uint8_t>, bool) override { return false; }
    void Poll(std::vector<TransportEvent>&) override {}
    void Flush() override {}
    uint64_t NowMs() const override { return 0; }
};

} // namespace

/// The offline hub serves one peer for as long as a mission lasts, on a clock that does not run: a
/// flood bucket would never refill and would end the mission after its burst, and a full buffered
/// log would refuse the calls (intel taken, deaths) the mission counts by. Neither limit applies.
/// Its one room keeps every hit and spawn of the mission, so it sets aside room for a long one.
static ServerConfig OfflineServerConfig() {
    ServerConfig c;
    c.messagesPerSecond = c.messageBurst = std::numeric_limits<double>::infinity();
    c.bytesPerSecond = c.byteBurst = std::numeric_limits<double>::infinity();
    c.maxLogEntries = std::numeric_limits<std::size_t>::max();
    c.joinDeadlineMs = 0;
    c.logReserveEntries = 1024;
    c.logReserveBytes = 32 * 1024;
    return c;
}

/// Offline play runs the same server logic on a private, instant hub.
struct RoomClient::Offline {
    // Declared before the transport because the transport is created from it; members are
    // destroyed in reverse order, so the hub also outlives its transport.
    LoopbackNetwork network{0, {}, OfflineServerConfig()};
    std::unique_ptr<Transport> transport = network.CreateTransport();
};

/// Spawned views known at once (players, their gear, bullets in flight), view-id blocks held, and
/// events arriving in one frame.
constexpr std::size_t kViewsReserved = 128;
constexpr std::size_t kIdBlocksReserved = 4;
constexpr std::size_t kEventsReserved = 64;

RoomClient::RoomClient(std::unique_ptr<Transport> transport, RoomsConfig config)
    : onlineBackend_(transport != nullptr), online_(transport ? std::move(transport) : std::make_unique<NoTransport>()),
      config_(std::move(config)) {
    views_.reserve(kViewsReserved);
    idBlocks_.reserve(kIdBlocksReserved);
    events_.reserve(kEventsReserved);
    ReserveKept(decoded_);
}

// Defined here because Offline is a complete type only in this source file, and destroying the
// pointer to it needs the full definition.
RoomClient::~RoomClient() = default;

std::unique_ptr<RoomClient> RoomClient::CreateEnet(RoomsConfig config, uint32_t timeoutMs) {
    return std::make_unique<RoomClient>(std::make_unique<EnetTransport>(timeoutMs), std::move(config));
}

// The client is already in ConnectedToMaster on return. OnConnectedToMaster is only queued, so a
// listener added before the first Service still receives it.
std::unique_ptr<RoomClient> RoomClient::CreateOffline() {
    auto client = std::make_unique<RoomClient>(nullptr);
    client->SetOfflineMode(true);
    return client;
}

std::unique_ptr<RoomClient> RoomClient::CreateLoopback(LoopbackNetwork& network) {
    return std::make_unique<RoomClient>(network.CreateTransport());
}

// Offline mode takes precedence. Look the transport up for each use rather than keeping the
// reference: leaving offline mode destroys the hub and its transport.
Transport& RoomClient::Active() { return offline_ ? *offline_->transport : *online_; }

// Offline and online time come from different clocks, so times taken on either side of a mode
// switch cannot be compared.
uint64_t RoomClient::NowMs() const { return offline_ ? offline_->transport->NowMs() : online_->NowMs(); }

// Null and duplicate pointers are ignored, so a listener added twice is still called once per
// event. The list does not own its listeners; they must be removed before they are destroyed.
void RoomClient::AddListener(RoomListener* listener) {
    if (listener && std::find(listeners_.begin(), listeners_.end(), listener) == listeners_.end())
        listeners_.push_back(listener);
}

void RoomClient::RemoveListener(RoomListener* listener) { std::erase(listeners_, listener); }

// The call runs in a later Service, after the posting function has returned, so anything it needs
// must be captured by value.
void RoomClient::Post(std::function<void(RoomListener&)> call) { pending_.push_back(std::move(call)); }

template <class Call> void RoomClient::Emit(const Call& call) {
    // A listener may add or remove listeners from inside a callback; only those still present are called.
    // The listeners at the start are copied to the end of a kept list; an emit from inside a callback
    // copies its own after them and takes them off again.
    const std::size_t first = emitting_.size();
    emitting_.insert(emitting_.end(), listeners_.begin(), listeners_.end());
    const std::size_t last = emitting_.size();
    // Walks by index because an emit nested in a callback can grow the list and move its storage.
    // With two listeners the outer emit uses slots 0 and 1, a nested one slots 2 and 3, and the
    // nested one then shrinks the list back to 2.
    for (std::size_t i = first; i < last; ++i) {
        RoomListener* l = emitting_[i];
        // Checked just before each call, since an earlier callback may have removed this listener.
        // One added during the emit is not in the copied range and first hears the next event.
        if (std::find(listeners_.begin(), listeners_.end(), l) != listeners_.end()) call(*l);
    }
    emitting_.resize(first);
}

// Clears room data without touching state_ or notifying anyone. Callers set the state themselves,
// and those that report leaving read InRoom() first. Clearing idsRequested_ lets the next room ask
// for ids even if the last request went unanswered.
void RoomClient::ResetRoom() {
    room_ = RoomInfo{};
    localActor_ = 0;
    masterActor_ = 0;
    players_.clear();
    views_.clear();
    idBlocks_.clear();
    idsRequested_ = false;
}

// ---- connection ----

bool RoomClient::Connect(const ConnectSettings& settings) {
    // True means only that an attempt has started; the outcome arrives through a listener
    // callback. Refusals for offline mode or an existing connection post nothing, while a missing
    // or unusable address also posts OnConnectFailed.
    if (offline_) {
        log::Warning("rooms: Connect ignored in offline mode");
        return false;
    }
    if (state_ != ClientState::Disconnected) {
        log::Warning("rooms: Connect ignored, already connected or connecting");
        return false;
    }
    // Kept because the hello is sent later, when the transport reports the connection. The old
    // reject cause is cleared so that a previous refusal is not reported as the reason this
    // attempt ends.
    settings_ = settings;
    rejectCause_ = DisconnectCause::None;
    std::string address = settings.serverAddress;
    // An address given in the settings wins; the region is looked up only when there is none.
    if (address.empty()) {
        auto found = config_.AddressOf(settings.region);
        if (!found) {
            log::Error("rooms: no server address for region \"{}\"", settings.region);
            Post([](RoomListener& l) { l.OnConnectFailed(DisconnectCause::InvalidAddress); });
            return false;
        }
        address = *found;
    }
    std::string error;
    if (!online_->Connect(address, error)) {
        log::Error("rooms: cannot connect to {}: {}", address, error);
        Post([](RoomListener& l) { l.OnConnectFailed(DisconnectCause::InvalidAddress); });
        return false;
    }
    state_ = ClientState::Connecting;
    return true;
}

void RoomClient::SendHello() {
    SendMessage(Hello{settings_.appId, settings_.region, settings_.gameVersion, settings_.playerName}, true, "hello");
}

void RoomClient::Disconnect() {
    if (state_ == ClientState::Disconnected && !offline_) return;
    // Read before the state and room are cleared, since it decides whether OnLeftRoom is posted
    // ahead of OnDisconnected.
    bool wasInRoom = InRoom();
    Active().Disconnect();
    Active().Flush();
    state_ = ClientState::Disconnected;
    ResetRoom();
    // Must come after the last use of Active(), which refers into this object. Disconnecting
    // therefore also ends offline mode.
    if (offline_) offline_.reset();
    if (wasInRoom) Post([](RoomListener& l) { l.OnLeftRoom(); });
    Post([](RoomListener& l) { l.OnDisconnected(DisconnectCause::ClientDisconnect); });
}

void RoomClient::SetOfflineMode(bool offline) {
    if (offline == OfflineMode()) return;
    if (offline) {
        if (state_ != ClientState::Disconnected) {
            online_->Disconnect();
            ResetRoom();
        }
        // The private hub needs no waiting: the hello goes out at once and the state jumps
        // straight to ConnectedToMaster, so a room can be created in the same frame. The hub's own
        // Connected and Welcome events arrive later and are ignored because the state is no longer
        // Connecting.
        offline_ = std::make_unique<Offline>();
        std::string unused;
        offline_->transport->Connect("", unused);
        // The server checks the application id, region and version of a hello, so placeholders
        // fill in when no settings were given. The player name is kept.
        if (settings_.appId.empty()) settings_ = {"offline", "offline", "offline", settings_.playerName, ""};
        SendHello();
        state_ = ClientState::ConnectedToMaster;
        Post([](RoomListener& l) { l.OnConnectedToMaster(); });
    } else {
        bool wasInRoom = InRoom();
        offline_.reset();
        state_ = ClientState::Disconnected;
        ResetRoom();
        if (wasInRoom) Post([](RoomListener& l) { l.OnLeftRoom(); });
    }
}

// ---- rooms ----

bool RoomClient::CreateRoom(const std::string& name, const RoomOptions& options) {
    // A true result means the request was sent; OnJoinedRoom or a failure callback brings the
    // answer. The state becomes Joining only after a successful send, which blocks a second
    // request until the first is answered.
    if (state_ != ClientState::ConnectedToMaster) {
        log::Warning("rooms: CreateRoom needs a connection and no room");
        return false;
    }
    if (!SendMessage(net::CreateRoom{name, options.maxPlayers, options.isOpen, options.customProperties}, true,
                     "room creation"))
        return false;
    state_ = ClientState::Joining;
    return true;
}

bool RoomClient::JoinRoom(const std::string& name) {
    // The private hub has no other peer who could have made a room, so joining sends a create
    // request instead.
    if (offline_) return CreateRoom(name);
    if (state_ != ClientState::ConnectedToMaster) {
        log::Warning("rooms: JoinRoom needs a connection and no room");
        return false;
    }
    if (!SendMessage(net::JoinRoom{name}, true, "join")) return false;
    state_ = ClientState::Joining;
    return true;
}

bool RoomClient::JoinRandomRoom() {
    if (offline_) return CreateRoom("");
    if (state_ != ClientState::ConnectedToMaster) {
        log::Warning("rooms: JoinRandomRoom needs a connection and no room");
        return false;
    }
    if (!SendMessage(JoinRandom{}, true, "random join")) return false;
    state_ = ClientState::Joining;
    return true;
}

bool RoomClient::LeaveRoom() {
    if (!InRoom()) return false;
    // Leaving does not wait for the server. The local room is dropped at once and another may be
    // requested right away; traffic still under way for the old room is discarded by the InRoom()
    // check in HandleMessage.
    SendMessage(net::LeaveRoom{}, true, "leave");
    ResetRoom();
    state_ = ClientState::ConnectedToMaster;
    Post([](RoomListener& l) { l.OnLeftRoom(); });
    return true;
}

bool RoomClient::SetRoomProperties(const PropertyMap& changed) {
    if (!InRoom()) {
        log::Warning("rooms: room properties can only be set in a room");
        return false;
    }
    SetRoomState m;
    m.properties = changed;
    // The local copy changes only once the message has been sent, and then without waiting for the
    // server. A None value removes its key: {a:1, b:2} changed by {a:None, c:3} becomes {b:2,
    // c:3}. RoomStateChanged applies the same merge to changes from the server.
    if (!SendMessage(m, true, "property change")) return false;
    for (const auto& [k, v] : changed) {
        if (std::holds_alternative<std::monostate>(v)) room_.properties.erase(k);
        else room_.properties[k] = v;
    }
    return true;
}

// The pointer refers into the local property map. Read it at once and do not keep it across
// Service, a property change or leaving the room, which can destroy the value.
const Value* RoomClient::RoomProperty(const std::string& key) const {
    if (!InRoom()) return nullptr;
    auto it = room_.properties.find(key);
    return it == room_.properties.end() ? nullptr : &it->second;
}

bool RoomClient::SetRoomOpen(bool open) {
    if (!InRoom()) return false;
    SetRoomState m;
    // Without this flag the message would count as a pure property change and its isOpen value
    // would not be meant as a request.
    m.setOpen = true;
    m.isOpen = open;
    if (!SendMessage(m, true, "open flag")) return false;
    room_.isOpen = open;
    return true;
}

bool RoomClient::LoadSyncedScene(const std::string& scene) {
    if (!IsMasterClient()) {
        log::Warning("rooms: only the master chooses the synced scene");
        return false;
    }
    // The scene travels as an ordinary room property, so present peers see it as a change and
    // later ones find it on joining. The master gets no OnSyncedSceneRequested for its own choice
    // and has to load the scene itself.
    return SetRoomProperties({{kScenePropertyKey, scene}});
}

// ---- players and views ----

std::vector<RoomPlayer> RoomClient::Players() const {
    std::vector<RoomPlayer> out;
    out.reserve(players_.size());
    for (const auto& [actor, name] : players_) out.push_back({actor, name, actor == localActor_});
    return out;
}

std::optional<RoomPlayer> RoomClient::FindPlayer(int32_t actor) const {
    auto it = players_.find(actor);
    if (it == players_.end()) return std::nullopt;
    return RoomPlayer{actor, it->second, actor == localActor_};
}

// Lets the leave and master callbacks carry the actor number, with an empty name, even when the
// actor is not in the player list.
RoomPlayer RoomClient::PlayerOrUnknown(int32_t actor) const {
    auto p = FindPlayer(actor);
    return p ? *p : RoomPlayer{actor, "", false};
}

// An owner of 0 means the room, while no value means the view is unknown. Ids 1 to 999 belong to
// the room without being tracked, so 999 gives 0 and 1000 is looked up in views_.
std::optional<int32_t> RoomClient::OwnerOf(uint32_t viewId) const {
    if (viewId != 0 && viewId < kFirstSpawnedViewId) return 0;
    auto it = views_.find(viewId);
    if (it == views_.end()) return std::nullopt;
    return it->second;
}

// Room-owned views count as the master's, so control of them follows the master role with no
// change to views_. View 12 is the master's; view 1005 spawned by actor 3 is actor 3's alone.
bool RoomClient::IsMine(uint32_t viewId) const {
    if (!InRoom()) return false;
    auto owner = OwnerOf(viewId);
    return owner && (*owner == localActor_ || (*owner == 0 && IsMasterClient()));
}

// ---- calls and objects ----

bool RoomClient::SendMessage(const Message& m, bool reliable, const char* what) {
    Encode(m, sendBytes_);
    return SendEncoded(reliable, what);
}

// Sends whatever was last encoded into sendBytes_, so nothing may encode another message between
// filling the buffer and this call. Both limits are inclusive: 65536 bytes still go out, and 1200
// bytes keep the requested mode while 1201 are forced to reliable.
bool RoomClient::SendEncoded(bool reliable, const char* what) {
    const std::vector<uint8_t>& bytes = sendBytes_;
    if (bytes.size() > kMaxMessageBytes) {
        log::Error("rooms: {} of {} bytes is over the {} byte message limit; not sent", what, bytes.size(),
                   kMaxMessageBytes);
        return false;
    }
    // Large messages must not be dropped piecemeal: reliable delivery fragments and reassembles them.
    if (bytes.size() > kReliableThresholdBytes) reliable = true;
    if (!Active().Send(bytes, reliable)) {
        log::Warning("rooms: {} not sent: no connection", what);
        return false;
    }
    return true;
}

bool RoomClient::SendRpc(uint32_t viewId, std::string_view method, RpcTarget target, const ValueList& args,
                         bool echoToSelf) {
    if (!InRoom()) {
        log::Warning("rooms: call \"{}\" outside a room", method);
        return false;
    }
    // Refused here with a log entry, because the receiving decoder enforces the same name and
    // argument limits and would reject the whole message.
    if (!IsValidIdentifier(method, kMaxNameBytes) || args.size() > kMaxArgs || viewId == 0) {
        log::Error("rooms: call \"{}\" on view {} with {} arguments is not valid", method, viewId, args.size());
        return false;
    }
    for (const Value& v : args) {
        if (std::holds_alternative<std::monostate>(v)) {
            log::Error("rooms: call \"{}\" has an empty argument", method);
            return false;
        }
    }
    EncodeRpc(viewId, method, target, args, sendBytes_);
    if (!SendEncoded(true, "call")) return false;
    // Of the targets that include the sender, these two are delivered locally, on the next
    // Service. AllBufferedViaServer is left out because the server sends it back in the shared
    // order; an echo would run it twice.
    if (echoToSelf && (target == RpcTarget::All || target == RpcTarget::AllBuffered)) {
        // Owns copies of the method name and arguments, as the caller's may be gone by the time
        // the queued call runs.
        RpcEvent echo{localActor_, Rpc{viewId, std::string(method), target, args}};
        Post([echo](RoomListener& l) { l.OnRpc(echo); });
    }
    return true;
}

// Takes ids from blocks held as a next id and an exclusive end, dropping used-up blocks from the
// front. Returns 0 when none are left. An id handed out is not taken back, even if the spawn using
// it fails to send.
uint32_t RoomClient::NextViewId() {
    while (!idBlocks_.empty() && idBlocks_.front().first >= idBlocks_.front().second) idBlocks_.erase(idBlocks_.begin());
    uint32_t left = 0;
    for (const auto& [next, end] : idBlocks_) left += end - next;
    // Asks early and once: idsRequested_ is set only if the request was sent, and stays set until
    // ViewIds arrives. With a single block 1000 to 2000, 801 ids have been taken when 199 remain,
    // so the request goes out with the next call, which still returns 1801.
    if (left < kViewIdLowWater && !idsRequested_ && SendMessage(RequestViewIds{}, true, "view-id request"))
        idsRequested_ = true;
    if (idBlocks_.empty()) return 0;
    return idBlocks_.front().first++;
}

uint32_t RoomClient::Spawn(std::string_view path, const Vec3& position, const Quat& rotation, bool sceneOwned) {
    if (!InRoom()) {
        log::Warning("rooms: cannot spawn \"{}\" outside a room", path);
        return 0;
    }
    if (!IsValidResourcePath(path)) {
        log::Error("rooms: \"{}\" is not a resource path", path);
        return 0;
    }
    if (sceneOwned && !IsMasterClient()) {
        log::Warning("rooms: only the master spawns scene objects (\"{}\")", path);
        return 0;
    }
    // Has to run before EncodeSpawn: it may send a request for ids, which overwrites the shared
    // sendBytes_.
    uint32_t viewId = NextViewId();
    if (viewId == 0) {
        log::Error("rooms: out of view ids; \"{}\" not spawned", path);
        return 0;
    }
    EncodeSpawn(viewId, path, position, rotation, sceneOwned, sendBytes_);
    if (!SendEncoded(true, "spawn")) return 0;
    // Recorded as soon as the spawn is sent, so IsMine, SendSync and Destroy accept the new id
    // without waiting for the server. Owner 0 hands a scene object to whoever is master.
    views_[viewId] = sceneOwned ? 0 : localActor_;
    return viewId;
}

bool RoomClient::Destroy(uint32_t viewId) {
    // Scene-file ids are refused even for the master, for whom IsMine is true. The master may
    // still destroy scene objects that were spawned, as their ids start at 1000.
    if (!IsMine(viewId) || viewId < kFirstSpawnedViewId) {
        log::Warning("rooms: view {} is not a spawned object this peer controls; not destroyed", viewId);
        return false;
    }
    EncodeDestroy(viewId, sendBytes_);
    if (!SendEncoded(true, "destroy")) return false;
    views_.erase(viewId);
    return true;
}

bool RoomClient::SendSync(const Sync& snapshot) {
    if (!IsMine(snapshot.viewId)) return false;
    if (snapshot.params.size() > kMaxSyncParams) {
        log::Error("rooms: {} animator parameters on view {}, at most {} travel", snapshot.params.size(),
                   snapshot.viewId, kMaxSyncParams);
        return false;
    }
    // Sent unreliably because a lost snapshot is replaced by the next one; only a snapshot above
    // the reliable threshold is upgraded.
    return SendMessage(snapshot, false, "sync");
}

bool RoomClient::SendCustom(uint8_t code, EventTarget target, std::span<const uint8_t> payload, bool reliable) {
    if (!InRoom()) return false;
    // The limit is 65536 - 16 = 65520 bytes, which leaves space for the version, type and other
    // fields within the message ceiling.
    if (payload.size() > kMaxCustomPayload) {
        log::Error("rooms: event payload of {} bytes is over the limit of {}", payload.size(), kMaxCustomPayload);
        return false;
    }
    return SendMessage(Custom{code, target, {payload.begin(), payload.end()}}, reliable, "event");
}

// ---- frame ----

void RoomClient::Service() {
    // Calls posted while these run wait for the next Service. Swapped with a kept batch, so neither
    // list gives its memory back.
    pendingBatch_.clear();
    // Queued calls run before the transport is polled, so listeners hear the results of earlier
    // game calls before anything newly arrived. Listeners must not call Service themselves, since
    // it would clear the lists being walked here.
    pendingBatch_.swap(pending_);
    for (auto& call : pendingBatch_) Emit(call);
    pendingBatch_.clear();
    events_.clear();
    Active().Poll(events_);
    for (TransportEvent& e : events_) HandleEvent(e);
    // Handled: the backend may reuse their buffers for what arrives next.
    Active().Reclaim(events_);
}

void RoomClient::Flush() { Active().Flush(); }

void RoomClient::HandleEvent(TransportEvent& e) {
    switch (e.kind) {
    case TransportEvent::Kind::Connected:
        // In offline mode the hello has already been sent and the state is past Connecting, so
        // this event must not send a second one.
        if (state_ == ClientState::Connecting) SendHello();
        break;
    case TransportEvent::Kind::Disconnected: {
        // Our own Disconnect() already reported; a late acknowledgement adds nothing.
        if (e.cause == DisconnectCause::ClientDisconnect || state_ == ClientState::Disconnected) break;
        // A Rejected message received earlier names the real reason, so it wins over the
        // transport's. After a ServerFull rejection, listeners get ServerFull whatever cause this
        // event carries.
        DisconnectCause cause = rejectCause_ != DisconnectCause::None ? rejectCause_ : e.cause;
        // Taken before the state is overwritten: a connection that ends before Welcome is reported
        // as OnConnectFailed, a later one as OnDisconnected.
        bool reachedMaster = state_ != ClientState::Connecting;
        bool wasInRoom = InRoom();
        state_ = ClientState::Disconnected;
        ResetRoom();
        log::Warning("rooms: connection ended: {}", CauseName(cause));
        if (wasInRoom) Emit([](RoomListener& l) { l.OnLeftRoom(); });
        if (reachedMaster) Emit([cause](RoomListener& l) { l.OnDisconnected(cause); });
        else Emit([cause](RoomListener& l) { l.OnConnectFailed(cause); });
        break;
    }
    case TransportEvent::Kind::Message: {
        // Reused for each message, so references passed to listeners hold only until the next
        // decode; a listener that needs the data longer must copy it.
        DecodeResult& d = decoded_;
        if (!Decode(e.bytes, d)) {
            log::Warning("rooms: dropped a malformed message from the server: {}", d.error);
            break;
        }
        // The decoder accepts both directions, so a well-formed message of the wrong one is
        // filtered here: an Rpc (7) is dropped while an RpcEvent (72) passes.
        if (IsClientMessage(TypeOf(d.message))) {
            log::Warning("rooms: dropped a client message ({}) from the server", TypeName(TypeOf(d.message)));
            break;
        }
        HandleMessage(d.message);
        break;
    }
    }
}

void RoomClient::HandleMessage(Message& m) {
    if (auto* r = std::get_if<Rejected>(&m)) {
        // Only remembered here. The state changes and listeners are told when the transport
        // reports the disconnection.
        rejectCause_ = r->cause;
        log::Error("rooms: the server refused this client ({}): {}", CauseName(r->cause), r->message);
        return;
    }
    if (std::holds_alternative<Welcome>(m)) {
        if (state_ != ClientState::Connecting) return;  // offline mode counted as connected already
        state_ = ClientState::ConnectedToMaster;
        Emit([](RoomListener& l) { l.OnConnectedToMaster(); });
        return;
    }
    if (auto* f = std::get_if<JoinFailed>(&m)) {
        if (state_ != ClientState::Joining) return;
        // Set before the callbacks, so a listener can react to a failed join by creating a room
        // straight away.
        state_ = ClientState::ConnectedToMaster;
        int16_t code = f->code;
        std::string message = f->message;
        switch (f->op) {
        case JoinOp::Create: Emit([&](RoomListener& l) { l.OnCreateRoomFailed(code, message); }); break;
        case JoinOp::Join: Emit([&](RoomListener& l) { l.OnJoinRoomFailed(code, message); }); break;
        case JoinOp::Random: Emit([&](RoomListener& l) { l.OnJoinRandomFailed(code, message); }); break;
        }
        return;
    }
    if (auto* j = std::get_if<JoinedRoom>(&m)) {
        if (state_ != ClientState::Joining) return;
        // Clears leftovers before the new room is filled in. All fields are set before
        // OnJoinedRoom, so listeners can query players, properties and ownership from that
        // callback.
        ResetRoom();
        state_ = ClientState::InRoom;
        room_ = RoomInfo{j->name, j->maxPlayers, j->isOpen, j->properties};
        localActor_ = j->actor;
        masterActor_ = j->master;
        for (const PlayerEntry& p : j->players) players_[p.actor] = p.name;
        if (j->viewIdCount > 0) idBlocks_.push_back({j->viewIdStart, j->viewIdStart + j->viewIdCount});
        Emit([](RoomListener& l) { l.OnJoinedRoom(); });
        // Looked up after OnJoinedRoom because a listener may have changed the properties or left;
        // after leaving, the map is empty and no scene is requested.
        auto scene = room_.properties.find(kScenePropertyKey);
        if (autoSyncScene_ && !IsMasterClient() && scene != room_.properties.end())
            if (const auto* name = std::get_if<std::string>(&scene->second)) {
                // Copied because a listener may change the property during the callback and
                // destroy the original text.
                std::string s = *name;
                Emit([&](RoomListener& l) { l.OnSyncedSceneRequested(s); });
            }
        return;
    }
    if (!InRoom()) return;  // room traffic that crossed our leaving
    std::visit(
        [&](auto& msg) {
            using T = std::decay_t<decltype(msg)>;
            if constexpr (std::is_same_v<T, PlayerEntered>) {
                players_[msg.player.actor] = msg.player.name;
                RoomPlayer p{msg.player.actor, msg.player.name, false};
                Emit([&](RoomListener& l) { l.OnPlayerEntered(p); });
            } else if constexpr (std::is_same_v<T, PlayerLeft>) {
                // Fetched before the erase, so the callback still gets the departing player's
                // name.
                RoomPlayer p = PlayerOrUnknown(msg.actor);
                players_.erase(msg.actor);
                Emit([&](RoomListener& l) { l.OnPlayerLeft(p); });
            } else if constexpr (std::is_same_v<T, MasterChanged>) {
                // Updated before the callback, so ownership checks made there already follow the
                // new master.
                masterActor_ = msg.actor;
                RoomPlayer p = PlayerOrUnknown(msg.actor);
                Emit([&](RoomListener& l) { l.OnMasterSwitched(p); });
            } else if constexpr (std::is_same_v<T, RoomStateChanged>) {
                room_.isOpen = msg.isOpen;
                for (const auto& [k, v] : msg.properties) {
                    if (std::holds_alternative<std::monostate>(v)) room_.properties.erase(k);
                    else room_.properties[k] = v;
                }
                // Listeners get just the changed keys, with None for removed ones, while the local
                // copy already holds the merged result.
                Emit([&](RoomListener& l) { l.OnRoomPropertiesChanged(msg.properties); });
                auto scene = msg.properties.find(kScenePropertyKey);
                if (autoSyncScene_ && msg.sender != localActor_ && scene != msg.properties.end())
                    if (const auto* name = std::get_if<std::string>(&scene->second)) {
                        std::string s = *name;
                        Emit([&](RoomListener& l) { l.OnSyncedSceneRequested(s); });
                    }
            } else if constexpr (std::is_same_v<T, RpcEvent>) {
                Emit([&](RoomListener& l) { l.OnRpc(msg); });
            } else if constexpr (std::is_same_v<T, SpawnEvent>) {
                // Stored before OnSpawn so that ownership queries for the new view work inside the
                // callback. Destruction likewise drops the view before OnDestroy.
                views_[msg.spawn.viewId] = msg.owner;
                Emit([&](RoomListener& l) { l.OnSpawn(msg); });
            } else if constexpr (std::is_same_v<T, DestroyEvent>) {
                views_.erase(msg.viewId);
                Emit([&](RoomListener& l) { l.OnDestroy(msg); });
            } else if constexpr (std::is_same_v<T, SyncEvent>) {
                Emit([&](RoomListener& l) { l.OnSync(msg); });
            } else if constexpr (std::is_same_v<T, CustomEvent>) {
                Emit([&](RoomListener& l) { l.OnCustomEvent(msg); });
            } else if constexpr (std::is_same_v<T, ViewIds>) {
                // Cleared even if the block below is refused, so a later NextViewId can ask again.
                idsRequested_ = false;
                // Refuses empty blocks, ids reserved for scene files, and ranges whose end would
                // overflow. Start 4294967000 with count 1000 would wrap to an end of 704; it fails
                // because the start is above 4294966295.
                if (msg.count > 0 && msg.start >= kFirstSpawnedViewId && msg.start <= UINT32_MAX - msg.count)
                    idBlocks_.push_back({msg.start, msg.start + msg.count});
            }
        },
        m);
}

} // namespace kestrel::net
