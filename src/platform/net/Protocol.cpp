/*
 * Turns room messages into bytes and back. A message is a version byte, a type byte and then its
 * fields in a fixed order without names or tags, so each writer and its reader must change
 * together. Encode picks the body through Encoder, while the EncodeX functions write the same
 * layouts from loose arguments into a caller's buffer. Decode checks size and header, lets
 * DecodeInto read the body, and accepts the result only if the reader has no failure and no bytes
 * are left. A DecodeResult used again keeps the storage of its larger messages.
 */
#include "platform/net/Protocol.h"

#include <fmt/format.h>
#include <type_traits>
#include <utility>

#include "platform/net/Wire.h"

namespace kestrel::net {

namespace {

// TypeOf uses this to split variant indexes into client and server numbers, so a new client
// message must raise it and extend the enum and the name table in the same order.
constexpr std::size_t kClientTypes = 12;  // Hello .. RequestViewIds lead the variant

// The count is not checked here; ReadProps refuses a message with more than kMaxProperties
// entries.
void WriteProps(WireWriter& w, const PropertyMap& props) {
    w.U16(static_cast<uint16_t>(props.size()));
    for (const auto& [key, value] : props) {
        w.Text(key);
        w.Val(value);
    }
}

PropertyMap ReadProps(WireReader& r) {
    PropertyMap props;
    uint16_t n = r.U16();
    // Refused before the loop, so a huge count costs no reading or allocation. The failure is
    // recorded in the reader, and Decode tests it after the whole body.
    if (n > kMaxProperties) {
        r.Fail(fmt::format("{} properties over the limit of {}", n, kMaxProperties));
        return props;
    }
    for (uint16_t i = 0; i < n && r.ok(); ++i) {
        std::string key = r.Text(kMaxNameBytes);
        Value v = r.Val(true, kMaxTextValueBytes);
        // After a failed read the key means nothing, so the loop ends before the name check can
        // add a misleading error.
        if (!r.ok()) break;
        if (!IsValidIdentifier(key, kMaxNameBytes)) r.Fail(fmt::format("bad property name \"{}\"", key));
        else if (!props.emplace(std::move(key), std::move(v)).second) r.Fail("duplicate property name");
    }
    return props;
}

void WriteArgs(WireWriter& w, const ValueList& args) {
    // The count is a single byte, so the list has to stay within kMaxArgs for the other side to
    // accept it.
    w.U8(static_cast<uint8_t>(args.size()));
    for (const Value& v : args) w.Val(v);
}

/// Into `args`, reusing its elements: a text argument read over a text keeps that text's capacity.
void ReadArgs(WireReader& r, ValueList& args) {
    uint8_t n = r.U8();
    if (n > kMaxArgs) {
        r.Fail(fmt::format("{} arguments over the limit of {}", n, kMaxArgs));
        // The list may still hold the arguments of an earlier call, because messages are decoded
        // into kept storage.
        args.clear();
        return;
    }
    args.resize(n);
    for (uint8_t i = 0; i < n && r.ok(); ++i) r.ValInto(args[i], false, kMaxTextValueBytes);
}

void WriteRpc(WireWriter& w, const Rpc& m) {
    w.U32(m.viewId);
    w.Text(m.method);
    w.U8(static_cast<uint8_t>(m.target));
    WriteArgs(w, m.args);
}

// Fills every field of `m`, which may hold an earlier call. The body is shared by Rpc and
// RpcEvent, so a change here affects both directions.
void ReadRpc(WireReader& r, Rpc& m) {
    m.viewId = r.U32();
    r.TextInto(m.method, kMaxNameBytes);
    uint8_t target = r.U8();
    // The range is tested only after a successful read, so a message that is cut short is reported
    // as such and not as an unknown target.
    if (r.ok() && target >= kRpcTargetCount) r.Fail(fmt::format("unknown call target {}", target));
    m.target = static_cast<RpcTarget>(target);
    ReadArgs(r, m.args);
    // Checked after the arguments, so trouble in reading them is reported before a bad name.
    if (r.ok() && !IsValidIdentifier(m.method, kMaxNameBytes)) r.Fail("bad method name");
}

void WriteSpawn(WireWriter& w, const Spawn& m) {
    w.U32(m.viewId);
    w.Text(m.path);
    w.Vector(m.position);
    w.Rotation(m.rotation);
    w.Bool(m.sceneOwned);
}

void ReadSpawn(WireReader& r, Spawn& m) {
    m.viewId = r.U32();
    r.TextInto(m.path, kMaxPathBytes);
    m.position = r.Vector();
    m.rotation = r.Rotation();
    m.sceneOwned = r.Bool();
    // The path is judged by form alone; whether such a resource exists is not asked here.
    if (r.ok() && !IsValidResourcePath(m.path)) r.Fail("bad resource path");
}

void WriteSync(WireWriter& w, const Sync& m) {
    w.U32(m.viewId);
    w.U32(m.timeMs);
    w.Vector(m.position);
    w.Rotation(m.rotation);
    // Like the argument count this is one byte, and ReadSync takes at most kMaxSyncParams.
    w.U8(static_cast<uint8_t>(m.params.size()));
    for (const SyncParam& p : m.params) {
        w.Text(p.name);
        w.Val(p.value);
    }
}

/// Into `m`, reusing its parameters' names and values.
void ReadSync(WireReader& r, Sync& m) {
    m.viewId = r.U32();
    m.timeMs = r.U32();
    m.position = r.Vector();
    m.rotation = r.Rotation();
    uint8_t n = r.U8();
    if (n > kMaxSyncParams) {
        r.Fail(fmt::format("{} animator parameters over the limit of {}", n, kMaxSyncParams));
        m.params.clear();
        return;
    }
    // Shrinking drops the surplus parameters of the last snapshot, and the remaining ones are
    // overwritten in place.
    m.params.resize(n);
    for (uint8_t i = 0; i < n && r.ok(); ++i) {
        SyncParam& p = m.params[i];
        r.TextInto(p.name, kMaxNameBytes);
        // A text value is bounded by the name limit here, not by kMaxTextValueBytes as a call
        // argument is.
        r.ValInto(p.value, false, kMaxNameBytes);
        if (r.ok() && !IsValidIdentifier(p.name, kMaxNameBytes)) r.Fail("bad animator parameter name");
    }
}

void WritePlayer(WireWriter& w, const PlayerEntry& p) {
    w.I32(p.actor);
    w.Text(p.name);
}

PlayerEntry ReadPlayer(WireReader& r) {
    PlayerEntry p;
    p.actor = r.I32();
    // Only the length is limited; a player name is not held to the identifier rules that apply to
    // property and method names.
    p.name = r.Text(kMaxNameBytes);
    return p;
}

// Takes loose fields so that a CustomEvent and a relayed Custom produce the same bytes through one
// function.
void WriteCustomEvent(WireWriter& w, int32_t sender, uint8_t code, std::span<const uint8_t> payload) {
    w.I32(sender);
    w.U8(code);
    w.Blob(payload);
}

void WriteSyncEvent(WireWriter& w, int32_t sender, const Sync& sync) {
    w.I32(sender);
    WriteSync(w, sync);
}

void WriteHeader(WireWriter& w, MsgType type) {
    // The version has to stay the first byte, since Decode must be able to read it from a peer
    // whose remaining layout differs.
    w.U8(kWireVersion);
    w.U8(static_cast<uint8_t>(type));
}

// Has one overload for each kind in the variant; std::visit does not compile if a kind has none.
// An empty body means that the two header bytes are the whole message.
struct Encoder {
    WireWriter& w;
    void operator()(const Hello& m) const {
        w.Text(m.appId);
        w.Text(m.region);
        w.Text(m.gameVersion);
        w.Text(m.playerName);
    }
    void operator()(const CreateRoom& m) const {
        w.Text(m.name);
        w.U8(m.maxPlayers);
        w.Bool(m.isOpen);
        WriteProps(w, m.properties);
    }
    void operator()(const JoinRoom& m) const { w.Text(m.name); }
    void operator()(const JoinRandom&) const {}
    void operator()(const LeaveRoom&) const {}
    void operator()(const SetRoomState& m) const {
        w.Bool(m.setOpen);
        w.Bool(m.isOpen);
        WriteProps(w, m.properties);
    }
    void operator()(const Rpc& m) const { WriteRpc(w, m); }
    void operator()(const Spawn& m) const { WriteSpawn(w, m); }
    void operator()(const Destroy& m) const { w.U32(m.viewId); }
    void operator()(const Sync& m) const { WriteSync(w, m); }
    void operator()(const Custom& m) const {
        w.U8(m.code);
        w.U8(static_cast<uint8_t>(m.target));
        w.Blob(m.payload);
    }
    void operator()(const RequestViewIds&) const {}
    void operator()(const Welcome&) const {}
    void operator()(const Rejected& m) const {
        w.U8(static_cast<uint8_t>(m.cause));
        w.Text(m.message);
    }
    void operator()(const JoinedRoom& m) const {
        w.Text(m.name);
        w.I32(m.actor);
        w.I32(m.master);
        w.U8(m.maxPlayers);
        w.Bool(m.isOpen);
        WriteProps(w, m.properties);
        // The list is preceded by its length in one byte, and the view id range follows it, so the
        // reader must consume exactly that many players to stay aligned.
        w.U8(static_cast<uint8_t>(m.players.size()));
        for (const PlayerEntry& p : m.players) WritePlayer(w, p);
        w.U32(m.viewIdStart);
        w.U32(m.viewIdCount);
    }
    void operator()(const JoinFailed& m) const {
        w.U8(static_cast<uint8_t>(m.op));
        w.I16(m.code);
        w.Text(m.message);
    }
    void operator()(const PlayerEntered& m) const { WritePlayer(w, m.player); }
    void operator()(const PlayerLeft& m) const { w.I32(m.actor); }
    void operator()(const MasterChanged& m) const { w.I32(m.actor); }
    void operator()(const RoomStateChanged& m) const {
        w.I32(m.sender);
        w.Bool(m.isOpen);
        WriteProps(w, m.properties);
    }
    void operator()(const RpcEvent& m) const {
        w.I32(m.sender);
        WriteRpc(w, m.call);
    }
    void operator()(const SpawnEvent& m) const {
        w.I32(m.owner);
        w.I32(m.sender);
        WriteSpawn(w, m.spawn);
    }
    void operator()(const DestroyEvent& m) const {
        w.I32(m.sender);
        w.U32(m.viewId);
    }
    void operator()(const SyncEvent& m) const { WriteSyncEvent(w, m.sender, m.sync); }
    void operator()(const CustomEvent& m) const { WriteCustomEvent(w, m.sender, m.code, m.payload); }
    void operator()(const ViewIds& m) const {
        w.U32(m.start);
        w.U32(m.count);
    }
};

// Tells at compile time whether T is among the types of the `kept` tuple. Adding a type to that
// tuple is enough for Park to start saving it.
template <class T, class Tuple> struct IsKept;
template <class T, class... Kept> struct IsKept<T, std::tuple<Kept...>> : std::bool_constant<(std::is_same_v<T, Kept> || ...)> {};

/// A message of a kept kind goes back to its storage in `d`, to be reused by the next one of its kind.
void Park(DecodeResult& d) {
    // Must run before the variant takes another kind, since emplace destroys the present message
    // and its buffers. Kinds outside `kept` are left alone and simply destroyed then.
    std::visit(
        [&](auto& m) {
            using T = std::decay_t<decltype(m)>;
            if constexpr (IsKept<T, decltype(d.kept)>::value) std::get<T>(d.kept) = std::move(m);
        },
        d.message);
}

/// The result's message as a T to decode into, its storage kept from the last T.
template <class T> T& Reuse(DecodeResult& d) {
    // Two messages of one kind in a row use the same object, old values included, so a reader
    // working on it has to set every field. T must be one of the kept types, or std::get does not
    // compile.
    if (auto* m = std::get_if<T>(&d.message)) return *m;
    Park(d);
    return d.message.emplace<T>(std::move(std::get<T>(d.kept)));
}

// For messages built afresh by the decoder. Parking first saves the storage of a kept message that
// this one displaces: an Rpc followed by a Destroy leaves the Rpc's buffers ready for the next
// call.
template <class T> void Put(DecodeResult& d, T&& m) {
    Park(d);
    d.message.emplace<std::decay_t<T>>(std::forward<T>(m));
}

// Frequent kinds with buffers are read in place through Reuse, the others into a local that Put
// moves in. Either way the message is stored even if reading failed, so it counts only when Decode
// reports success.
void DecodeInto(MsgType type, WireReader& r, DecodeResult& d) {
    switch (type) {
    case MsgType::Hello: {
        Hello m;
        m.appId = r.Text(kMaxIdBytes);
        m.region = r.Text(kMaxIdBytes);
        m.gameVersion = r.Text(kMaxIdBytes);
        m.playerName = r.Text(kMaxNameBytes);
        Put(d, std::move(m));
        return;
    }
    case MsgType::CreateRoom: {
        CreateRoom m;
        m.name = r.Text(kMaxNameBytes);
        m.maxPlayers = r.U8();
        m.isOpen = r.Bool();
        m.properties = ReadProps(r);
        Put(d, std::move(m));
        return;
    }
    case MsgType::JoinRoom: Put(d, JoinRoom{r.Text(kMaxNameBytes)}); return;
    case MsgType::JoinRandom: Put(d, JoinRandom{}); return;
    case MsgType::LeaveRoom: Put(d, LeaveRoom{}); return;
    case MsgType::SetRoomState: {
        SetRoomState m;
        m.setOpen = r.Bool();
        m.isOpen = r.Bool();
        m.properties = ReadProps(r);
        Put(d, std::move(m));
        return;
    }
    case MsgType::Rpc: ReadRpc(r, Reuse<Rpc>(d)); return;
    case MsgType::Spawn: ReadSpawn(r, Reuse<Spawn>(d)); return;
    case MsgType::Destroy: Put(d, Destroy{r.U32()}); return;
    case MsgType::Sync: ReadSync(r, Reuse<Sync>(d)); return;
    case MsgType::Custom: {
        Custom& m = Reuse<Custom>(d);
        m.code = r.U8();
        uint8_t target = r.U8();
        // MasterClient serves as the highest valid target; a target numbered above it is refused
        // until this bound moves.
        if (r.ok() && target > static_cast<uint8_t>(EventTarget::MasterClient))
            r.Fail(fmt::format("unknown event target {}", target));
        m.target = static_cast<EventTarget>(target);
        r.BlobInto(m.payload, kMaxCustomPayload);
        return;
    }
    case MsgType::RequestViewIds: Put(d, RequestViewIds{}); return;
    case MsgType::Welcome: Put(d, Welcome{}); return;
    case MsgType::Rejected: {
        Rejected m;
        uint8_t cause = r.U8();
        // The bound is the highest cause accepted, so a cause numbered after InvalidAddress needs
        // this line changed too.
        if (r.ok() && cause > static_cast<uint8_t>(DisconnectCause::InvalidAddress))
            r.Fail(fmt::format("unknown cause {}", cause));
        m.cause = static_cast<DisconnectCause>(cause);
        m.message = r.Text(kMaxTextValueBytes);
        Put(d, std::move(m));
        return;
    }
    case MsgType::JoinedRoom: {
        JoinedRoom m;
        m.name = r.Text(kMaxNameBytes);
        m.actor = r.I32();
        m.master = r.I32();
        m.maxPlayers = r.U8();
        m.isOpen = r.Bool();
        m.properties = ReadProps(r);
        uint8_t n = r.U8();
        // The count byte allows up to 255 players, but the loop stops at the first failed read, so
        // a short message that claims 200 does not build 200 entries.
        for (uint8_t i = 0; i < n && r.ok(); ++i) m.players.push_back(ReadPlayer(r));
        m.viewIdStart = r.U32();
        m.viewIdCount = r.U32();
        Put(d, std::move(m));
        return;
    }
    case MsgType::JoinFailed: {
        JoinFailed m;
        uint8_t op = r.U8();
        // Random is the highest operation accepted, in the same way as the bounds on causes and
        // targets.
        if (r.ok() && op > static_cast<uint8_t>(JoinOp::Random)) r.Fail(fmt::format("unknown join operation {}", op));
        m.op = static_cast<JoinOp>(op);
        m.code = r.I16();
        m.message = r.Text(kMaxTextValueBytes);
        Put(d, std::move(m));
        return;
    }
    case MsgType::PlayerEntered: Put(d, PlayerEntered{ReadPlayer(r)}); return;
    case MsgType::PlayerLeft: Put(d, PlayerLeft{r.I32()}); return;
    case MsgType::MasterChanged: Put(d, MasterChanged{r.I32()}); return;
    case MsgType::RoomStateChanged: {
        RoomStateChanged m;
        m.sender = r.I32();
        m.isOpen = r.Bool();
        m.properties = ReadProps(r);
        Put(d, std::move(m));
        return;
    }
    case MsgType::RpcEvent: {
        RpcEvent& m = Reuse<RpcEvent>(d);
        m.sender = r.I32();
        // The event is the sender followed by a complete Rpc body, so the limits and checks of a
        // client's call apply here as well.
        ReadRpc(r, m.call);
        return;
    }
    case MsgType::SpawnEvent: {
        SpawnEvent& m = Reuse<SpawnEvent>(d);
        // Owner comes before sender. Both are plain 32-bit numbers, so a swap on one side would
        // decode without any error.
        m.owner = r.I32();
        m.sender = r.I32();
        ReadSpawn(r, m.spawn);
        return;
    }
    case MsgType::DestroyEvent: {
        DestroyEvent m;
        m.sender = r.I32();
        m.viewId = r.U32();
        Put(d, std::move(m));
        return;
    }
    case MsgType::SyncEvent: {
        SyncEvent& m = Reuse<SyncEvent>(d);
        m.sender = r.I32();
        ReadSync(r, m.sync);
        return;
    }
    case MsgType::CustomEvent: {
        CustomEvent& m = Reuse<CustomEvent>(d);
        m.sender = r.I32();
        m.code = r.U8();
        r.BlobInto(m.payload, kMaxCustomPayload);
        return;
    }
    case MsgType::ViewIds: {
        ViewIds m;
        m.start = r.U32();
        m.count = r.U32();
        Put(d, std::move(m));
        return;
    }
    }
    // Each case returns, so this is reached only by a type that KnownType accepts and the switch
    // lacks.
    r.Fail(fmt::format("unknown message type {}", static_cast<unsigned>(type)));
}

// The numbers form two separate runs, with a gap between the client's and the server's. Zero and
// the values in the gap are refused, which also keeps TypeName inside its tables.
bool KnownType(uint8_t t) {
    return (t >= static_cast<uint8_t>(MsgType::Hello) && t <= static_cast<uint8_t>(MsgType::RequestViewIds)) ||
           (t >= static_cast<uint8_t>(MsgType::Welcome) && t <= static_cast<uint8_t>(MsgType::ViewIds));
}

} // namespace

const char* TargetName(RpcTarget t) {
    switch (t) {
    case RpcTarget::All: return "All";
    case RpcTarget::Others: return "Others";
    case RpcTarget::MasterClient: return "MasterClient";
    case RpcTarget::AllBuffered: return "AllBuffered";
    case RpcTarget::OthersBuffered: return "OthersBuffered";
    case RpcTarget::AllBufferedViaServer: return "AllBufferedViaServer";
    }
    // Reached by a number outside the enum, such as one cast from a byte.
    return "?";
}

bool IsBuffered(RpcTarget t) {
    // A new buffered target has to be added here as well, because the answer comes from this list
    // and not from the enum's order.
    return t == RpcTarget::AllBuffered || t == RpcTarget::OthersBuffered || t == RpcTarget::AllBufferedViaServer;
}

const char* CauseName(DisconnectCause c) {
    switch (c) {
    case DisconnectCause::None: return "None";
    case DisconnectCause::ClientDisconnect: return "ClientDisconnect";
    case DisconnectCause::ServerUnreachable: return "ServerUnreachable";
    case DisconnectCause::Timeout: return "Timeout";
    case DisconnectCause::ServerShutdown: return "ServerShutdown";
    case DisconnectCause::ProtocolMismatch: return "ProtocolMismatch";
    case DisconnectCause::InvalidHello: return "InvalidHello";
    case DisconnectCause::Kicked: return "Kicked";
    case DisconnectCause::ServerFull: return "ServerFull";
    case DisconnectCause::InvalidAddress: return "InvalidAddress";
    }
    return "?";
}

MsgType TypeOf(const Message& m) {
    std::size_t i = m.index();
    // Index 0 becomes 1 and index 11 becomes 12, while index 12, the first server message, becomes
    // 64. The variant must therefore keep the order of MsgType.
    return static_cast<MsgType>(i < kClientTypes ? i + 1 : i - kClientTypes + 64);
}

const char* TypeName(MsgType t) {
    static constexpr const char* kClient[] = {"Hello", "CreateRoom", "JoinRoom", "JoinRandom", "LeaveRoom",
                                              "SetRoomState", "Rpc", "Spawn", "Destroy", "Sync", "Custom",
                                              "RequestViewIds"};
    static constexpr const char* kServer[] = {"Welcome", "Rejected", "JoinedRoom", "JoinFailed", "PlayerEntered",
                                              "PlayerLeft", "MasterChanged", "RoomStateChanged", "RpcEvent",
                                              "SpawnEvent", "DestroyEvent", "SyncEvent", "CustomEvent", "ViewIds"};
    uint8_t v = static_cast<uint8_t>(t);
    // This test has to come before the lookup. Then 10 gives kClient[9], "Sync", and 66 gives
    // kServer[2], "JoinedRoom".
    if (!KnownType(v)) return "?";
    return v < 64 ? kClient[v - 1] : kServer[v - 64];
}

// Gives a new vector on each call; the overload with `out` writes the same bytes into storage the
// caller keeps.
std::vector<uint8_t> Encode(const Message& m) {
    WireWriter w(64);
    WriteHeader(w, TypeOf(m));
    std::visit(Encoder{w}, m);
    return w.Take();
}

void EncodeCustomEvent(int32_t sender, const Custom& m, std::vector<uint8_t>& out) {
    // The writer takes over the caller's vector and Take hands it back, so a buffer used
    // repeatedly need not be allocated again. The payload must not lie in `out`, which is given up
    // here before the payload is read.
    WireWriter w(std::move(out));
    WriteHeader(w, MsgType::CustomEvent);
    WriteCustomEvent(w, sender, m.code, m.payload);
    out = w.Take();
}

// Writes from the received Sync directly, so no SyncEvent with its own copy of the parameters has
// to be built first.
void EncodeSyncEvent(int32_t sender, const Sync& m, std::vector<uint8_t>& out) {
    WireWriter w(std::move(out));
    WriteHeader(w, MsgType::SyncEvent);
    WriteSyncEvent(w, sender, m);
    out = w.Take();
}

void Encode(const Message& m, std::vector<uint8_t>& out) {
    WireWriter w(std::move(out));
    WriteHeader(w, TypeOf(m));
    std::visit(Encoder{w}, m);
    out = w.Take();
}

void EncodeRpc(uint32_t viewId, std::string_view method, RpcTarget target, const ValueList& args,
               std::vector<uint8_t>& out) {
    WireWriter w(std::move(out));
    WriteHeader(w, MsgType::Rpc);
    // These fields repeat WriteRpc for a caller that has no Rpc object; both must match what
    // ReadRpc expects.
    w.U32(viewId);
    w.Text(method);
    w.U8(static_cast<uint8_t>(target));
    WriteArgs(w, args);
    out = w.Take();
}

// Adds the sender in front of the call as it was received, without copying its method name or
// arguments into an RpcEvent.
void EncodeRpcEvent(int32_t sender, const Rpc& m, std::vector<uint8_t>& out) {
    WireWriter w(std::move(out));
    WriteHeader(w, MsgType::RpcEvent);
    w.I32(sender);
    WriteRpc(w, m);
    out = w.Take();
}

void EncodeSpawn(uint32_t viewId, std::string_view path, const Vec3& position, const Quat& rotation,
                 bool sceneOwned, std::vector<uint8_t>& out) {
    WireWriter w(std::move(out));
    WriteHeader(w, MsgType::Spawn);
    // The same layout as WriteSpawn, written from loose values. `path` is only a view, so its text
    // must stay alive until this returns.
    w.U32(viewId);
    w.Text(path);
    w.Vector(position);
    w.Rotation(rotation);
    w.Bool(sceneOwned);
    out = w.Take();
}

void EncodeSpawnEvent(int32_t owner, int32_t sender, const Spawn& m, std::vector<uint8_t>& out) {
    WireWriter w(std::move(out));
    WriteHeader(w, MsgType::SpawnEvent);
    // Keep this order in step with Encoder and with the SpawnEvent case of the decoder.
    w.I32(owner);
    w.I32(sender);
    WriteSpawn(w, m);
    out = w.Take();
}

void EncodeDestroy(uint32_t viewId, std::vector<uint8_t>& out) {
    WireWriter w(std::move(out));
    WriteHeader(w, MsgType::Destroy);
    w.U32(viewId);
    out = w.Take();
}

void EncodeDestroyEvent(int32_t sender, uint32_t viewId, std::vector<uint8_t>& out) {
    WireWriter w(std::move(out));
    WriteHeader(w, MsgType::DestroyEvent);
    // Unlike the client's Destroy, which carries the view id alone, the event puts the sender
    // first.
    w.I32(sender);
    w.U32(viewId);
    out = w.Take();
}

DecodeResult Decode(std::span<const uint8_t> bytes) {
    DecodeResult result;
    // A new result has no storage to reuse, so code that decodes steadily does better to keep one
    // result and call the other overload.
    Decode(bytes, result);
    return result;
}

bool Decode(std::span<const uint8_t> bytes, DecodeResult& result) {
    // Cleared first, so every early return leaves a failed result. The message itself is not reset
    // and may still be the one from an earlier call.
    result.ok = false;
    result.error.clear();
    if (bytes.size() > kMaxMessageBytes) {
        result.error = fmt::format("message of {} bytes over the limit of {}", bytes.size(), kMaxMessageBytes);
        return false;
    }
    WireReader r(bytes);
    uint8_t version = r.U8();
    uint8_t type = r.U8();
    // One test covers both header bytes, so an empty input and a single byte end here with the
    // same error.
    if (!r.ok()) {
        result.error = "shorter than a message header";
        return false;
    }
    // Compared before the type, because type numbers and layouts have a meaning only within one
    // version.
    if (version != kWireVersion) {
        result.error = fmt::format("wire version {} (this build speaks {})", version, kWireVersion);
        return false;
    }
    if (!KnownType(type)) {
        result.error = fmt::format("unknown message type {}", type);
        return false;
    }
    DecodeInto(static_cast<MsgType>(type), r, result);
    // Leftover bytes mean that the sender and this reader disagree about the layout, so the
    // message is refused even though each field could be read.
    if (r.ok() && !r.AtEnd()) r.Fail(fmt::format("{} trailing bytes", r.remaining()));
    if (!r.ok()) {
        // The type name goes in front of the reader's error, giving for example "Rpc: bad method
        // name".
        result.error = fmt::format("{}: {}", TypeName(static_cast<MsgType>(type)), r.error());
        return false;
    }
    result.ok = true;
    return true;
}

bool IsValidIdentifier(std::string_view s, std::size_t maxBytes) {
    if (s.empty() || s.size() > maxBytes) return false;
    for (char c : s) {
        auto u = static_cast<unsigned char>(c);
        // Allows 0x21 to 0x7E, visible ASCII without the space: "move_2" passes, while "move to"
        // and any accented letter fail. The unsigned conversion gives the same result whether or
        // not char is signed.
        if (u <= 0x20 || u >= 0x7F) return false;
    }
    return true;
}

bool IsValidResourcePath(std::string_view s) {
    // Paths must be relative, and two dots are refused anywhere, even inside a name such as
    // "maps/a..b".
    if (s.empty() || s.size() > kMaxPathBytes || s.front() == '/' || s.find("..") != std::string_view::npos) return false;
    for (char c : s) {
        auto u = static_cast<unsigned char>(c);
        // The lower bound differs from the one for identifiers by one value: a space is allowed in
        // a path.
        if (u < 0x20 || u >= 0x7F) return false;
    }
    return true;
}

} // namespace kestrel::net
