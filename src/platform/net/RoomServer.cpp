/*
 * Relays messages between the peers of a room and keeps what a late joiner must be sent.
 * OnPeerMessage charges the rate budgets, checks version, form and direction, and passes the
 * message to Handle, which wants a Hello first and then picks the handler. Handlers check the
 * sender's rights against the Room, change it, encode the result into relayBytes_, collect
 * recipients in scratch_ and send through SendBytes. Both buffers are shared, so their contents
 * must be used before the next encode or collect. Kick destroys the Peer, so its callers must not
 * touch that Peer afterwards.
 */
#include "platform/net/RoomServer.h"

#include <algorithm>
#include <cstring>
#include <fmt/format.h>

#include "platform/core/FlatMap.h"
#include "platform/core/Log.h"

namespace kestrel::net {

namespace {

/// Refills continuously; `Take` fails once the bucket is dry.
struct TokenBucket {
    // Fractional, so that short gaps between messages still earn their share of the rate.
    double tokens = 0.0;
    double rate = 0.0;
    double capacity = 0.0;
    uint64_t lastMs = 0;

    void Reset(double perSecond, double burst, uint64_t nowMs) {
        rate = perSecond;
        capacity = burst;
        tokens = burst;
        lastMs = nowMs;
    }
    // With rate 10 and capacity 20, an empty bucket holds 5 tokens after 500 ms and is full again
    // after 2 seconds. The amount is deducted even when the call fails, so the balance can go
    // below zero.
    bool Take(double amount, uint64_t nowMs) {
        // A time that is equal or earlier earns nothing; without this test the unsigned difference
        // would wrap to a huge refill.
        if (nowMs > lastMs) {
            tokens = std::min(capacity, tokens + rate * static_cast<double>(nowMs - lastMs) / 1000.0);
            lastMs = nowMs;
        }
        tokens -= amount;
        return tokens >= 0.0;
    }
};

// Accepts 1 to maxBytes bytes of ASCII from space to tilde; an empty text fails.
bool IsPrintable(const std::string& s, std::size_t maxBytes) {
    if (s.empty() || s.size() > maxBytes) return false;
    return std::all_of(s.begin(), s.end(), [](char c) {
        // Plain char may be signed, so bytes from 0x80 up could compare as negative without the
        // cast.
        auto u = static_cast<unsigned char>(c);
        return u >= 0x20 && u < 0x7F;
    });
}

} // namespace

// Owned by peers_. The room it is in holds a raw pointer back to it, so Leave has to run before a
// Peer is destroyed.
struct RoomServer::Peer {
    PeerId id = 0;
    bool greeted = false;
    std::string appId, region, gameVersion, name;
    // Null outside a room. Enter sets it together with the entry in Room::actors, and Leave clears
    // both.
    Room* room = nullptr;
    // Stays true after leaving, so the join deadline only catches peers that never got into a
    // room.
    bool enteredARoom = false;
    int32_t actor = 0;
    uint32_t highestSpawned = 0;  // spawned view ids must rise, so a retired id never comes back
    std::vector<uint32_t> blocks;  // starts of the view-id blocks granted in the current room
    // Each incoming message costs one token in the first bucket and its size in bytes in the
    // second.
    TokenBucket messages, bytes;
};

// Lives in rooms_ behind a pointer, so its address holds while other rooms come and go. It exists
// only while it has players: OnCreate enters the creator at once and Leave erases it with the last
// one.
struct RoomServer::Room {
    RoomKey key;
    std::string name;
    // Rises with each room opened, so the lower serial is the older room; OnJoinRandom breaks ties
    // with it.
    uint64_t serial = 0;
    uint8_t maxPlayers = 4;
    bool isOpen = true;
    PropertyMap properties;
    std::map<int32_t, Peer*> actors;  // ordered, so the first is the master
    // Never handed out twice in a room, so a player who leaves and returns gets a new number and
    // no claim on earlier views.
    int32_t nextActor = 1;
    // Shared by all actors of the room and only ever raised, so blocks neither overlap nor come
    // back after their holder leaves.
    uint32_t nextBlock = kFirstSpawnedViewId;
    struct View {
        int32_t owner = 0;  // 0: scene-owned
    };
    // Spawned views only. Scene views, with ids below kFirstSpawnedViewId, are not recorded here;
    // ViewExists and Controls judge them by their range.
    FlatMap<uint32_t, View> views;
    /// Spawns and buffered calls in server order, encoded once and replayed as they are. Their bytes
    /// lie back to back in logBytes; dropping entries closes the gap, so the space is used again by
    /// the next ones instead of each entry holding a buffer of its own.
    struct Entry {
        uint32_t viewId = 0;
        uint32_t size = 0;
        std::size_t offset = 0;
    };
    // Holds at most maxLogEntries entries, because OnSpawn and OnRpc refuse to go past that.
    // Buffered calls on scene views stay until the room closes, since DropView runs only for
    // spawned views.
    std::vector<Entry> log;
    std::vector<uint8_t> logBytes;

    // The lowest actor number is master: with actors 2, 5 and 7 it is 2, and when 2 leaves it
    // becomes 5. Returns 0 for an empty room, which is no valid actor since numbering starts at 1.
    int32_t Master() const { return actors.empty() ? 0 : actors.begin()->first; }
};

RoomServer::RoomServer(ServerConfig config, ServerLink& link) : config_(config), link_(link) {
    // Room for any message below the size that goes reliably, so a mission's calls and spawns (the
    // offline hub runs on the game's own tick) never grow it after the first few.
    relayBytes_.reserve(kReliableThresholdBytes);
}
RoomServer::~RoomServer() = default;

// Returns false, recording nothing, when the server is full or the id is already known. Both
// buckets start full, so a new peer can send a burst at once.
bool RoomServer::OnPeerConnected(PeerId peer, uint64_t nowMs) {
    if (peers_.size() >= config_.maxPeers || peers_.count(peer)) return false;
    auto p = std::make_unique<Peer>();
    p->id = peer;
    p->messages.Reset(config_.messagesPerSecond, config_.messageBurst, nowMs);
    p->bytes.Reset(config_.bytesPerSecond, config_.byteBurst, nowMs);
    p->blocks.reserve(std::min<std::size_t>(config_.maxBlocksPerActor, 8));
    peers_.emplace(peer, std::move(p));
    // A joinDeadlineMs of 0 turns the deadline off.
    if (config_.joinDeadlineMs > 0) joinDeadlines_.emplace_back(peer, nowMs + config_.joinDeadlineMs);
    return true;
}

void RoomServer::OnPeerDisconnected(PeerId peer, uint64_t /*nowMs*/) {
    auto it = peers_.find(peer);
    if (it == peers_.end()) return;
    // Must come before the erase: the room still points to this Peer, and the others need to hear
    // that its objects and player are gone.
    Leave(*it->second);
    peers_.erase(it);
}

void RoomServer::OnPeerMessage(PeerId peer, std::span<const uint8_t> bytes, bool reliable, uint64_t nowMs) {
    auto it = peers_.find(peer);
    if (it == peers_.end()) return;  // already kicked; stray packets after that are ignored
    Peer& p = *it->second;
    ++stats_.messagesIn;
    // Charged before decoding, so a flood costs little work per message. The byte budget is not
    // touched when the message budget has already failed.
    if (!p.messages.Take(1.0, nowMs) || !p.bytes.Take(static_cast<double>(bytes.size()), nowMs)) {
        Kick(p, DisconnectCause::Kicked, "over the message rate limit");
        return;
    }
    // Checked ahead of Decode so that a client speaking another version is told ProtocolMismatch
    // instead of being reported as malformed. An empty message has no first byte to read and is
    // left to Decode.
    if (!bytes.empty() && bytes[0] != kWireVersion) {
        Kick(p, DisconnectCause::ProtocolMismatch,
             fmt::format("wire version {} (server speaks {})", bytes[0], kWireVersion));
        return;
    }
    // Reused for each message, so the handlers' references into it hold only until the next one is
    // decoded.
    DecodeResult& d = decoded_;
    if (!Decode(bytes, d)) {
        Kick(p, DisconnectCause::Kicked, fmt::format("malformed message ({})", d.error));
        return;
    }
    if (!IsClientMessage(TypeOf(d.message))) {
        Kick(p, DisconnectCause::Kicked, fmt::format("sent a server message ({})", TypeName(TypeOf(d.message))));
        return;
    }
    Handle(p, d.message, reliable);
}

// Until the greeting succeeds, a message other than Hello gets the peer kicked; after it, a second
// Hello does. The identity that selects a peer's rooms therefore cannot change during a
// connection.
void RoomServer::Handle(Peer& p, const Message& m, bool reliable) {
    if (!p.greeted) {
        if (const auto* hello = std::get_if<Hello>(&m)) OnHello(p, *hello);
        else Kick(p, DisconnectCause::Kicked, fmt::format("{} before Hello", TypeName(TypeOf(m))));
        return;
    }
    std::visit(
        [&](const auto& msg) {
            using T = std::decay_t<decltype(msg)>;
            if constexpr (std::is_same_v<T, Hello>) Kick(p, DisconnectCause::Kicked, "second Hello");
            else if constexpr (std::is_same_v<T, CreateRoom>) OnCreate(p, msg);
            else if constexpr (std::is_same_v<T, JoinRoom>) OnJoin(p, msg);
            else if constexpr (std::is_same_v<T, JoinRandom>) OnJoinRandom(p);
            else if constexpr (std::is_same_v<T, LeaveRoom>) Leave(p);
            else if constexpr (std::is_same_v<T, SetRoomState>) OnSetState(p, msg);
            else if constexpr (std::is_same_v<T, Rpc>) OnRpc(p, msg);
            else if constexpr (std::is_same_v<T, Spawn>) OnSpawn(p, msg);
            else if constexpr (std::is_same_v<T, Destroy>) OnDestroy(p, msg);
            else if constexpr (std::is_same_v<T, Sync>) OnSync(p, msg, reliable);
            else if constexpr (std::is_same_v<T, Custom>) OnCustom(p, msg, reliable);
            else if constexpr (std::is_same_v<T, RequestViewIds>) OnRequestViewIds(p);
        },
        m);
}

// The three checked texts become part of each RoomKey this peer uses, so peers that differ in one
// of them never meet, even under the same room name.
void RoomServer::OnHello(Peer& p, const Hello& m) {
    if (!IsPrintable(m.appId, kMaxIdBytes) || !IsPrintable(m.region, kMaxIdBytes) ||
        !IsPrintable(m.gameVersion, kMaxIdBytes)) {
        Kick(p, DisconnectCause::InvalidHello, "application id, region and game version must be printable texts");
        return;
    }
    p.greeted = true;
    p.appId = m.appId;
    p.region = m.region;
    p.gameVersion = m.gameVersion;
    p.name = m.playerName;
    SendTo(p, Welcome{});
}

// Refuses the request but keeps the peer connected, so it may try again. The message is worded to
// follow "peer N" in the log line, and is moved only after that line has used it.
void RoomServer::FailJoin(Peer& p, JoinOp op, JoinError code, std::string message) {
    ++stats_.rejected;
    log::Info("rooms: peer {} {}", p.id, message);
    SendTo(p, JoinFailed{op, static_cast<int16_t>(code), std::move(message)});
}

void RoomServer::OnCreate(Peer& p, const CreateRoom& m) {
    if (p.room) return FailJoin(p, JoinOp::Create, JoinError::InvalidRequest, "is already in a room");
    if (rooms_.size() >= config_.maxRooms)
        return FailJoin(p, JoinOp::Create, JoinError::TooManyRooms, "cannot create a room: the server is full");
    std::string name = m.name;
    // The same counter also gives the serial below, so an unnamed room uses at least two values:
    // from 4, the name becomes "room-000005" and the serial 6. Names that are already taken are
    // skipped.
    if (name.empty()) {
        // Unnamed rooms get a name no client can collide with by accident.
        do name = fmt::format("room-{:06}", ++roomSerial_);
        while (rooms_.count(RoomKey{p.appId, p.region, p.gameVersion, name}));
    } else if (!IsPrintable(name, kMaxNameBytes)) {
        return FailJoin(p, JoinOp::Create, JoinError::InvalidRequest, "room names must be printable");
    }
    RoomKey key{p.appId, p.region, p.gameVersion, name};
    if (rooms_.count(key))
        return FailJoin(p, JoinOp::Create, JoinError::RoomExists, fmt::format("room \"{}\" already exists", name));
    auto room = std::make_unique<Room>();
    room->key = key;
    room->name = name;
    room->serial = ++roomSerial_;
    // Zero stands for the default of 4 players.
    room->maxPlayers = m.maxPlayers == 0 ? 4 : m.maxPlayers;
    room->isOpen = m.isOpen;
    // A None value means removal, so in a new room there is nothing to store for it.
    for (const auto& [k, v] : m.properties)
        if (!std::holds_alternative<std::monostate>(v)) room->properties[k] = v;
    room->log.reserve(std::min(config_.logReserveEntries, config_.maxLogEntries));
    room->logBytes.reserve(config_.logReserveBytes);
    room->views.reserve(config_.logReserveEntries);
    // Taken before the move, which leaves `room` null; the Room itself stays at the same address.
    Room& r = *room;
    rooms_.emplace(key, std::move(room));
    log::Info("rooms: opened \"{}\" ({} / {} / {}), {} players at most, {} rooms open", name, p.appId, p.region,
              p.gameVersion, r.maxPlayers, rooms_.size());
    Enter(p, r);
}

void RoomServer::OnJoin(Peer& p, const JoinRoom& m) {
    if (p.room) return FailJoin(p, JoinOp::Join, JoinError::InvalidRequest, "is already in a room");
    // The key carries the peer's own application, region and version, so a room of that name
    // elsewhere counts as not existing.
    auto it = rooms_.find(RoomKey{p.appId, p.region, p.gameVersion, m.name});
    if (it == rooms_.end())
        return FailJoin(p, JoinOp::Join, JoinError::RoomNotFound, fmt::format("room \"{}\" does not exist", m.name));
    Room& room = *it->second;
    if (!room.isOpen)
        return FailJoin(p, JoinOp::Join, JoinError::RoomClosed, fmt::format("room \"{}\" is closed", m.name));
    if (room.actors.size() >= room.maxPlayers)
        return FailJoin(p, JoinOp::Join, JoinError::RoomFull, fmt::format("room \"{}\" is full", m.name));
    Enter(p, room);
}

void RoomServer::OnJoinRandom(Peer& p) {
    if (p.room) return FailJoin(p, JoinOp::Random, JoinError::InvalidRequest, "is already in a room");
    // The fullest open room first, so players meet rather than spread; the oldest breaks ties.
    Room* best = nullptr;
    // Keys sort by application, region, version and then name, and the empty name sorts first, so
    // the scan starts at this group's first room and stops at the first key outside it. Among
    // rooms with 3 of 4, 4 of 4 and 3 of 4 players, the full one is skipped and the older of the
    // other two wins.
    for (auto it = rooms_.lower_bound(RoomKey{p.appId, p.region, p.gameVersion, ""}); it != rooms_.end(); ++it) {
        const auto& [app, region, version, name] = it->first;
        if (app != p.appId || region != p.region || version != p.gameVersion) break;
        Room& r = *it->second;
        if (!r.isOpen || r.actors.size() >= r.maxPlayers) continue;
        if (!best || r.actors.size() > best->actors.size() ||
            (r.actors.size() == best->actors.size() && r.serial < best->serial))
            best = &r;
    }
    if (!best) return FailJoin(p, JoinOp::Random, JoinError::NoRandomRoom, "found no open room with space");
    Enter(p, *best);
}

// Gives the peer the room's next range of view ids, or returns false with nothing changed when the
// actor has its maximum.
bool RoomServer::GrantBlock(Peer& p, Room& room) {
    if (p.blocks.size() >= config_.maxBlocksPerActor) return false;
    // Keeps the addition below from wrapping round to ids that were already granted.
    if (room.nextBlock > UINT32_MAX - kViewIdBlockSize) return false;
    p.blocks.push_back(room.nextBlock);
    room.nextBlock += kViewIdBlockSize;
    return true;
}

// The caller has checked that the peer is in no room and that this one has space. The joiner gets
// JoinedRoom, then the replayed log; only then do the others hear of it.
void RoomServer::Enter(Peer& p, Room& room) {
    int32_t previousMaster = room.Master();
    p.room = &room;
    p.enteredARoom = true;
    // Numbers only rise, so a newcomer sorts behind everyone present and becomes master only of an
    // empty room.
    p.actor = room.nextActor++;
    // View ids are counted per room, so the mark from an earlier room would wrongly refuse spawns
    // here.
    p.highestSpawned = 0;
    p.blocks.clear();
    GrantBlock(p, room);
    // Done before JoinedRoom is filled in, so its player list and master already take the joiner
    // into account.
    room.actors.emplace(p.actor, &p);

    JoinedRoom joined;
    joined.name = room.name;
    joined.actor = p.actor;
    joined.master = room.Master();
    joined.maxPlayers = room.maxPlayers;
    joined.isOpen = room.isOpen;
    joined.properties = room.properties;
    for (const auto& [actor, peer] : room.actors) joined.players.push_back({actor, peer->name});
    joined.viewIdStart = p.blocks.front();
    joined.viewIdCount = kViewIdBlockSize;
    SendTo(p, joined);
    // The joiner sees the room's properties first, then every spawn and buffered call in server order.
    for (const Room::Entry& e : room.log) {
        PeerId id = p.id;
        SendBytes(std::span(&id, 1), std::span(room.logBytes).subspan(e.offset, e.size), true);
    }
    SendToRoom(room, PlayerEntered{{p.actor, p.name}}, p.actor, true);
    if (previousMaster != room.Master() && previousMaster != 0)
        SendToRoom(room, MasterChanged{room.Master()}, p.actor, true);
    log::Debug("rooms: peer {} entered \"{}\" as actor {} ({} players, master {})", p.id, room.name, p.actor,
              room.actors.size(), room.Master());
}

// Does nothing outside a room, so Kick and OnPeerDisconnected can call it regardless. The Room may
// be destroyed by the time it returns.
void RoomServer::Leave(Peer& p) {
    if (!p.room) return;
    Room& room = *p.room;
    int32_t actor = p.actor;
    int32_t previousMaster = room.Master();
    // The leaver goes first, so none of the messages below reach it. They pass 0 as the excluded
    // actor, which matches nobody.
    room.actors.erase(actor);
    p.room = nullptr;
    p.actor = 0;
    p.blocks.clear();
    // A leaving player's objects leave with it; scene-owned objects stay with the room.
    std::vector<uint32_t> owned;
    // Ids are gathered first because DropView erases from the map this loop walks.
    for (const auto& [viewId, view] : room.views)
        if (view.owner == actor) owned.push_back(viewId);
    for (uint32_t viewId : owned) {
        DropView(room, viewId);
        SendToRoom(room, DestroyEvent{actor, viewId}, 0, true);
    }
    SendToRoom(room, PlayerLeft{actor}, 0, true);
    // A master of 0 means the room is now empty and there is nobody to tell.
    if (room.Master() != previousMaster && room.Master() != 0) {
        SendToRoom(room, MasterChanged{room.Master()}, 0, true);
        log::Info("rooms: master of \"{}\" moves from actor {} to {}", room.name, previousMaster, room.Master());
    }
    log::Debug("rooms: actor {} left \"{}\" ({} players)", actor, room.name, room.actors.size());
    // An emptied room goes at once: its code is free to be made again, and nobody can walk into a
    // room whose mission has nobody left to run it.
    if (room.actors.empty()) {
        // A copy, because erasing through a reference into the room would use a key that is being
        // destroyed.
        const RoomKey key = room.key;
        log::Info("rooms: closed \"{}\" ({} / {} / {}), {} rooms open", room.name, std::get<0>(key), std::get<1>(key),
                  std::get<2>(key), rooms_.size() - 1);
        rooms_.erase(key);
    }
}

// Entries are not removed when a peer joins or disconnects; they are looked at when due and
// skipped if they no longer apply. With a deadline of 5000 ms, a peer that connected at 2000 is
// checked at the first tick from 7000 on.
void RoomServer::Tick(uint64_t nowMs) {
    // Deadlines were queued in arrival order, so they come due in order too.
    while (!joinDeadlines_.empty() && joinDeadlines_.front().second <= nowMs) {
        const PeerId id = joinDeadlines_.front().first;
        joinDeadlines_.pop_front();
        auto it = peers_.find(id);
        if (it == peers_.end() || it->second->enteredARoom) continue;
        Kick(*it->second, DisconnectCause::Kicked,
             fmt::format("entered no room within {} ms of connecting", config_.joinDeadlineMs));
    }
}

// Order matters: the reason is sent while the peer still exists, Leave unhooks it from its room,
// and the id is copied because the erase destroys `p`. A disconnect reported for this id later
// finds no peer and returns.
void RoomServer::Kick(Peer& p, DisconnectCause cause, const std::string& why) {
    ++stats_.kicked;
    log::Warning("rooms: disconnecting peer {}: {}", p.id, why);
    SendTo(p, Rejected{cause, why});
    PeerId id = p.id;
    Leave(p);
    peers_.erase(id);
    link_.Kick(id, cause);
}

// For requests that are refused without ending the connection. The refusal is counted and logged,
// but the sender is not told.
void RoomServer::Reject(const Peer& p, const char* what, const std::string& why) {
    ++stats_.rejected;
    log::Warning("rooms: refused {} from actor {} in \"{}\": {}", what, p.actor, p.room ? p.room->name : "-", why);
}

void RoomServer::OnSetState(Peer& p, const SetRoomState& m) {
    if (!p.room) return Reject(p, "a property change", "not in a room");
    Room& room = *p.room;
    // Worked out on a copy, so a change that would exceed the limit is refused whole, open flag
    // included. Removals count too: a full room can swap one key for another in a single message.
    PropertyMap merged = room.properties;
    for (const auto& [k, v] : m.properties) {
        if (std::holds_alternative<std::monostate>(v)) merged.erase(k);
        else merged[k] = v;
    }
    if (merged.size() > kMaxProperties)
        return Reject(p, "a property change", fmt::format("more than {} properties", kMaxProperties));
    room.properties = std::move(merged);
    if (m.setOpen) room.isOpen = m.isOpen;
    // Goes to the sender as well, so all peers apply competing changes in the server's order and
    // end with the same values.
    SendToRoom(room, RoomStateChanged{p.actor, room.isOpen, m.properties}, 0, true);
}

// Ids from 1 up to kFirstSpawnedViewId count as existing scene views without being recorded;
// higher ones must have been spawned and not yet dropped.
bool RoomServer::ViewExists(const Room& room, uint32_t viewId) const {
    return (viewId != 0 && viewId < kFirstSpawnedViewId) || room.views.count(viewId);
}

// Scene views and scene-owned objects follow the master, so control of them moves by itself when
// the master changes. A player's own object obeys its owner only, not the master.
bool RoomServer::Controls(const Room& room, int32_t actor, uint32_t viewId) const {
    if (viewId < kFirstSpawnedViewId) return actor == room.Master();
    auto it = room.views.find(viewId);
    if (it == room.views.end()) return false;
    return it->second.owner == actor || (it->second.owner == 0 && actor == room.Master());
}

// Forgets the view along with its spawn and buffered calls, so later joiners see no trace of it.
// With entries of 10, 4 and 6 bytes and the middle one dropped, the last moves from offset 14 to
// 10 and logBytes shrinks to 16.
void RoomServer::DropView(Room& room, uint32_t viewId) {
    room.views.erase(viewId);
    // The kept entries close up in order, their bytes moved down over the dropped ones.
    std::size_t out = 0, end = 0;
    for (Room::Entry e : room.log) {
        if (e.viewId == viewId) continue;
        // Source and target can overlap when the gap is smaller than the entry, hence memmove.
        if (e.offset != end) std::memmove(room.logBytes.data() + end, room.logBytes.data() + e.offset, e.size);
        e.offset = end;
        end += e.size;
        // `out` never runs ahead of the entry being read, and `e` is a copy, so nothing unread is
        // overwritten.
        room.log[out++] = e;
    }
    room.log.resize(out);
    room.logBytes.resize(end);
}

void RoomServer::AppendLog(Room& room, uint32_t viewId, std::span<const uint8_t> bytes) {
    // The offset is the size of logBytes before the insert, so the entry has to be pushed first.
    room.log.push_back({viewId, static_cast<uint32_t>(bytes.size()), room.logBytes.size()});
    room.logBytes.insert(room.logBytes.end(), bytes.begin(), bytes.end());
}

void RoomServer::OnRpc(Peer& p, const Rpc& m) {
    if (!p.room) return Reject(p, "a call", "not in a room");
    Room& room = *p.room;
    if (!ViewExists(room, m.viewId))
        return Reject(p, "a call", fmt::format("\"{}\" for unknown view {}", m.method, m.viewId));
    const bool buffered = IsBuffered(m.target);
    // Checked before anything is relayed; otherwise present players would get a call that later
    // joiners never see.
    if (buffered && room.log.size() >= config_.maxLogEntries)
        return Reject(p, "a buffered call", fmt::format("room log is full ({} entries)", room.log.size()));
    // Encoded once: relayed from the kept buffer, and a buffered call also keeps these bytes in the log.
    EncodeRpcEvent(p.actor, m, relayBytes_);
    scratch_.clear();
    switch (m.target) {
    case RpcTarget::MasterClient:
        // Routed by the server even to a sender that is master, so a call in flight during a master
        // change still lands on whoever is master when it arrives.
        scratch_.push_back(room.actors.at(room.Master())->id);
        break;
    case RpcTarget::AllBufferedViaServer:
        // Includes the sender, which thus runs the call in the same server order as everyone else.
        for (const auto& [actor, peer] : room.actors) scratch_.push_back(peer->id);
        break;
    default:
        // The sender is left out, also for All and AllBuffered, where it runs its own copy
        // locally.
        for (const auto& [actor, peer] : room.actors)
            if (actor != p.actor) scratch_.push_back(peer->id);
        break;
    }
    SendBytes(scratch_, relayBytes_, true);
    if (buffered) AppendLog(room, m.viewId, relayBytes_);
}

void RoomServer::OnSpawn(Peer& p, const Spawn& m) {
    if (!p.room) return Reject(p, "a spawn", "not in a room");
    Room& room = *p.room;
    // The first comparison keeps the unsigned subtraction from wrapping for ids below the block.
    bool inBlock = std::any_of(p.blocks.begin(), p.blocks.end(), [&](uint32_t start) {
        return m.viewId >= start && m.viewId - start < kViewIdBlockSize;
    });
    // Once the third id of a block has been spawned, the first two are refused for good, even if
    // they were never used. Later blocks start higher, so the rule holds across them.
    if (!inBlock || m.viewId <= p.highestSpawned)
        return Reject(p, "a spawn", fmt::format("view id {} was not granted to this actor", m.viewId));
    if (m.sceneOwned && p.actor != room.Master())
        return Reject(p, "a spawn", "only the master spawns scene-owned objects");
    if (room.log.size() >= config_.maxLogEntries)
        return Reject(p, "a spawn", fmt::format("room log is full ({} entries)", room.log.size()));
    // Raised only after the checks have passed, so a refused spawn does not use up its id.
    p.highestSpawned = m.viewId;
    int32_t owner = m.sceneOwned ? 0 : p.actor;
    room.views[m.viewId] = Room::View{owner};
    EncodeSpawnEvent(owner, p.actor, m, relayBytes_);
    CollectOthers(room, p.actor);
    SendBytes(scratch_, relayBytes_, true);
    AppendLog(room, m.viewId, relayBytes_);
}

// Works on spawned views only; a scene view is not in the map and is refused as unknown. The
// sender gets no event back.
void RoomServer::OnDestroy(Peer& p, const Destroy& m) {
    if (!p.room) return Reject(p, "a destroy", "not in a room");
    Room& room = *p.room;
    if (!room.views.count(m.viewId)) return Reject(p, "a destroy", fmt::format("unknown view {}", m.viewId));
    if (!Controls(room, p.actor, m.viewId))
        return Reject(p, "a destroy", fmt::format("view {} belongs to another actor", m.viewId));
    DropView(room, m.viewId);
    EncodeDestroyEvent(p.actor, m.viewId, relayBytes_);
    CollectOthers(room, p.actor);
    SendBytes(scratch_, relayBytes_, true);
}

// Snapshots are relayed but not logged, so a joiner learns a view's later movement from the next
// snapshot. They go out as reliably as they came in, subject to the size rule in SendBytes.
void RoomServer::OnSync(Peer& p, const Sync& m, bool reliable) {
    if (!p.room) return;  // late snapshots after leaving are normal; drop them quietly
    Room& room = *p.room;
    if (!Controls(room, p.actor, m.viewId)) {
        // Also happens briefly after a master change; not worth a warning per snapshot.
        ++stats_.rejected;
        return;
    }
    EncodeSyncEvent(p.actor, m, relayBytes_);
    CollectOthers(room, p.actor);
    SendBytes(scratch_, relayBytes_, reliable);
}

// Passed on to whoever is in the room now and never logged. A master that targets MasterClient
// gets its own event back.
void RoomServer::OnCustom(Peer& p, const Custom& m, bool reliable) {
    if (!p.room) return Reject(p, "an event", "not in a room");
    Room& room = *p.room;
    EncodeCustomEvent(p.actor, m, relayBytes_);
    scratch_.clear();
    for (const auto& [actor, peer] : room.actors) {
        bool wanted = m.target == EventTarget::All || (m.target == EventTarget::Others && actor != p.actor) ||
                      (m.target == EventTarget::MasterClient && actor == room.Master());
        if (wanted) scratch_.push_back(peer->id);
    }
    SendBytes(scratch_, relayBytes_, reliable);
}

// Grants one more block per request; a refused request gets no reply.
void RoomServer::OnRequestViewIds(Peer& p) {
    if (!p.room) return Reject(p, "a view-id request", "not in a room");
    if (!GrantBlock(p, *p.room)) return Reject(p, "a view-id request", "no view ids left for this actor");
    SendTo(p, ViewIds{p.blocks.back(), kViewIdBlockSize});
}

// Overwrites relayBytes_, so a handler must be finished with what it encoded there before calling
// this.
void RoomServer::SendTo(const Peer& p, const Message& m) {
    PeerId id = p.id;
    Encode(m, relayBytes_);
    SendBytes(std::span(&id, 1), relayBytes_, true);
}

// Replaces the contents of scratch_. Passing 0 for `except` collects the whole room, since no
// actor has that number.
void RoomServer::CollectOthers(const Room& room, int32_t except) {
    scratch_.clear();
    for (const auto& [actor, peer] : room.actors)
        if (actor != except) scratch_.push_back(peer->id);
}

void RoomServer::SendToRoom(const Room& room, const Message& m, int32_t except, bool reliable) {
    CollectOthers(room, except);
    Encode(m, relayBytes_);
    SendBytes(scratch_, relayBytes_, reliable);
}

void RoomServer::SendBytes(std::span<const PeerId> peers, std::span<const uint8_t> bytes, bool reliable) {
    if (peers.empty()) return;
    // Counts deliveries, not messages: one call relayed to three peers adds 3.
    stats_.messagesForwarded += peers.size();
    // An unreliable message above the threshold is sent reliably; one of exactly that size still
    // goes as asked.
    link_.Send(peers, bytes, reliable || bytes.size() > kReliableThresholdBytes);
}

} // namespace kestrel::net
