/*
 * Plays misbehaving clients against a room server and checks each time what becomes of the
 * offender and whether two ordinary clients still get a call through. RawPeer puts arbitrary bytes
 * or encoded messages straight onto a transport, while Room brings up the ordinary pair and hands
 * out such peers. The tests send first, then run the cluster so the traffic is delivered and
 * answered, and then poll the peer and assert.
 */
#include <gtest/gtest.h>

#include "LoopbackCluster.h"
#include "platform/core/Log.h"

using namespace kestrel;
using namespace kestrel::net;
using namespace kestrel::net::test;

namespace {

/// A hand-driven connection that can say anything, for playing a broken or hostile client.
struct RawPeer {
    // Opens the transport and sends no Hello, so the server sees a peer that has not greeted until
    // a test chooses to greet.
    explicit RawPeer(LoopbackNetwork& net) : net(net), transport(net.CreateTransport()) {
        std::string unused;
        transport->Connect("", unused);
    }
    void Send(const std::vector<uint8_t>& bytes, bool reliable = true) { transport->Send(bytes, reliable); }
    void Send(const Message& m) { Send(Encode(m)); }
    /// Everything received so far; remembers a disconnect.
    std::vector<Message> Poll() {
        std::vector<TransportEvent> events;
        transport->Poll(events);
        std::vector<Message> out;
        for (auto& e : events) {
            // The cause stays set across later polls. The disconnect event itself is then skipped
            // by the next check, because it is not a message.
            if (e.kind == TransportEvent::Kind::Disconnected) disconnected = e.cause;
            if (e.kind != TransportEvent::Kind::Message) continue;
            // Bytes that do not decode are dropped here, so the result can be shorter than the
            // list of events.
            DecodeResult d = Decode(e.bytes);
            if (d.ok) out.push_back(d.message);
        }
        return out;
    }
    LoopbackNetwork& net;
    std::unique_ptr<Transport> transport;
    std::optional<DisconnectCause> disconnected;
};

/// A room of two well-behaved clients, to show the room goes on around a bad one.
struct Room {
    // Must stay above a and b: members are initialised in declaration order, and both are made by
    // calling c.Add.
    LoopbackCluster c{11, {10, 5, 0.0, 0.0}};
    Peer& a = c.Add("a");
    Peer& b = c.Add("b");
    // Waits for each stage before starting the next, because b can join the room only once a has
    // created it.
    Room() {
        c.RunUntil([&] { return a->IsConnected() && b->IsConnected(); });
        a->CreateRoom("1234");
        c.RunUntil([&] { return a->InRoom(); });
        b->JoinRoom("1234");
        c.RunUntil([&] { return b->InRoom(); });
    }
    /// A call from a reaches b.
    bool StillWorks() {
        // Compares with the count before the call, so earlier calls do not matter. Exactly one
        // more is required: a lost call, a doubled one or a late one from the intruder all fail.
        std::size_t before = b.rec.rpcs.size();
        a->SendRpc(3, "PingRPC", RpcTarget::Others, {});
        c.Run(100);
        return b.rec.rpcs.size() == before + 1 && a->InRoom() && b->InRoom();
    }
    RawPeer& Intruder() {
        raw.push_back(std::make_unique<RawPeer>(c.net));
        c.Run(50);
        return *raw.back();
    }
    // Takes the peer past hello and into the room, then throws away the replies so that the next
    // Poll returns just what the test itself provoked.
    void Greet(RawPeer& p) {
        p.Send(Hello{"app", "eu", "1.11", "intruder"});
        p.Send(JoinRoom{"1234"});
        c.Run(100);
        p.Poll();
    }
    // Declared after c, so the peers are destroyed before the network they refer to. Holding them
    // by pointer keeps the references returned by Intruder valid while the vector grows.
    std::vector<std::unique_ptr<RawPeer>> raw;
};

} // namespace

TEST(Safety, MalformedOrOutOfTurnTrafficDisconnectsThePeerAndTheRoomGoesOn) {
    // Used twice below: two bytes short it still opens like a real message, and whole it is wrong
    // purely because no hello came first.
    auto valid = Encode(Rpc{3, "PingRPC", RpcTarget::Others, {int32_t{1}}});
    struct Case {
        const char* what;
        bool greetFirst;
        std::vector<uint8_t> bytes;
        DisconnectCause cause;
    };
    const Case cases[] = {
        {"garbage", true, {0xde, 0xad, 0xbe, 0xef}, DisconnectCause::ProtocolMismatch},
        {"truncated call", true, {valid.begin(), valid.end() - 2}, DisconnectCause::Kicked},
        {"empty datagram", true, {}, DisconnectCause::Kicked},
        {"a server message", true, Encode(Welcome{}), DisconnectCause::Kicked},
        {"a call before hello", false, valid, DisconnectCause::Kicked},
        {"a second hello", true, Encode(Hello{"app", "eu", "1.11", "again"}), DisconnectCause::Kicked},
        {"an empty application id", false, Encode(Hello{"", "eu", "1.11", "x"}), DisconnectCause::InvalidHello},
    };
    for (const Case& k : cases) {
        // A new room for each case, so one peer's removal cannot affect the next result.
        Room room;
        RawPeer& bad = room.Intruder();
        if (k.greetFirst) room.Greet(bad);
        bad.Send(k.bytes);
        room.c.Run(100);
        auto got = bad.Poll();
        // An empty optional equals no cause, so a peer that is still connected fails here too.
        EXPECT_EQ(bad.disconnected, k.cause) << k.what;
        // The reason must be the last message received; room traffic may come before it.
        bool toldWhy = !got.empty() && std::holds_alternative<Rejected>(got.back());
        EXPECT_TRUE(toldWhy) << k.what;
        EXPECT_TRUE(room.StillWorks()) << k.what;
        // A greeted intruder had joined as a third player, so a count of 2 shows it was also taken
        // out of the room.
        EXPECT_EQ(room.a->PlayerCount(), 2) << k.what;
    }
}

TEST(Safety, AFlooderIsDisconnectedAndRandomBytesNeverBringTheServerDown) {
    Room room;
    RawPeer& flooder = room.Intruder();
    room.Greet(flooder);
    // The cluster does not run between sends, so the server gets no time to work through them as
    // they are made.
    for (int i = 0; i < 5000; ++i) flooder.Send(Encode(Custom{1, EventTarget::Others, {1, 2, 3}}), false);
    room.c.Run(100);
    flooder.Poll();
    EXPECT_EQ(flooder.disconnected, DisconnectCause::Kicked);
    EXPECT_TRUE(room.StillWorks());

    // Random byte strings, some starting like real messages, from many short-lived peers.
    uint64_t rng = 12345;
    // A xorshift generator with a fixed start gives the same bytes on every run. The start must
    // not be zero, since zero would stay zero forever.
    auto next = [&] {
        rng ^= rng << 13;
        rng ^= rng >> 7;
        rng ^= rng << 17;
        return rng;
    };
    for (int i = 0; i < 200; ++i) {
        RawPeer& p = room.Intruder();
        if (i % 2) room.Greet(p);
        // Lengths run from 0 to 79, so empty datagrams are included.
        std::vector<uint8_t> bytes(next() % 80);
        for (auto& b : bytes) b = static_cast<uint8_t>(next());
        if (bytes.size() >= 2 && i % 3) {
            bytes[0] = kWireVersion;
            bytes[1] = static_cast<uint8_t>(1 + next() % 12);
        }
        p.Send(bytes, next() % 2 == 0);
    }
    room.c.Run(200);
    EXPECT_TRUE(room.StillWorks());
    EXPECT_GT(room.c.net.server().stats().kicked, 100u);
}

TEST(Safety, RequestsOutsideAPeersRightsAreRefusedWithoutDisconnecting) {
    Room room;
    room.c.Run(50);
    uint32_t mine = room.a->Spawn("Player", {}, {});
    room.c.Run(100);
    RawPeer& p = room.Intruder();
    room.Greet(p);
    int warningsSeen = 0;
    // The observer writes to a local by reference, so it has to be removed before this test
    // returns.
    int id = log::AddObserver([&](log::Level l, std::string_view) { warningsSeen += l == log::Level::Warning; });
    const Message refused[] = {
        Spawn{mine + 1, "Gadgets/Grenade", {}, {}, false},  // an id from someone else's block
        Spawn{1, "Gadgets/Grenade", {}, {}, false},         // a scene view id
        Destroy{mine},                                       // a's object
        Destroy{424242},                                     // nothing
        Rpc{999999, "PingRPC", RpcTarget::All, {}},          // no such view
    };
    for (const Message& m : refused) p.Send(m);
    // Kept out of the array because the warning count below covers just the five requests there.
    p.Send(Sync{mine, 1, {9, 9, 9}, {}, {}});  // a's object moved by someone else
    room.c.Run(200);
    log::RemoveObserver(id);
    p.Poll();
    EXPECT_FALSE(p.disconnected.has_value());
    EXPECT_GE(warningsSeen, 5);
    // The one spawn is a's own player; anything more would mean a refused request had been passed
    // on to b.
    EXPECT_TRUE(room.b.rec.spawns.size() == 1 && room.b.rec.destroys.empty() && room.b.rec.syncs.empty());
    EXPECT_TRUE(room.b->OwnerOf(mine).has_value());
    EXPECT_TRUE(room.StillWorks());
}
