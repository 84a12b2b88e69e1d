/*
 * Turns room messages into bytes and back, using one layout per kind for both directions. Encoding
 * writes a version byte and a type byte, then walks the kind's layout with a writer; it starts
 * from a whole message or from references to its parts. Decoding checks size and header, picks a
 * decoder by type number from a table in variant order, and walks the same layout with a checking
 * reader. Type numbers are derived from positions in the variant, so variant, enum and name tables
 * must stay in the same order. A decode result can be passed in again and again, and its string
 * and list storage is then recycled.
 */
#include "platform/net/Protocol.h"

#include <array>
#include <fmt/format.h>
#include <type_traits>
#include <utility>

#include "platform/net/MessageLayout.h"
#include "platform/net/Wire.h"

namespace kestrel::net {

namespace {

using layout::Describe;
using layout::Of;

/// Puts a layout's fields on the wire. Limits are the sender's to keep: it writes what it is given.
class Writer {
public:
    explicit Writer(WireWriter& w) : w_(w) {}

    void U8(uint8_t v) { w_.U8(v); }
    void U32(uint32_t v) { w_.U32(v); }
    void I16(int16_t v) { w_.I16(v); }
    void I32(int32_t v) { w_.I32(v); }
    void Bool(bool v) { w_.Bool(v); }
    void Vector(const Vec3& v) { w_.Vector(v); }
    void Rotation(const Quat& q) { w_.Rotation(q); }
    void Text(std::string_view s, std::size_t) { w_.Text(s); }
    void Name(std::string_view s, const char*) { w_.Text(s); }
    void Path(std::string_view s) { w_.Text(s); }
    void Bytes(std::span<const uint8_t> b, std::size_t) { w_.Blob(b); }
    void Val(const Value& v, layout::ValueRule) { w_.Val(v); }
    // Must stay one byte, because the reader takes back exactly one and compares it with the
    // layout's count.
    template <class E> void Enum(E e, uint8_t, const char*) { w_.U8(static_cast<uint8_t>(e)); }

    template <class Elements, class Each> void List(const Elements& list, const layout::ListRule& rule, Each each) {
        Count(rule, list.size());
        for (const auto& element : list) each(*this, element);
    }
    template <class Entries, class Each> void Map(const Entries& map, const layout::ListRule& rule, Each each) {
        Count(rule, map.size());
        for (const auto& [key, value] : map) each(*this, key, value);
    }

private:
    // The count is cut to the width the rule names, so the caller must keep the list within it:
    // 300 elements under a one-byte rule would be announced as 44.
    void Count(const layout::ListRule& rule, std::size_t n) {
        if (rule.countBytes == 1) w_.U8(static_cast<uint8_t>(n));
        else w_.U16(static_cast<uint16_t>(n));
    }

    WireWriter& w_;
};

/// Takes a layout's fields off the wire into a message, reusing the storage it already holds, and
/// checks every limit on the way: the first failure latches in the wire reader.
class Reader {
public:
    explicit Reader(WireReader& r) : r_(r) {}

    void U8(uint8_t& v) { v = r_.U8(); }
    void U32(uint32_t& v) { v = r_.U32(); }
    void I16(int16_t& v) { v = r_.I16(); }
    void I32(int32_t& v) { v = r_.I32(); }
    void Bool(bool& v) { v = r_.Bool(); }
    void Vector(Vec3& v) { v = r_.Vector(); }
    void Rotation(Quat& q) { q = r_.Rotation(); }
    void Text(std::string& s, std::size_t maxBytes) { r_.TextInto(s, maxBytes); }
    void Name(std::string& s, const char* what) {
        r_.TextInto(s, kMaxNameBytes);
        // The text is judged only if it was read, so a truncated or overlong field keeps its own
        // error instead of being reported as a bad name.
        if (r_.ok() && !IsValidIdentifier(s, kMaxNameBytes)) r_.Fail(fmt::format("bad {} \"{}\"", what, s));
    }
    void Path(std::string& s) {
        r_.TextInto(s, kMaxPathBytes);
        if (r_.ok() && !IsValidResourcePath(s)) r_.Fail(fmt::format("bad resource path \"{}\"", s));
    }
    void Bytes(std::vector<uint8_t>& b, std::size_t maxBytes) { r_.BlobInto(b, maxBytes); }
    void Val(Value& v, layout::ValueRule rule) { r_.ValInto(v, rule.allowNone, rule.maxTextBytes); }
    template <class E> void Enum(E& e, uint8_t count, const char* what) {
        uint8_t v = r_.U8();
        // Valid values are 0 to count - 1: with a count of 6, a 5 passes and a 6 fails. The cast
        // below still happens after a failure, so the field means nothing unless the whole decode
        // succeeds.
        if (r_.ok() && v >= count) r_.Fail(fmt::format("unknown {} {}", what, v));
        e = static_cast<E>(v);
    }

    /// Into `list`, reusing its elements: a text read over a text keeps that text's capacity.
    template <class T, class Each> void List(std::vector<T>& list, const layout::ListRule& rule, Each each) {
        std::size_t n = Count(rule);
        if (!r_.ok()) {
            list.clear();
            return;
        }
        // Count has already capped n, so a forged count cannot make this grow past the rule's
        // limit. Resizing without clearing first keeps the old elements for reuse, and each one
        // must therefore be overwritten in full by `each`.
        list.resize(n);
        for (std::size_t i = 0; i < n && r_.ok(); ++i) each(*this, list[i]);
    }
    template <class Each> void Map(PropertyMap& map, const layout::ListRule& rule, Each each) {
        // Entries left from an earlier message must go first, or they would be taken for
        // duplicates or survive into this one.
        map.clear();
        std::size_t n = Count(rule);
        for (std::size_t i = 0; i < n && r_.ok(); ++i) {
            std::string key;
            Value value;
            each(*this, key, value);
            // Leaves before a half-read entry can enter the map.
            if (!r_.ok()) break;
            if (map.contains(key)) r_.Fail(fmt::format("duplicate name \"{}\" in {}", key, rule.what));
            else map.emplace(std::move(key), std::move(value));
        }
    }

private:
    // Gives 0 once anything has failed, so a caller's loop does not run on a count that is
    // truncated or over the limit.
    std::size_t Count(const layout::ListRule& rule) {
        std::size_t n = rule.countBytes == 1 ? r_.U8() : r_.U16();
        if (r_.ok() && n > rule.maxCount) r_.Fail(fmt::format("{} {} over the limit of {}", n, rule.what, rule.maxCount));
        return r_.ok() ? n : 0;
    }

    WireReader& r_;
};

/// The position of T among the message kinds.
template <class T, class V> struct IndexIn;
template <class T, class... Kinds> struct IndexIn<T, std::variant<Kinds...>> {
    // The fold stops at the first match and adds one for each kind passed before it: for the third
    // kind it steps over two and yields 2. A T that is not in the variant would yield the number
    // of kinds.
    static constexpr std::size_t value = [] {
        std::size_t i = 0;
        (void)((std::is_same_v<T, Kinds> ? true : (++i, false)) || ...);
        return i;
    }();
};

// Clients send the kinds that lead the variant, numbered from 1; the server's are numbered from 64.
constexpr std::size_t kClientTypes = IndexIn<RequestViewIds, Message>::value + 1;
constexpr std::size_t kKinds = std::variant_size_v<Message>;

// With twelve client kinds, index 0 becomes 1 and index 11 becomes 12; index 12, the first server
// kind, becomes 64 and index 13 becomes 65.
constexpr MsgType TypeAt(std::size_t index) {
    return static_cast<MsgType>(index < kClientTypes ? index + 1 : index - kClientTypes + 64);
}
// These pin the first and last number of both groups, so adding a kind to the variant or the enum
// alone stops the build. Order between the ends is not checked here and has to be kept by hand.
static_assert(TypeAt(IndexIn<Hello, Message>::value) == MsgType::Hello);
static_assert(TypeAt(kClientTypes - 1) == MsgType::RequestViewIds);
static_assert(TypeAt(IndexIn<Welcome, Message>::value) == MsgType::Welcome);
static_assert(TypeAt(kKinds - 1) == MsgType::ViewIds);

// Numbers between the two groups are refused as well as those outside them. IndexOf and the name
// tables rely on this test having passed.
bool KnownType(uint8_t t) {
    return (t >= static_cast<uint8_t>(MsgType::Hello) && t <= static_cast<uint8_t>(MsgType::RequestViewIds)) ||
           (t >= static_cast<uint8_t>(MsgType::Welcome) && t <= static_cast<uint8_t>(MsgType::ViewIds));
}

// The inverse of TypeAt: with twelve client kinds, type 12 gives 11 and type 64 gives 12. Call it
// only after KnownType, since 0 would wrap round to a huge index.
std::size_t IndexOf(uint8_t knownType) {
    return knownType < 64 ? knownType - 1u : knownType - 64u + kClientTypes;
}

/// The header and T's fields from `m` (a T or its parts) into `out`, its capacity reused.
template <class T, class M> void EncodeAs(const M& m, std::vector<uint8_t>& out) {
    // The buffer belongs to the writer until Take hands it back, so `m` must not refer to bytes
    // inside `out`.
    WireWriter w(std::move(out));
    w.U8(kWireVersion);
    // The type byte comes from T, not M, which is how a parts struct goes out under the number of
    // the message it stands for.
    w.U8(static_cast<uint8_t>(TypeAt(IndexIn<T, Message>::value)));
    Writer io(w);
    Describe(io, m, Of<T>{});
    out = w.Take();
}

// What a shot's traffic and the relay are encoded from: the fields of a message, by the names its
// layout reads, held as references to what the caller already has instead of copies in a message.
struct RpcParts { uint32_t viewId; std::string_view method; RpcTarget target; const ValueList& args; };
// Members that are references last only as long as the caller's objects, so these structs are
// built inside the encoding call and not stored. Field names must match those the layout reads,
// here `sender` and `call`.
struct RpcEventParts { int32_t sender; const Rpc& call; };
struct SpawnParts { uint32_t viewId; std::string_view path; const Vec3& position; const Quat& rotation; bool sceneOwned; };
struct SpawnEventParts { int32_t owner, sender; const Spawn& spawn; };
struct SyncEventParts { int32_t sender; const Sync& sync; };
// Leaves out the target of the Custom it is built from, as the event's layout has no such field.
struct CustomEventParts { int32_t sender; uint8_t code; std::span<const uint8_t> payload; };

template <class T, class Tuple> struct IsKept;
template <class T, class... Kept> struct IsKept<T, std::tuple<Kept...>> : std::bool_constant<(std::is_same_v<T, Kept> || ...)> {};

/// A message of a kept kind goes back to its storage in `d`, to be reused by the next one of its kind.
void Park(DecodeResult& d) {
    std::visit(
        [&](auto& m) {
            using T = std::decay_t<decltype(m)>;
            // Kinds without a kept slot compile to nothing here, and their storage goes when the
            // variant is next replaced.
            if constexpr (IsKept<T, decltype(d.kept)>::value) std::get<T>(d.kept) = std::move(m);
        },
        d.message);
}

/// The result's message as a T to decode into: the one it holds, the kept one of its kind, or a new one.
template <class T> T& Reuse(DecodeResult& d) {
    // The message returned still holds its old field values; the layout overwrites them.
    if (auto* m = std::get_if<T>(&d.message)) return *m;
    // Has to come before emplace, which destroys the message now held. The held kind differs from
    // T here, so parking fills another slot than the one taken next. Decoding Rpc, Sync, Rpc thus
    // gives the second Rpc the first one's buffers if Rpc is a kept kind.
    Park(d);
    if constexpr (IsKept<T, decltype(d.kept)>::value) return d.message.emplace<T>(std::move(std::get<T>(d.kept)));
    else return d.message.emplace<T>();
}

template <class T> void DecodeAs(WireReader& r, DecodeResult& d) {
    Reader io(r);
    Describe(io, Reuse<T>(d), Of<T>{});
}

using DecodeFn = void (*)(WireReader&, DecodeResult&);
// Expands to one decoder per variant alternative, in variant order, so the index from IndexOf
// selects the matching one without a switch to maintain.
template <std::size_t... I> constexpr std::array<DecodeFn, sizeof...(I)> Decoders(std::index_sequence<I...>) {
    return {&DecodeAs<std::variant_alternative_t<I, Message>>...};
}
constexpr std::array<DecodeFn, kKinds> kDecoders = Decoders(std::make_index_sequence<kKinds>{});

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
    // Reached only by a number cast to the enum that matches none of the names.
    return "?";
}

// A target not listed here counts as unbuffered, so a new buffered one must be added.
bool IsBuffered(RpcTarget t) {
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

MsgType TypeOf(const Message& m) { return TypeAt(m.index()); }

const char* TypeName(MsgType t) {
    // Both tables follow the order of the enum, as they are indexed by number: type 1 reads the
    // first client name and type 64 the first server name.
    static constexpr const char* kClient[] = {"Hello", "CreateRoom", "JoinRoom", "JoinRandom", "LeaveRoom",
                                              "SetRoomState", "Rpc", "Spawn", "Destroy", "Sync", "Custom",
                                              "RequestViewIds"};
    static constexpr const char* kServer[] = {"Welcome", "Rejected", "JoinedRoom", "JoinFailed", "PlayerEntered",
                                              "PlayerLeft", "MasterChanged", "RoomStateChanged", "RpcEvent",
                                              "SpawnEvent", "DestroyEvent", "SyncEvent", "CustomEvent", "ViewIds"};
    uint8_t v = static_cast<uint8_t>(t);
    // Keeps the subtractions below inside the tables, so an arbitrary byte cast to the enum can be
    // named.
    if (!KnownType(v)) return "?";
    return v < 64 ? kClient[v - 1] : kServer[v - 64];
}

std::vector<uint8_t> Encode(const Message& m) {
    std::vector<uint8_t> out;
    out.reserve(64);
    Encode(m, out);
    return out;
}

void Encode(const Message& m, std::vector<uint8_t>& out) {
    // Here the message is its own source of fields, so T and M are the same type.
    std::visit([&](const auto& message) { EncodeAs<std::decay_t<decltype(message)>>(message, out); }, m);
}

void EncodeCustomEvent(int32_t sender, const Custom& m, std::vector<uint8_t>& out) {
    EncodeAs<CustomEvent>(CustomEventParts{sender, m.code, m.payload}, out);
}

void EncodeSyncEvent(int32_t sender, const Sync& m, std::vector<uint8_t>& out) {
    EncodeAs<SyncEvent>(SyncEventParts{sender, m}, out);
}

void EncodeRpc(uint32_t viewId, std::string_view method, RpcTarget target, const ValueList& args,
               std::vector<uint8_t>& out) {
    EncodeAs<Rpc>(RpcParts{viewId, method, target, args}, out);
}

void EncodeRpcEvent(int32_t sender, const Rpc& m, std::vector<uint8_t>& out) {
    EncodeAs<RpcEvent>(RpcEventParts{sender, m}, out);
}

void EncodeSpawn(uint32_t viewId, std::string_view path, const Vec3& position, const Quat& rotation,
                 bool sceneOwned, std::vector<uint8_t>& out) {
    EncodeAs<Spawn>(SpawnParts{viewId, path, position, rotation, sceneOwned}, out);
}

void EncodeSpawnEvent(int32_t owner, int32_t sender, const Spawn& m, std::vector<uint8_t>& out) {
    EncodeAs<SpawnEvent>(SpawnEventParts{owner, sender, m}, out);
}

// Two small numbers at most make up these messages, so building the real struct costs no
// allocation and needs no parts struct.
void EncodeDestroy(uint32_t viewId, std::vector<uint8_t>& out) { EncodeAs<Destroy>(Destroy{viewId}, out); }

void EncodeDestroyEvent(int32_t sender, uint32_t viewId, std::vector<uint8_t>& out) {
    EncodeAs<DestroyEvent>(DestroyEvent{sender, viewId}, out);
}

DecodeResult Decode(std::span<const uint8_t> bytes) {
    DecodeResult result;
    Decode(bytes, result);
    return result;
}

// Reserves the largest size the layouts accept for names, paths and argument lists, so later
// decoding need not grow them. It touches the kept slots, not the message currently held, so call
// it before the first decode.
void ReserveKept(DecodeResult& result) {
    std::get<Rpc>(result.kept).method.reserve(kMaxNameBytes);
    std::get<Rpc>(result.kept).args.reserve(kMaxArgs);
    std::get<RpcEvent>(result.kept).call.method.reserve(kMaxNameBytes);
    std::get<RpcEvent>(result.kept).call.args.reserve(kMaxArgs);
    std::get<Spawn>(result.kept).path.reserve(kMaxPathBytes);
    std::get<SpawnEvent>(result.kept).spawn.path.reserve(kMaxPathBytes);
}

bool Decode(std::span<const uint8_t> bytes, DecodeResult& result) {
    // Set only at the very end, so each early return leaves it false. After a failure the message
    // may be an earlier one or half filled and must not be used.
    result.ok = false;
    result.error.clear();
    if (bytes.size() > kMaxMessageBytes) {
        result.error = fmt::format("message of {} bytes over the limit of {}", bytes.size(), kMaxMessageBytes);
        return false;
    }
    WireReader r(bytes);
    uint8_t version = r.U8();
    uint8_t type = r.U8();
    if (!r.ok()) {
        result.error = "shorter than a message header";
        return false;
    }
    // Checked before the type, because type numbers and layouts have a meaning only within one
    // version.
    if (version != kWireVersion) {
        result.error = fmt::format("wire version {} (this build speaks {})", version, kWireVersion);
        return false;
    }
    if (!KnownType(type)) {
        result.error = fmt::format("unknown message type {}", type);
        return false;
    }
    // KnownType has passed, so the index lies inside the table. Field errors are latched in the
    // reader and looked at below.
    kDecoders[IndexOf(type)](r, result);
    // A message must use up its bytes exactly; leftovers suggest that the two sides disagree on
    // the layout. An earlier field error takes precedence.
    if (r.ok() && !r.AtEnd()) r.Fail(fmt::format("{} trailing bytes", r.remaining()));
    if (!r.ok()) {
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
        // Leaves 0x21 to 0x7E, printable ASCII without the space. Bytes of multi-byte UTF-8
        // characters are 0x80 or more and fail.
        if (u <= 0x20 || u >= 0x7F) return false;
    }
    return true;
}

bool IsValidResourcePath(std::string_view s) {
    // The empty test comes first because front() needs a character. Two dots in a row are refused
    // anywhere, so "a..b" fails just like "../a".
    if (s.empty() || s.size() > kMaxPathBytes || s.front() == '/' || s.find("..") != std::string_view::npos) return false;
    for (char c : s) {
        auto u = static_cast<unsigned char>(c);
        // Unlike in an identifier, a space (0x20) is allowed.
        if (u < 0x20 || u >= 0x7F) return false;
    }
    return true;
}

} // namespace kestrel::net
