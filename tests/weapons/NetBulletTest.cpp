// Hostile bullets on two peers side by side: every copy runs its own hit checks, and only the host
// ends them, on every peer at once.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "game/GameTypes.h"
#include "platform/net/LoopbackNetwork.h"
#include "platform/net/NetworkView.h"
#include "platform/net/RoomService.h"
#include "platform/physics/PhysicsService.h"
#include "support/TestWorld.h"

using namespace kestrel;
using namespace kestrel::net;
using nlohmann::json;

namespace {

/// Slow, so it stays in front of the wall for its whole second of life.
const char* kBullet = R"({"name": "EnemyBullet", "components": [
    {"type": "BulletScript", "speed": 0.1, "destroyAfter": 1.0}, {"type": "NetworkView"}]})";

// One peer: a world of its own with physics and a room client on the shared loopback network. The
// bullet is written as a resource under the path that Spawn later names, so it must be in place
// before any test spawns it. Connect only begins here; the connection completes as Session runs
// frames.
struct NetPeer {
    test::TestWorld tw;
    RoomService* rooms = nullptr;
    NetPeer(LoopbackNetwork& net, const std::string& name) {
        RegisterGameTypes(tw.types());
        tw.WriteData("resources/Bullets/EnemyBullet.json", json::parse(kBullet));
        tw->AddService<PhysicsService>(tw.world());
        rooms = &tw->AddService<RoomService>(tw.world(), RoomClient::CreateLoopback(net));
        rooms->client().Connect({"app", "eu", "1.11", name, ""});
    }
    RoomClient& client() { return rooms->client(); }
};

// The network is declared before the peers, so the peers, which were built on a reference to it,
// are destroyed first.
struct Session {
    LoopbackNetwork net{3, {15, 0, 0.0, 0.0}};
    std::vector<std::unique_ptr<NetPeer>> peers;

    // The first peer to join creates the room and the later ones enter it, so the tests must join
    // the host first. Peers are held by pointer, which keeps the returned reference good when a
    // later Join grows the vector. The waits' results are not checked here.
    NetPeer& Join(const std::string& name) {
        peers.push_back(std::make_unique<NetPeer>(net, name));
        NetPeer& p = *peers.back();
        RunUntil([&] { return p.client().IsConnected(); });
        if (peers.size() == 1)
            p.client().CreateRoom("1234");
        else
            p.client().JoinRoom("1234");
        RunUntil([&] { return p.client().InRoom(); });
        Run(10);
        return p;
    }
    // One frame is 20 ms of network time followed by one step of each world, so 20 frames make 0.4
    // s.
    void Frame() {
        net.Advance(20);
        for (auto& p : peers)
            p->tw.Step(1);
    }
    void Run(int frames) {
        for (int i = 0; i < frames; ++i)
            Frame();
    }
    // Tests the condition before each frame, so one that already holds costs no frames, and once
    // more after the last. The default limit of 200 frames is 4 s of network time.
    bool RunUntil(const std::function<bool()>& done, int maxFrames = 200) {
        for (int i = 0; i < maxFrames && !done(); ++i)
            Frame();
        return done();
    }
};

} // namespace

TEST(NetworkedBullet, AWallEndsItOnlyWhereTheHostSeesItAndTheHostsEndReachesEveryPeer) {
    Session s;
    NetPeer& host = s.Join("host");
    NetPeer& guest = s.Join("guest");
    ASSERT_TRUE(host.client().IsMasterClient());
    // Only the guest's world has a wall in the bullet's path.
    auto wall = guest.tw.LoadScene(json{{"objects",
                                         {{{"name", "Wall"},
                                           {"tag", "Wall"},
                                           {"transform", {{"position", {0, 0, 1}}}},
                                           {"components", {{{"type", "BoxCollider"}}}}}}}},
                                   "Map", LoadSceneMode::Additive);
    ASSERT_TRUE(wall.ok()) << wall.FirstError();

    ASSERT_NE(host.rooms->Spawn("Bullets/EnemyBullet", {0, 0, 0}, Quat::Identity()), nullptr);
    ASSERT_TRUE(s.RunUntil([&] { return guest.tw->Find("EnemyBullet") != nullptr; }));
    s.Run(20); // 0.4 s: the guest's copy has been in the wall all along
    EXPECT_NE(guest.tw->Find("EnemyBullet"), nullptr) << "a guest never ends a bullet itself";
    EXPECT_NE(host.tw->Find("EnemyBullet"), nullptr);

    // Nothing blocks the host's bullet, so here its 1 s life ends it. At least 0.4 s has passed
    // already, and 60 more frames give 1.2 s, enough for the rest of that life and for the news to
    // reach the guest.
    ASSERT_TRUE(
        s.RunUntil([&] { return !host.tw->Find("EnemyBullet") && !guest.tw->Find("EnemyBullet"); }, 60));
}

TEST(NetworkedBullet, OnTheHostAWallEndsItForEveryPeer) {
    Session s;
    NetPeer& host = s.Join("host");
    NetPeer& guest = s.Join("guest");
    auto wall = host.tw.LoadScene(json{{"objects",
                                        {{{"name", "Wall"},
                                          {"tag", "Wall"},
                                          {"transform", {{"position", {0, 0, 1}}}},
                                          {"components", {{{"type", "BoxCollider"}}}}}}}},
                                  "Map", LoadSceneMode::Additive);
    ASSERT_TRUE(wall.ok()) << wall.FirstError();
    ASSERT_NE(host.rooms->Spawn("Bullets/EnemyBullet", {0, 0, 0}, Quat::Identity()), nullptr);
    // A single frame is far too short for the bullet's life to run out, so only the wall can have
    // ended the host's copy.
    s.Run(1);
    EXPECT_EQ(host.tw->Find("EnemyBullet"), nullptr) << "ended at its first hit check";
    // With the frame above this makes 0.32 s of a 1 s life, and the guest has no wall, so age
    // cannot explain a missing copy there.
    s.Run(15); // 0.3 s, well short of its life
    EXPECT_EQ(guest.tw->Find("EnemyBullet"), nullptr);
}
