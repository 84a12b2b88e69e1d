// libFuzzer target for everything that reads bytes from the network: the message decoder and the
// room server that acts on decoded messages. Built with clang when it is installed.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/core/Log.h"
#include "platform/net/Protocol.h"
#include "platform/net/RoomServer.h"

using namespace kestrel;
using namespace kestrel::net;

namespace {

/// Checks that the server only ever emits messages its own decoder accepts.
struct CheckingLink : ServerLink {
    void Send(std::span<const PeerId>, std::span<const uint8_t> bytes, bool) override {
        if (!Decode(bytes).ok) __builtin_trap();
    }
    void Kick(PeerId, DisconnectCause) override {}
};

// Well-formed starting points, so mutations reach deep into each layout.
std::vector<std::vector<uint8_t>> Seeds() {
    ValueList args{int32_t{1}, 2.0f, true, std::string("t"), Vec3{1, 2, 3}, Quat{}};
    PropertyMap props{{"roomIndex", int32_t{2}}, {"night", true}};
    std::vector<Message> m{
        Hello{"a", "eu", "1.11", "n"},
        CreateRoom{"r", 4, true, props},
        JoinRoom{"r"},
        JoinRandom{},
        SetRoomState{true, false, props},
        Rpc{3, "M", RpcTarget::AllBuffered, args},
        Spawn{1000, "Gadgets/Grenade", {}, {}, false},
        Spawn{2000, "Enemy", {}, {}, true},
        Destroy{1000},
        Sync{1000, 5, {}, {}, {{"speed", 1.0f}}},
        Custom{1, EventTarget::Others, {1, 2, 3}},
        RequestViewIds{},
        LeaveRoom{},
        JoinedRoom{"r", 1, 1, 4, true, props, {{1, "a"}}, 1000, 1000},
        RpcEvent{1, Rpc{3, "M", RpcTarget::All, args}},
        SyncEvent{1, Sync{1000, 5, {}, {}, {}}},
    };
    std::vector<std::vector<uint8_t>> out;
    for (const Message& x : m) out.push_back(Encode(x));
    return out;
}

void RoundTrip(std::span<const uint8_t> bytes) {
    DecodeResult d = Decode(bytes);
    if (!d.ok) return;
    std::vector<uint8_t> again = Encode(d.message);
    DecodeResult e = Decode(again);
    if (!e.ok || !(e.message == d.message)) __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    log::SetLevel(log::Level::Error);  // the server explains every refusal; not useful here
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::vector<std::vector<uint8_t>> seeds = Seeds();
    if (size < 2) {
        RoundTrip({data, size});
        return 0;
    }
    // Mode byte: raw bytes, a mutated seed, or a session with a live server.
    const uint8_t mode = data[0] % 3;
    std::span<const uint8_t> rest(data + 1, size - 1);
    if (mode == 0) {
        RoundTrip(rest);
        return 0;
    }
    if (mode == 1) {
        std::vector<uint8_t> m = seeds[rest[0] % seeds.size()];
        for (std::size_t i = 1; i + 1 < rest.size(); i += 2) {
            if (m.empty()) break;
            m[rest[i] % m.size()] ^= rest[i + 1];
        }
        if (rest.size() % 7 == 0 && !m.empty()) m.resize(m.size() - rest.back() % m.size());
        RoundTrip(m);
        return 0;
    }
    // A room of four greeted peers, then a stream of [peer, seed, flips, reliable] records.
    CheckingLink link;
    ServerConfig config;
    config.messagesPerSecond = 1e9;
    config.messageBurst = 1e9;
    RoomServer server(config, link);
    uint64_t now = 0;
    for (PeerId p = 1; p <= 4; ++p) {
        server.OnPeerConnected(p, now);
        server.OnPeerMessage(p, Encode(Hello{"a", "eu", "1", "n"}), true, now);
        server.OnPeerMessage(p, p == 1 ? Encode(CreateRoom{"r", 4, true, {}}) : Encode(JoinRoom{"r"}), true, now);
    }
    std::size_t i = 0;
    while (i + 4 <= rest.size()) {
        PeerId peer = 1 + rest[i] % 5;  // 5 is never connected
        std::vector<uint8_t> m = seeds[rest[i + 1] % seeds.size()];
        std::size_t flips = rest[i + 2] % 4;
        bool reliable = rest[i + 3] & 1;
        i += 4;
        for (std::size_t f = 0; f < flips && i + 1 < rest.size() && !m.empty(); ++f, i += 2)
            m[rest[i] % m.size()] ^= rest[i + 1];
        now += rest[i - 1] % 50;
        if (rest[i - 1] == 0xEE) server.OnPeerDisconnected(peer, now);
        else if (rest[i - 1] == 0xEF) server.OnPeerConnected(peer, now);
        else server.OnPeerMessage(peer, m, reliable, now);
        server.Tick(now);
    }
    return 0;
}
