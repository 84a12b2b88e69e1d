#pragma once
// Every room message's fields in wire order, said once. `Describe(io, m, Of<T>{})` walks T's fields
// through `io`: the writer puts them on the wire, the reader takes them off it and checks each limit
// as it goes, so the two directions cannot disagree about a layout. `m` is a T, a const T, or a
// struct of the same field names holding the parts of a T: the relayed traffic is encoded from its
// parts without building a message first.
//
// What an `io` offers (Protocol.cpp has the two):
//   U8 U32 I16 I32 Bool Vector Rotation       fixed-size little-endian fields
//   Text(s, maxBytes)                         a text with a 16-bit length
//   Name(s, what)                             a text that must be an identifier of at most kMaxNameBytes
//   Path(s)                                   a text that must be a resource path
//   Bytes(b, maxBytes)                        a blob with a 16-bit length
//   Val(v, ValueRule)                         a kind byte and the value
//   Enum(e, count, what)                      one byte, below `count`
//   List(list, ListRule, each)                a count, then `each(io, element)` for every element
//   Map(map, ListRule, each)                  a count, then `each(io, key, value)`; a repeated key is malformed
//
// Only Protocol.cpp includes this header; everything else encodes and decodes through Protocol.h.
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "platform/net/Protocol.h"

namespace kestrel::net::layout {

/// Selects the layout of T for any `m` that has T's fields.
template <class T> struct Of {};

/// How a list travels: the bytes of its count, the most elements a decoder accepts, and what the
/// error calls the elements.
struct ListRule {
    uint8_t countBytes;  // 1 or 2
    std::size_t maxCount;
    const char* what;
};
inline constexpr ListRule kPropertyList{2, kMaxProperties, "properties"};
inline constexpr ListRule kArgList{1, kMaxArgs, "arguments"};
inline constexpr ListRule kSyncParamList{1, kMaxSyncParams, "animator parameters"};
inline constexpr ListRule kPlayerList{1, kMaxPlayersListed, "players"};

/// Which values a field takes: None only where it means "remove this property".
struct ValueRule {
    bool allowNone;
    std::size_t maxTextBytes;
};
inline constexpr ValueRule kPropertyValue{true, kMaxTextValueBytes};
inline constexpr ValueRule kArgValue{false, kMaxTextValueBytes};
inline constexpr ValueRule kSyncParamValue{false, kMaxSyncParamTextBytes};

// ---- parts shared by several messages ----

template <class Io, class M> void Describe(Io& io, M& m, Of<PlayerEntry>) {
    io.I32(m.actor);
    io.Text(m.name, kMaxNameBytes);  // a player's own name: spaces and any bytes are theirs to pick
}

template <class Io, class M> void Describe(Io& io, M& m, Of<SyncParam>) {
    io.Name(m.name, "animator parameter name");
    io.Val(m.value, kSyncParamValue);
}

/// The open flag and the custom properties, which travel together wherever a room's state does.
template <class Io, class M> void DescribeRoomState(Io& io, M& m) {
    io.Bool(m.isOpen);
    io.Map(m.properties, kPropertyList, [](Io& io, auto& key, auto& value) {
        io.Name(key, "property name");
        io.Val(value, kPropertyValue);
    });
}

// ---- client to server ----

template <class Io, class M> void Describe(Io& io, M& m, Of<Hello>) {
    io.Text(m.appId, kMaxIdBytes);
    io.Text(m.region, kMaxIdBytes);
    io.Text(m.gameVersion, kMaxIdBytes);
    io.Text(m.playerName, kMaxNameBytes);
}

template <class Io, class M> void Describe(Io& io, M& m, Of<CreateRoom>) {
    io.Text(m.name, kMaxNameBytes);
    io.U8(m.maxPlayers);
    DescribeRoomState(io, m);
}

template <class Io, class M> void Describe(Io& io, M& m, Of<JoinRoom>) { io.Text(m.name, kMaxNameBytes); }

template <class Io, class M> void Describe(Io& io, M& m, Of<SetRoomState>) {
    io.Bool(m.setOpen);
    DescribeRoomState(io, m);
}

template <class Io, class M> void Describe(Io& io, M& m, Of<Rpc>) {
    io.U32(m.viewId);
    io.Name(m.method, "method name");
    io.Enum(m.target, kRpcTargetCount, "call target");
    io.List(m.args, kArgList, [](Io& io, auto& arg) { io.Val(arg, kArgValue); });
}

template <class Io, class M> void Describe(Io& io, M& m, Of<Spawn>) {
    io.U32(m.viewId);
    io.Path(m.path);
    io.Vector(m.position);
    io.Rotation(m.rotation);
    io.Bool(m.sceneOwned);
}

template <class Io, class M> void Describe(Io& io, M& m, Of<Destroy>) { io.U32(m.viewId); }

template <class Io, class M> void Describe(Io& io, M& m, Of<Sync>) {
    io.U32(m.viewId);
    io.U32(m.timeMs);
    io.Vector(m.position);
    io.Rotation(m.rotation);
    io.List(m.params, kSyncParamList, [](Io& io, auto& p) { Describe(io, p, Of<SyncParam>{}); });
}

template <class Io, class M> void Describe(Io& io, M& m, Of<Custom>) {
    io.U8(m.code);
    io.Enum(m.target, kEventTargetCount, "event target");
    io.Bytes(m.payload, kMaxCustomPayload);
}

// ---- server to client ----

template <class Io, class M> void Describe(Io& io, M& m, Of<Rejected>) {
    io.Enum(m.cause, kDisconnectCauseCount, "disconnect cause");
    io.Text(m.message, kMaxTextValueBytes);
}

template <class Io, class M> void Describe(Io& io, M& m, Of<JoinedRoom>) {
    io.Text(m.name, kMaxNameBytes);
    io.I32(m.actor);
    io.I32(m.master);
    io.U8(m.maxPlayers);
    DescribeRoomState(io, m);
    io.List(m.players, kPlayerList, [](Io& io, auto& p) { Describe(io, p, Of<PlayerEntry>{}); });
    io.U32(m.viewIdStart);
    io.U32(m.viewIdCount);
}

template <class Io, class M> void Describe(Io& io, M& m, Of<JoinFailed>) {
    io.Enum(m.op, kJoinOpCount, "join operation");
    io.I16(m.code);
    io.Text(m.message, kMaxTextValueBytes);
}

template <class Io, class M> void Describe(Io& io, M& m, Of<PlayerEntered>) {
    Describe(io, m.player, Of<PlayerEntry>{});
}

template <class Io, class M> void Describe(Io& io, M& m, Of<PlayerLeft>) { io.I32(m.actor); }

template <class Io, class M> void Describe(Io& io, M& m, Of<MasterChanged>) { io.I32(m.actor); }

template <class Io, class M> void Describe(Io& io, M& m, Of<RoomStateChanged>) {
    io.I32(m.sender);
    DescribeRoomState(io, m);
}

template <class Io, class M> void Describe(Io& io, M& m, Of<RpcEvent>) {
    io.I32(m.sender);
    Describe(io, m.call, Of<Rpc>{});
}

template <class Io, class M> void Describe(Io& io, M& m, Of<SpawnEvent>) {
    io.I32(m.owner);
    io.I32(m.sender);
    Describe(io, m.spawn, Of<Spawn>{});
}

template <class Io, class M> void Describe(Io& io, M& m, Of<DestroyEvent>) {
    io.I32(m.sender);
    io.U32(m.viewId);
}

template <class Io, class M> void Describe(Io& io, M& m, Of<SyncEvent>) {
    io.I32(m.sender);
    Describe(io, m.sync, Of<Sync>{});
}

template <class Io, class M> void Describe(Io& io, M& m, Of<CustomEvent>) {
    io.I32(m.sender);
    io.U8(m.code);
    io.Bytes(m.payload, kMaxCustomPayload);
}

template <class Io, class M> void Describe(Io& io, M& m, Of<ViewIds>) {
    io.U32(m.start);
    io.U32(m.count);
}

/// Messages that are their type byte alone.
template <class Io, class M, class T>
    requires std::is_empty_v<T>
void Describe(Io&, M&, Of<T>) {}

} // namespace kestrel::net::layout
