// libFuzzer target for everything that reads bytes from the network, in both directions: the
// decoder of what clients send and of what the server sends, and the room server that acts on
// decoded messages. Whatever decodes must encode back to the same message. Built with clang when it
// is installed; a unit test also feeds it a fixed corpus on every build.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <variant>
#include <vector>

#include "../SampleMessages.h"
#include "platform/core/Log.h"
#include "platform/net/Protocol.h"
#include "platform/net/RoomServer.h"

using namespace kestrel;
using namespace kestrel::net;

namespace {

[[noreturn]] void Broken(const char* what, std::span<const uint8_t> bytes) {
    std::fprintf(stderr, "room protocol: %s; input of %zu bytes:", what, bytes.size());
    for (uint8_t b : bytes) std::fprintf(stderr, " %02x", b);
    std::fprintf(stderr, "\n");
    __builtin_trap();
}

// Well-formed starting points of every kind, so mutations reach deep into each layout.
const std::vector<std::vector<uint8_t>>& Seeds() {
    static const std::vector<std::vector<uint8_t>> seeds = [] {
        std::vector<std::vector<uint8_t>> out;
        for (const Message& m : test::SampleMessages()) out.push_back(Encode(m));
        out.push_back(Encode(Spawn{2000, "Enemy", {}, {}, true}));
        out.push_back(Encode(SyncEvent{1, Sync{1000, 5, {}, {}, {}}}));
        return out;
    }();
    return seeds;
}

/// Property maps are the one field a peer may send in another order than the encoder writes.
bool HasProperties(const Message& m) {
    return std::holds_alternative<CreateRoom>(m) || std::holds_alternative<SetRoomState>(m) ||
           std::holds_alternative<JoinedRoom>(m) || std::holds_alternative<RoomStateChanged>(m);
}

/// Bytes that decode give the same message into a fresh result and into one reused since earlier
/// inputs (as the client and the server decode), even when it holds a filled-in message of the same
/// kind, and encode back to bytes that decode to it again: the very input unless its properties
/// came in another order.
void RoundTrip(std::span<const uint8_t> bytes) {
    static DecodeResult kept;
    if (bytes.size() >= 2)
        for (const auto& seed : Seeds())
            if (seed[1] == bytes[1]) {
                Decode(seed, kept);
                break;
            }
    DecodeResult fresh = Decode(bytes);
    if (Decode(bytes, kept) != fresh.ok) Broken("a reused result and a fresh one disagree", bytes);
    if (!fresh.ok) {
        if (fresh.error.empty()) Broken("rejected without a reason", bytes);
        return;
    }
    if (!(kept.message == fresh.message)) Broken("a reused result decodes another message", bytes);
    std::vector<uint8_t> again = Encode(fresh.message);
    if (!HasProperties(fresh.message) && !std::equal(again.begin(), again.end(), bytes.begin(), bytes.end()))
        Broken("re-encoding changes the bytes", bytes);
    DecodeResult back = Decode(again);
    if (!back.ok || !(back.message == fresh.message)) Broken("the re-encoded message decodes differently", bytes);
    std::vector<uint8_t> used(again.size() + 9, 0xEE);
    Encode(back.message, used);
    if (used != again) Broken("encoding into a used buffer differs", bytes);
}

/// Everything the server sends must be a server message that survives the round trip.
struct CheckingLink : ServerLink {
    void Send(std::span<const PeerId>, std::span<const uint8_t> bytes, bool) override {
        DecodeResult d = Decode(bytes);
        if (!d.ok) Broken("the server sent a message its own decoder rejects", bytes);
        if (IsClientMessage(TypeOf(d.message))) Broken("the server sent a client message", bytes);
        RoundTrip(bytes);
    }
    void Kick(PeerId, DisconnectCause) override {}
};

void Session(std::span<const uint8_t> rest) {
    // A room of four greeted peers, then a stream of [peer, seed, flips, reliable] records.
    CheckingLink link;
    ServerConfig config;
    config.messagesPerSecond = 1e9;
    config.messageBurst = 1e9;
    RoomServer server(config, link);
    const auto& seeds = Seeds();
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
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    log::SetLevel(log::Level::Error);  // the server explains every refusal; not useful here
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto& seeds = Seeds();
    if (size < 2) {
        RoundTrip({data, size});
        return 0;
    }
    // Mode byte: raw bytes, a body behind the header of any kind, a mutated seed, or a live server.
    const uint8_t mode = data[0] % 4;
    std::span<const uint8_t> rest(data + 1, size - 1);
    if (mode == 0) {
        RoundTrip(rest);
        return 0;
    }
    if (mode == 1) {
        // The header of a kind picked from both directions alike, so every layout's decoder sees
        // arbitrary bodies and not only the few inputs that guess a header right.
        std::vector<uint8_t> m = seeds[rest[0] % seeds.size()];
        m.resize(2);
        m.insert(m.end(), rest.begin() + 1, rest.end());
        RoundTrip(m);
        return 0;
    }
    if (mode == 2) {
        std::vector<uint8_t> m = seeds[rest[0] % seeds.size()];
        for (std::size_t i = 1; i + 1 < rest.size(); i += 2) {
            if (m.empty()) break;
            m[rest[i] % m.size()] ^= rest[i + 1];
        }
        if (rest.size() % 7 == 0 && !m.empty()) m.resize(m.size() - rest.back() % m.size());
        RoundTrip(m);
        return 0;
    }
    Session(rest);
    return 0;
}
