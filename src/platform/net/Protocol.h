#pragma once
// The room protocol: every message a client and the room server exchange, and their codec.
// A message is one byte of wire version, one byte of type, then the fields in little-endian order.
// Decoding checks every length and limit, requires the input to end exactly where the message does,
// and reports a reason instead of throwing. Each message's fields are listed once, in wire order, in
// MessageLayout.h; encoding and decoding are both read from that list.
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <variant>
#include <vector>

#include "platform/core/Value.h"

namespace kestrel::net {

/// Bumped whenever a message layout changes; peers of another version are turned away.
inline constexpr uint8_t kWireVersion = 1;
/// Messages above this size are sent reliably, so the transport fragments and reassembles them.
inline constexpr std::size_t kReliableThresholdBytes = 1200;
/// Hard ceiling for one encoded message; larger sends fail at the sender.
inline constexpr std::size_t kMaxMessageBytes = 64 * 1024;

/// View ids below this are placed in scene files and belong to the room (the master acts for them);
/// the server hands out ids from here up, in blocks, to the peers that spawn.
inline constexpr uint32_t kFirstSpawnedViewId = 1000;
inline constexpr uint32_t kViewIdBlockSize = 1000;

// Field limits, checked by the decoder on both sides.
inline constexpr std::size_t kMaxIdBytes = 64;        // application id, region, game version
inline constexpr std::size_t kMaxNameBytes = 64;      // player, room, property and method names
inline constexpr std::size_t kMaxPathBytes = 128;     // resource paths
inline constexpr std::size_t kMaxTextValueBytes = 4096;
inline constexpr std::size_t kMaxProperties = 64;
inline constexpr std::size_t kMaxArgs = 16;
inline constexpr std::size_t kMaxSyncParams = 32;
inline constexpr std::size_t kMaxSyncParamTextBytes = kMaxNameBytes;  // a text animator parameter is a state name
inline constexpr std::size_t kMaxPlayersListed = 255;
inline constexpr std::size_t kMaxCustomPayload = kMaxMessageBytes - 16;

/// Who receives a remote call. Buffered targets are stored by the server and replayed to peers
/// that join later; `AllBufferedViaServer` also reaches the sender through the server, so every
/// peer sees it in the same order relative to other server-ordered traffic.
enum class RpcTarget : uint8_t { All = 0, Others = 1, MasterClient = 2, AllBuffered = 3, OthersBuffered = 4, AllBufferedViaServer = 5 };
inline constexpr uint8_t kRpcTargetCount = 6;
const char* TargetName(RpcTarget t);
bool IsBuffered(RpcTarget t);

/// Addressees of a custom relay event.
enum class EventTarget : uint8_t { Others = 0, All = 1, MasterClient = 2 };
inline constexpr uint8_t kEventTargetCount = 3;

/// Join and create failures; 32758 is the code the game checks for "no such room".
enum class JoinError : int16_t {
    RoomNotFound = 32758,
    RoomExists = 32751,
    RoomFull = 32752,
    RoomClosed = 32753,
    NoRandomRoom = 32754,
    TooManyRooms = 32755,
    InvalidRequest = 32756,
};

/// Why a connection ended or never started.
enum class DisconnectCause : uint8_t {
    None = 0,
    ClientDisconnect = 1,   // this peer asked to leave
    ServerUnreachable = 2,  // the connection attempt timed out
    Timeout = 3,            // an established connection went silent
    ServerShutdown = 4,
    ProtocolMismatch = 5,   // another wire version
    InvalidHello = 6,       // bad application id, region or version
    Kicked = 7,             // malformed traffic or flooding
    ServerFull = 8,
    InvalidAddress = 9,
};
inline constexpr uint8_t kDisconnectCauseCount = 10;
const char* CauseName(DisconnectCause c);

enum class JoinOp : uint8_t { Create = 0, Join = 1, Random = 2 };
inline constexpr uint8_t kJoinOpCount = 3;

/// Room custom properties, ordered by name so every peer iterates them alike.
using PropertyMap = std::map<std::string, Value>;

struct PlayerEntry {
    int32_t actor = 0;
    std::string name;
    bool operator==(const PlayerEntry&) const = default;
};

struct SyncParam {
    std::string name;
    Value value;
    bool operator==(const SyncParam&) const = default;
};

// ---- client to server ----
struct Hello {
    std::string appId, region, gameVersion, playerName;
    bool operator==(const Hello&) const = default;
};
struct CreateRoom {
    std::string name;  // empty: the server names it
    uint8_t maxPlayers = 4;
    bool isOpen = true;
    PropertyMap properties;
    bool operator==(const CreateRoom&) const = default;
};
struct JoinRoom {
    std::string name;
    bool operator==(const JoinRoom&) const = default;
};
struct JoinRandom {
    bool operator==(const JoinRandom&) const = default;
};
struct LeaveRoom {
    bool operator==(const LeaveRoom&) const = default;
};
/// Changed properties (a None value removes the key) and optionally the open flag.
struct SetRoomState {
    bool setOpen = false;
    bool isOpen = true;
    PropertyMap properties;
    bool operator==(const SetRoomState&) const = default;
};
struct Rpc {
    uint32_t viewId = 0;
    std::string method;
    RpcTarget target = RpcTarget::All;
    ValueList args;
    bool operator==(const Rpc&) const = default;
};
struct Spawn {
    uint32_t viewId = 0;
    std::string path;
    Vec3 position;
    Quat rotation;
    bool sceneOwned = false;
    bool operator==(const Spawn&) const = default;
};
struct Destroy {
    uint32_t viewId = 0;
    bool operator==(const Destroy&) const = default;
};
/// One snapshot of a spawned object's transform and animator parameters.
struct Sync {
    uint32_t viewId = 0;
    uint32_t timeMs = 0;  // sender clock, orders snapshots and drives interpolation
    Vec3 position;
    Quat rotation;
    std::vector<SyncParam> params;
    bool operator==(const Sync&) const = default;
};
struct Custom {
    uint8_t code = 0;
    EventTarget target = EventTarget::Others;
    std::vector<uint8_t> payload;
    bool operator==(const Custom&) const = default;
};
struct RequestViewIds {
    bool operator==(const RequestViewIds&) const = default;
};

// ---- server to client ----
struct Welcome {
    bool operator==(const Welcome&) const = default;
};
struct Rejected {
    DisconnectCause cause = DisconnectCause::None;
    std::string message;
    bool operator==(const Rejected&) const = default;
};
struct JoinedRoom {
    std::string name;
    int32_t actor = 0;
    int32_t master = 0;
    uint8_t maxPlayers = 4;
    bool isOpen = true;
    PropertyMap properties;
    std::vector<PlayerEntry> players;
    uint32_t viewIdStart = 0;
    uint32_t viewIdCount = 0;
    bool operator==(const JoinedRoom&) const = default;
};
struct JoinFailed {
    JoinOp op = JoinOp::Join;
    int16_t code = 0;
    std::string message;
    bool operator==(const JoinFailed&) const = default;
};
struct PlayerEntered {
    PlayerEntry player;
    bool operator==(const PlayerEntered&) const = default;
};
struct PlayerLeft {
    int32_t actor = 0;
    bool operator==(const PlayerLeft&) const = default;
};
struct MasterChanged {
    int32_t actor = 0;
    bool operator==(const MasterChanged&) const = default;
};
struct RoomStateChanged {
    int32_t sender = 0;
    bool isOpen = true;
    PropertyMap properties;  // only the changed keys; None means removed
    bool operator==(const RoomStateChanged&) const = default;
};
struct RpcEvent {
    int32_t sender = 0;
    Rpc call;
    bool operator==(const RpcEvent&) const = default;
};
struct SpawnEvent {
    int32_t owner = 0;  // 0 for scene-owned objects
    int32_t sender = 0;
    Spawn spawn;
    bool operator==(const SpawnEvent&) const = default;
};
struct DestroyEvent {
    int32_t sender = 0;
    uint32_t viewId = 0;
    bool operator==(const DestroyEvent&) const = default;
};
struct SyncEvent {
    int32_t sender = 0;
    Sync sync;
    bool operator==(const SyncEvent&) const = default;
};
struct CustomEvent {
    int32_t sender = 0;
    uint8_t code = 0;
    std::vector<uint8_t> payload;
    bool operator==(const CustomEvent&) const = default;
};
struct ViewIds {
    uint32_t start = 0;
    uint32_t count = 0;
    bool operator==(const ViewIds&) const = default;
};

using Message = std::variant<Hello, CreateRoom, JoinRoom, JoinRandom, LeaveRoom, SetRoomState, Rpc, Spawn, Destroy,
                             Sync, Custom, RequestViewIds, Welcome, Rejected, JoinedRoom, JoinFailed, PlayerEntered,
                             PlayerLeft, MasterChanged, RoomStateChanged, RpcEvent, SpawnEvent, DestroyEvent,
                             SyncEvent, CustomEvent, ViewIds>;

/// Wire type numbers: clients send below 64, the server sends from 64 up.
enum class MsgType : uint8_t {
    Hello = 1, CreateRoom, JoinRoom, JoinRandom, LeaveRoom, SetRoomState, Rpc, Spawn, Destroy, Sync, Custom,
    RequestViewIds,
    Welcome = 64, Rejected, JoinedRoom, JoinFailed, PlayerEntered, PlayerLeft, MasterChanged, RoomStateChanged,
    RpcEvent, SpawnEvent, DestroyEvent, SyncEvent, CustomEvent, ViewIds,
};
MsgType TypeOf(const Message& m);
const char* TypeName(MsgType t);
inline bool IsClientMessage(MsgType t) { return static_cast<uint8_t>(t) < 64; }

std::vector<uint8_t> Encode(const Message& m);
/// What the server relays for a client's event or snapshot, the same bytes as encoding the
/// CustomEvent or SyncEvent, written into `out` (its capacity reused) without first copying the
/// message into an event: these two carry nearly all of a room's traffic.
void EncodeCustomEvent(int32_t sender, const Custom& m, std::vector<uint8_t>& out);
void EncodeSyncEvent(int32_t sender, const Sync& m, std::vector<uint8_t>& out);
/// Encode(m) written into `out`, its capacity reused.
void Encode(const Message& m, std::vector<uint8_t>& out);
// The same bytes as encoding the message, from its parts: the traffic of every shot (a call, a spawned
// bullet and its destruction) builds no message object and no new buffer.
void EncodeRpc(uint32_t viewId, std::string_view method, RpcTarget target, const ValueList& args,
               std::vector<uint8_t>& out);
void EncodeRpcEvent(int32_t sender, const Rpc& m, std::vector<uint8_t>& out);
void EncodeSpawn(uint32_t viewId, std::string_view path, const Vec3& position, const Quat& rotation,
                 bool sceneOwned, std::vector<uint8_t>& out);
void EncodeSpawnEvent(int32_t owner, int32_t sender, const Spawn& m, std::vector<uint8_t>& out);
void EncodeDestroy(uint32_t viewId, std::vector<uint8_t>& out);
void EncodeDestroyEvent(int32_t sender, uint32_t viewId, std::vector<uint8_t>& out);

struct DecodeResult {
    bool ok = false;
    Message message;
    std::string error;  // why the input was rejected
    /// Storage of earlier messages of the kinds a room's traffic is made of (calls, spawns, snapshots,
    /// events and what the server relays of them), kept for the next ones of their kind.
    std::tuple<Rpc, Spawn, Sync, Custom, RpcEvent, SpawnEvent, SyncEvent, CustomEvent> kept;
};
DecodeResult Decode(std::span<const uint8_t> bytes);
/// The same into `result`, reusing what it holds: a peer decoding call after call (and spawn after
/// spawn, snapshot after snapshot) reuses the previous one's texts and lists. False with `result.error` set.
bool Decode(std::span<const uint8_t> bytes, DecodeResult& result);
/// Gives the kept calls and spawns room for the longest method name, argument list and resource path,
/// so the first long one decoded mid-game allocates nothing.
void ReserveKept(DecodeResult& result);

/// Names that travel as identifiers (methods, properties, parameters) are printable ASCII without spaces.
bool IsValidIdentifier(std::string_view s, std::size_t maxBytes);
/// Resource paths: printable ASCII (spaces allowed), relative, never climbing out with "..".
bool IsValidResourcePath(std::string_view s);

} // namespace kestrel::net
