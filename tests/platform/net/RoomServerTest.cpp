/*
 * Runs the room server with real clients and checks what they get to see: who may enter a room,
 * who is master, where calls and spawns arrive, what a late joiner is told, and what the limits
 * do. The online tests share one pattern. A LoopbackCluster holds the server, the peers and a
 * clock of its own; requests are made on a peer's client through `->`, the clock is moved on with
 * Run, RunUntil or Frame, and the outcome is read from the client or from the peer's recorder
 * `rec`. Offline tests have no cluster and call Service by hand instead.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "LoopbackCluster.h"
#include "platform/core/Log.h"

using namespace kestrel;
using namespace kestrel::net;
using namespace kestrel::net::test;

namespace {

constexpr int16_t kNotFound = static_cast<int16_t>(JoinError::RoomNotFound);

/// Collects log lines of at least `level` while alive.
struct LogCapture {
    explicit LogCapture(log::Level min = log::Level::Warning) {
        // The observer keeps a pointer to this object, so a LogCapture has to stay where it was
        // built: a copy would collect nothing of its own and would remove the same observer again.
        // The text is stored as a new string because the view need not outlive the call.
        id = log::AddObserver([this, min](log::Level l, std::string_view m) {
            if (l >= min) lines.emplace_back(m);
        });
    }
    ~LogCapture() { log::RemoveObserver(id); }
    bool Has(const std::string& part) const {
        return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(part) != std::string::npos; });
    }
    int id;
    std::vector<std::string> lines;
};

/// A creator in room "1234" and `joiners` more peers in it.
LoopbackCluster& FillRoom(LoopbackCluster& c, int joiners, RoomOptions options = {}) {
    // Peers enter one after another, each waiting until the last is in, so actor numbers follow
    // the order in `peers`: the host is actor 1 and master, peers[1] is actor 2 and is named "p2".
    // Tests rely on this when they compare senders and masters.
    Peer& host = c.Add("host");
    c.RunUntil([&] { return host->IsConnected(); });
    host->CreateRoom("1234", options);
    c.RunUntil([&] { return host->InRoom(); });
    for (int i = 0; i < joiners; ++i) {
        Peer& p = c.Add("p" + std::to_string(i + 2));
        c.RunUntil([&] { return p->IsConnected(); });
        p->JoinRoom("1234");
        c.RunUntil([&] { return p->InRoom() || p.rec.joinFailed; });
    }
    return c;
}

} // namespace

TEST(Rooms, JoiningARoomThatDoesNotExistFailsWith32758) {
    LoopbackCluster c;
    Peer& p = c.Add("solo");
    ASSERT_TRUE(c.RunUntil([&] { return p.rec.connected == 1; }));
    EXPECT_TRUE(p->IsConnected());
    p->JoinRoom("4321");
    ASSERT_TRUE(c.RunUntil([&] { return p.rec.joinFailed.has_value(); }));
    // Compared with the number and not the enum constant, since a changed enum value would
    // otherwise go unnoticed.
    EXPECT_EQ(*p.rec.joinFailed, 32758);
    EXPECT_FALSE(p->InRoom());
    // Still at the master server: the same client can go on and create the room.
    p->CreateRoom("4321");
    EXPECT_TRUE(c.RunUntil([&] { return p->InRoom(); }));
}

TEST(Rooms, PlayersOnlyMeetWithinTheSameApplicationRegionAndVersion) {
    struct Case {
        const char* what;
        std::string app, region, version;
        bool meets;
    };
    // The host is added with the cluster's default application, region and version, which the
    // first row matches. The other rows change one of the three each, so an unwanted meeting
    // points straight at the part that was not compared.
    const Case cases[] = {
        {"same separation", "app", "eu", "1.11", true},
        {"region differs only in case", "app", "EU", "1.11", false},
        {"another application id", "app2", "eu", "1.11", false},
        {"another region", "app", "us", "1.11", false},
        {"quick-play version", "app", "eu", "1.10", false},
    };
    for (const Case& k : cases) {
        LoopbackCluster c;
        FillRoom(c, 0);
        Peer& other = c.Add("other", k.app, k.region, k.version);
        c.RunUntil([&] { return other->IsConnected(); });
        other->JoinRoom("1234");
        c.RunUntil([&] { return other->InRoom() || other.rec.joinFailed; });
        EXPECT_EQ(other->InRoom(), k.meets) << k.what;
        if (!k.meets) {
            EXPECT_EQ(other.rec.joinFailed, kNotFound) << k.what;
            other->JoinRandomRoom();
            c.RunUntil([&] { return other->InRoom() || other.rec.randomFailed; });
            EXPECT_FALSE(other->InRoom()) << k.what;
        }
    }
}

TEST(Rooms, FullAndClosedRoomsRefuseJoinsByNameAndAtRandom) {
    LoopbackCluster c;
    RoomOptions two;
    two.maxPlayers = 2;
    FillRoom(c, 1, two);
    Peer& late = c.Add("late");
    c.RunUntil([&] { return late->IsConnected(); });
    late->JoinRoom("1234");
    c.RunUntil([&] { return late.rec.joinFailed.has_value(); });
    EXPECT_EQ(late.rec.joinFailed, static_cast<int16_t>(JoinError::RoomFull));
    late->JoinRandomRoom();
    c.RunUntil([&] { return late.rec.randomFailed.has_value(); });
    EXPECT_EQ(late.rec.randomFailed, static_cast<int16_t>(JoinError::NoRandomRoom));

    // A room with space that the host closes: no joins until it opens again.
    LoopbackCluster d;
    FillRoom(d, 0);
    Peer& host = *d.peers[0];
    host->SetRoomOpen(false);
    Peer& q = d.Add("q");
    d.RunUntil([&] { return q->IsConnected(); });
    q->JoinRoom("1234");
    d.RunUntil([&] { return q.rec.joinFailed.has_value(); });
    EXPECT_EQ(q.rec.joinFailed, static_cast<int16_t>(JoinError::RoomClosed));
    q->JoinRandomRoom();
    d.RunUntil([&] { return q.rec.randomFailed.has_value(); });
    EXPECT_TRUE(q.rec.randomFailed.has_value());
    host->SetRoomOpen(true);
    d.Run(100);
    q->JoinRandomRoom();
    // The recorder still holds the earlier random failure, so waiting for either outcome would end
    // at once; being in the room is the one usable sign.
    ASSERT_TRUE(d.RunUntil([&] { return q->InRoom(); }));
    EXPECT_EQ(q->CurrentRoom()->name, "1234");
}

TEST(Rooms, RandomJoinFillsTheFullestOpenRoomAndUnnamedRoomsGetAName) {
    LoopbackCluster c;
    Peer& a = c.Add("a");
    Peer& b = c.Add("b");
    Peer& x = c.Add("x");
    c.Run(50);
    a->CreateRoom("");
    b->CreateRoom("");
    c.RunUntil([&] { return a->InRoom() && b->InRoom(); });
    ASSERT_FALSE(a->CurrentRoom()->name.empty());
    EXPECT_NE(a->CurrentRoom()->name, b->CurrentRoom()->name);
    // Makes b's room the fuller one, two players against one. b asked for its room after a did, so
    // picking the first room asked for would send y to the wrong one.
    x->JoinRoom(b->CurrentRoom()->name);
    c.RunUntil([&] { return x->InRoom(); });
    Peer& y = c.Add("y");
    c.RunUntil([&] { return y->IsConnected(); });
    y->JoinRandomRoom();
    ASSERT_TRUE(c.RunUntil([&] { return y->InRoom(); }));
    EXPECT_EQ(y->CurrentRoom()->name, b->CurrentRoom()->name);
}

TEST(Rooms, MasterIsTheLowestActorAndMovesWhenTheMasterLeavesOrGoesSilent) {
    LoopbackCluster c(7, {20, 10, 0.0, 0.0});
    FillRoom(c, 3);
    Peer& a = *c.peers[0];
    Peer& b = *c.peers[1];
    Peer& cc = *c.peers[2];
    Peer& d = *c.peers[3];
    c.Run(200);
    for (auto* p : {&a, &b, &cc, &d}) {
        EXPECT_EQ((*p)->MasterActor(), 1);
        EXPECT_EQ((*p)->PlayerCount(), 4);
    }
    EXPECT_TRUE(a->IsMasterClient());
    EXPECT_EQ(d->LocalActor(), 4);

    a->Disconnect();
    ASSERT_TRUE(c.RunUntil([&] { return b->IsMasterClient(); }, 500));
    c.Run(100);
    // One entry, not two: actor 1 being master at the start is not reported as a change, and the
    // move to actor 2 comes once.
    EXPECT_EQ(cc.rec.masters, std::vector<int32_t>{2});
    EXPECT_EQ(cc.rec.leftPlayers, std::vector<int32_t>{1});

    // A crashed master (no goodbye) is replaced once the server's timeout runs out.
    uint64_t crashAt = c.net.NowMs();
    // Destroys the client without Disconnect, so the server has nothing but the silence to go by.
    // `b->` must not be used from here on.
    b.client.reset();
    ASSERT_TRUE(c.RunUntil([&] { return cc->IsMasterClient(); }, 3000));
    uint64_t took = c.net.NowMs() - crashAt;
    // The lower bound shows that a silent peer is not dropped early. The upper one leaves 200 ms
    // for the server to act and for the news to reach the next master.
    EXPECT_GE(took, c.net.timeoutMs);
    EXPECT_LT(took, c.net.timeoutMs + 200);
    c.Run(100);
    EXPECT_EQ(d->MasterActor(), 3);
    EXPECT_FALSE(d->IsMasterClient());
    EXPECT_EQ(d->PlayerCount(), 2);
}

TEST(Rooms, CallTargetsReachTheRightPeers) {
    struct Case {
        RpcTarget target;
        std::vector<int> receivers;  // peer indices; 1 is the sender, 0 the master
    };
    // Buffering decides what later joiners get, not who hears the call now, so each buffered
    // target lists the same peers as its plain form. The sender is missing from the Others rows,
    // and peer 0 stands alone for MasterClient.
    const Case cases[] = {
        {RpcTarget::All, {0, 1, 2}},
        {RpcTarget::Others, {0, 2}},
        {RpcTarget::MasterClient, {0}},
        {RpcTarget::AllBuffered, {0, 1, 2}},
        {RpcTarget::OthersBuffered, {0, 2}},
        {RpcTarget::AllBufferedViaServer, {0, 1, 2}},
    };
    for (const Case& k : cases) {
        LoopbackCluster c(3, {15, 5, 0.0, 0.0});
        FillRoom(c, 2);
        c.Run(100);
        (*c.peers[1])->SendRpc(5, "PingRPC", k.target, {int32_t{42}, Vec3{1, 2, 3}});
        c.Run(200);
        for (int i = 0; i < 3; ++i) {
            auto& rpcs = c.peers[i]->rec.rpcs;
            bool expected = std::count(k.receivers.begin(), k.receivers.end(), i) > 0;
            // Counts exactly, so a sender included in its own call must hear it once, not once
            // locally and again from the server. It asserts because rpcs[0] is read next.
            ASSERT_EQ(rpcs.size(), expected ? 1u : 0u) << TargetName(k.target) << " at peer " << i;
            if (!expected) continue;
            EXPECT_EQ(rpcs[0].sender, 2);
            EXPECT_EQ(rpcs[0].call.method, "PingRPC");
            EXPECT_EQ(rpcs[0].call.args, (ValueList{int32_t{42}, Vec3{1, 2, 3}}));
        }
    }
}

TEST(Rooms, DestroyingDropsTheSpawnAndItsBufferedCallsAndLeaversTakeTheirObjects) {
    LoopbackCluster c(5, {10, 5, 0.0, 0.0});
    FillRoom(c, 1);
    Peer& host = *c.peers[0];
    Peer& guest = *c.peers[1];
    c.Run(100);
    uint32_t kept = host->Spawn("Gadgets/Grenade", {1, 0, 0}, {}, false);
    uint32_t gone = host->Spawn("Gadgets/Flashbang", {2, 0, 0}, {}, false);
    uint32_t scene = host->Spawn("Spawnables/EnemySubPrefabs/Shotgun", {}, {}, true);
    uint32_t guestOwned = guest->Spawn("Player", {}, {}, false);
    ASSERT_NE(kept, 0u);
    ASSERT_NE(scene, 0u);
    // Three buffered calls with three fates: `gone` is destroyed by its owner, `guestOwned`
    // disappears when the guest leaves, and `kept` stays. The late joiner may be told of the last
    // one's call, ArmRPC.
    host->SendRpc(gone, "ExplodeRPC", RpcTarget::AllBuffered, {});
    host->SendRpc(kept, "ArmRPC", RpcTarget::AllBuffered, {1.5f});
    host->SendRpc(guestOwned, "GetDamageRPC", RpcTarget::OthersBuffered, {10.0f});
    c.Run(100);
    EXPECT_TRUE(host->Destroy(gone));
    EXPECT_FALSE(host->Destroy(guestOwned));  // not the host's to destroy
    EXPECT_FALSE(guest->Destroy(scene));      // scene objects are the master's
    c.Run(100);
    guest->Disconnect();
    c.Run(100);

    Peer& late = c.Add("late");
    c.RunUntil([&] { return late->IsConnected(); });
    late->JoinRoom("1234");
    ASSERT_TRUE(c.RunUntil([&] { return late->InRoom(); }));
    c.Run(200);
    std::set<uint32_t> spawned;
    for (const SpawnEvent& s : late.rec.spawns) spawned.insert(s.spawn.viewId);
    EXPECT_EQ(spawned, (std::set<uint32_t>{kept, scene}));
    ASSERT_EQ(late.rec.rpcs.size(), 1u);
    EXPECT_EQ(late.rec.rpcs[0].call.method, "ArmRPC");
    // The scene object outlives the player who spawned it... and the player object died with its owner.
    EXPECT_EQ(late->OwnerOf(scene), 0);
    EXPECT_FALSE(late->OwnerOf(guestOwned).has_value());
}

TEST(Rooms, SceneOwnedObjectsFollowTheMaster) {
    LoopbackCluster c;
    FillRoom(c, 1);
    Peer& host = *c.peers[0];
    Peer& guest = *c.peers[1];
    c.Run(50);
    EXPECT_EQ(guest->Spawn("Enemy", {}, {}, true), 0u);  // only the master spawns for the scene
    uint32_t enemy = host->Spawn("Enemy", {}, {}, true);
    c.Run(100);
    EXPECT_TRUE(host->IsMine(enemy));
    EXPECT_FALSE(guest->IsMine(enemy));
    EXPECT_TRUE(host->IsMine(7));  // a view placed in the scene
    host->Disconnect();
    ASSERT_TRUE(c.RunUntil([&] { return guest->IsMasterClient(); }));
    // The test makes no hand-over of `enemy`; who may act for a scene object follows from who is
    // master now, so the right passes with the role.
    EXPECT_TRUE(guest->IsMine(enemy));
    EXPECT_TRUE(guest->Destroy(enemy));
}

TEST(Rooms, LateJoinersSeeTheSameStateUnderRandomSchedules) {
    // Two actors spawn, call, destroy and write properties at random while two observers watch:
    // one in the room from the start, one that joins at a random moment. Whatever the seed, the
    // observers end with the same objects, the same buffered calls in the same order and the same
    // properties, and the late one never hears of objects destroyed before it came.
    for (uint64_t seed = 1; seed <= 60; ++seed) {
        SCOPED_TRACE(::testing::Message() << "seed " << seed);
        // Link values follow from the seed: seed 27 gives 27 and 2, seed 40 gives 0 and 15. The
        // two remainders repeat at different intervals, so no two of the 60 seeds share the same
        // pair.
        LinkConditions link{static_cast<uint32_t>(seed % 40), static_cast<uint32_t>(seed % 25), 0.2, 0.2};
        LoopbackCluster c(seed, link);
        // The xorshift below never leaves zero, so the state must not start there. The seed is at
        // least 1 and the multiplier is odd, which rules out a product of zero in 64 bits; it also
        // spreads small seeds over the high bits.
        uint64_t rng = seed * 0x9E3779B97F4A7C15ull;
        auto next = [&](uint64_t n) {
            rng ^= rng << 13;
            rng ^= rng >> 7;
            rng ^= rng << 17;
            return rng % n;
        };
        FillRoom(c, 2);  // host, p2 (both act), p3 (early observer)
        Peer& late = c.Add("late");
        c.RunUntil([&] { return late->IsConnected(); });
        const int steps = 120;
        const int joinAt = static_cast<int>(next(steps + 1));
        const char* methods[] = {"ARPC", "BRPC", "CRPC"};
        const RpcTarget targets[] = {RpcTarget::AllBuffered, RpcTarget::OthersBuffered,
                                     RpcTarget::AllBufferedViaServer, RpcTarget::Others, RpcTarget::All};
        // Per actor, the objects it spawned and has not destroyed. Entries leave only when Destroy
        // agrees, so a refused call cannot take a living object out of the choice.
        std::vector<uint32_t> live[2];
        for (int step = 0; step <= steps; ++step) {
            if (step == joinAt) late->JoinRoom("1234");
            int who = static_cast<int>(next(2));
            RoomClient& actor = *c.peers[who]->client;
            switch (next(6)) {
            case 0:
                // Only the master may spawn for the scene, hence the test for `who` being 0. Spawn
                // returns 0 when it refuses, and that id must not enter the list.
                if (uint32_t id = actor.Spawn("Obj", {float(step), 0, 0}, {}, who == 0 && next(2) == 0))
                    live[who].push_back(id);
                break;
            case 1:
            case 2:
            case 3: {
                std::vector<uint32_t> all = live[0];
                all.insert(all.end(), live[1].begin(), live[1].end());
                // `next` divides by its argument, so an empty list needs this fallback. View 3 is
                // never destroyed here and can take calls at any time.
                uint32_t view = all.empty() ? 3u : all[next(all.size())];  // 3 is a scene view
                actor.SendRpc(view, methods[next(3)], targets[next(5)], {int32_t(step)});
                break;
            }
            case 4:
                if (!live[who].empty()) {
                    std::size_t i = next(live[who].size());
                    if (actor.Destroy(live[who][i])) live[who].erase(live[who].begin() + static_cast<long>(i));
                }
                break;
            // Just three keys, k0 to k2, shared by both actors, so their writes collide and the
            // order the server settles on matters.
            case 5: actor.SetRoomProperties({{"k" + std::to_string(next(3)), int32_t(step)}}); break;
            }
            c.Run(static_cast<uint64_t>(next(3)) * 16);
        }
        ASSERT_TRUE(c.RunUntil([&] { return late->InRoom(); }));
        c.Run(1000);

        // Reduces what a peer recorded to what both observers must agree on. Objects are the
        // spawns less the destroys, because the late peer gets no events for ones already gone.
        // Calls stay a list and not a set, because their order counts.
        auto state = [](Peer& p) {
            std::set<uint32_t> alive;
            for (const SpawnEvent& s : p.rec.spawns) alive.insert(s.spawn.viewId);
            for (const DestroyEvent& d : p.rec.destroys) alive.erase(d.viewId);
            std::vector<std::pair<uint32_t, std::string>> calls;
            // Unbuffered calls are left out since the late peer missed the earlier ones, and so
            // are calls on destroyed objects, which a late joiner is not sent. The step number in
            // the first argument tells calls to the same method apart.
            for (const RpcEvent& e : p.rec.rpcs)
                if (IsBuffered(e.call.target) && (e.call.viewId < kFirstSpawnedViewId || alive.count(e.call.viewId)))
                    calls.emplace_back(e.call.viewId, e.call.method + ToString(e.call.args[0]));
            return std::make_tuple(alive, calls, p->CurrentRoom()->properties);
        };
        Peer& early = *c.peers[2];
        EXPECT_EQ(state(early), state(late));
        EXPECT_EQ((*c.peers[0])->CurrentRoom()->properties, late->CurrentRoom()->properties);
        EXPECT_EQ((*c.peers[1])->CurrentRoom()->properties, late->CurrentRoom()->properties);
        if (joinAt == steps) {
            EXPECT_TRUE(late.rec.destroys.empty());
        }
    }
}

TEST(Rooms, AnEmptiedRoomIsReleasedAtOnceSoItsCodeCanBeMadeAgainFromNothing) {
    LoopbackCluster c;
    FillRoom(c, 1);
    Peer& host = *c.peers[0];
    Peer& joiner = *c.peers[1];
    host->SetRoomProperties({{"roomIndex", int32_t{4}}});
    host->SendRpc(9, "DestroyObjectNewRPC", RpcTarget::AllBuffered, {int32_t{2}});
    c.Run(50);
    host->LeaveRoom();
    c.Run(50);
    EXPECT_EQ(c.net.server().RoomCount(), 1u) << "a room with a player in it stays";
    joiner->LeaveRoom();
    c.Run(20);
    EXPECT_EQ(c.net.server().RoomCount(), 0u);
    // Nobody can walk into the emptied room and become master of a mission nobody runs.
    host->JoinRoom("1234");
    ASSERT_TRUE(c.RunUntil([&] { return host.rec.joinFailed.has_value(); }));
    EXPECT_EQ(host.rec.joinFailed, kNotFound);
    // The code is free: made again, it starts with no properties and no buffered calls.
    joiner->CreateRoom("1234");
    ASSERT_TRUE(c.RunUntil([&] { return joiner->InRoom(); }));
    EXPECT_EQ(joiner->RoomProperty("roomIndex"), nullptr);
    // The recorder still holds the call from the first room, so the count is compared with what it
    // was and not with zero.
    const size_t rpcsBefore = joiner.rec.rpcs.size();
    c.Run(50);
    EXPECT_EQ(joiner.rec.rpcs.size(), rpcsBefore);
}

TEST(Rooms, AConnectionThatEntersNoRoomInTimeIsDropped) {
    ServerConfig config;
    config.joinDeadlineMs = 2000;
    LoopbackCluster c(1, {}, config);
    FillRoom(c, 0);
    Peer& idle = c.Add("idle");
    ASSERT_TRUE(c.RunUntil([&] { return idle->IsConnected(); }));
    // After 1500 ms the limit of 2000 has not run out; the further 700 bring it to 2200, past it.
    c.Run(1500);
    EXPECT_TRUE(idle->IsConnected());
    c.Run(700);
    EXPECT_FALSE(idle->IsConnected());
    EXPECT_EQ(c.net.server().PeerCount(), 1u);
    // The player in a room is past its deadline too, and stays.
    EXPECT_TRUE((*c.peers[0])->InRoom());
}

TEST(Rooms, PropertiesAndTheOpenFlagReachEveryPeer) {
    LoopbackCluster c(2, {30, 10, 0.0, 0.0});
    RoomOptions options;
    options.customProperties = {{"night", int32_t{0}}};
    FillRoom(c, 2, options);
    Peer& host = *c.peers[0];
    c.Run(100);
    EXPECT_EQ(*(*c.peers[2])->RoomProperty("night"), Value{int32_t{0}});
    // An empty value removes the key: "night" starts as 0 from the room options and must then be
    // gone at each peer, not present and empty.
    host->SetRoomProperties({{"roomIndex", int32_t{7}}, {"night", std::monostate{}}, {"label", std::string("Ship")}});
    EXPECT_EQ(*host->RoomProperty("roomIndex"), Value{int32_t{7}});  // visible at once to the writer
    host->SetRoomOpen(false);
    c.Run(200);
    for (auto& p : c.peers) {
        EXPECT_EQ(*(*p)->RoomProperty("roomIndex"), Value{int32_t{7}});
        EXPECT_EQ((*p)->RoomProperty("night"), nullptr);
        EXPECT_FALSE((*p)->CurrentRoom()->isOpen);
    }
    ASSERT_FALSE(c.peers[1]->rec.propertyChanges.empty());
    // The room's starting properties do not count as a change, so the first recorded one is
    // already the host's write.
    EXPECT_EQ(c.peers[1]->rec.propertyChanges[0].count("roomIndex"), 1u);
}

TEST(Rooms, OfflineModeIsConnectedAtOnceAndRunsEverythingLocally) {
    auto client = RoomClient::CreateOffline();
    Recorder rec;
    client->AddListener(&rec);
    EXPECT_TRUE(client->IsConnected());
    client->Service();
    EXPECT_EQ(rec.connected, 1);
    client->JoinRoom("1111");  // offline every join opens a local room
    client->Service();
    ASSERT_TRUE(client->InRoom());
    EXPECT_EQ(rec.joined, 1);
    EXPECT_TRUE(client->IsMasterClient());
    EXPECT_EQ(client->PlayerCount(), 1);
    uint32_t id = client->Spawn("Gadgets/Grenade", {}, {});
    EXPECT_NE(id, 0u);
    EXPECT_TRUE(client->IsMine(id));
    // Each call is named after its target, so the recorded method names show which targets arrive.
    // Others has no one to go to in a room of one, which leaves three.
    for (RpcTarget t : {RpcTarget::All, RpcTarget::Others, RpcTarget::MasterClient, RpcTarget::AllBufferedViaServer})
        client->SendRpc(id, TargetName(t), t, {});
    client->SetRoomProperties({{"roomIndex", int32_t{2}}});
    client->Service();
    client->Service();
    std::vector<std::string> methods;
    for (const RpcEvent& e : rec.rpcs) methods.push_back(e.call.method);
    std::sort(methods.begin(), methods.end());
    EXPECT_EQ(methods, (std::vector<std::string>{"All", "AllBufferedViaServer", "MasterClient"}));
    EXPECT_EQ(*client->RoomProperty("roomIndex"), Value{int32_t{2}});
    client->Disconnect();
    client->Service();
    EXPECT_EQ(rec.disconnected, DisconnectCause::ClientDisconnect);
    EXPECT_FALSE(client->IsConnected());
    EXPECT_FALSE(client->Connect({"app", "eu", "1", "x", ""}));  // nowhere to go online
    client->Service();
    EXPECT_EQ(rec.connectFailed, DisconnectCause::InvalidAddress);
}

// A mission offline sends thousands of calls on a clock that stands still; the flood limits and the
// buffered log's cap guard a shared server and must not end (or starve) the only peer's game.
TEST(Rooms, OfflineModeKeepsItsOnlyPeerPastTheServerLimits) {
    auto client = RoomClient::CreateOffline();
    Recorder rec;
    client->AddListener(&rec);
    client->Service();
    client->JoinRoom("1111");
    client->Service();
    uint32_t id = client->Spawn("Gadgets/Grenade", {}, {});
    constexpr int kCalls = 10000; // beyond both the message burst and the buffered-log cap
    for (int i = 0; i < kCalls; ++i) {
        EXPECT_TRUE(client->SendRpc(id, "BagTaken", RpcTarget::AllBufferedViaServer, {}));
        if (i % 100 == 0) client->Service();
    }
    client->Service();
    client->Service();
    EXPECT_TRUE(client->InRoom());
    EXPECT_FALSE(rec.disconnected.has_value());
    EXPECT_EQ(static_cast<int>(rec.rpcs.size()), kCalls);
}

TEST(Rooms, MessagesOverTheLimitFailAtTheSenderAndLargeOnesTravelReliably) {
    LoopbackCluster c(4, {10, 0, 1.0, 0.0});  // every unreliable message is lost
    FillRoom(c, 1);
    Peer& host = *c.peers[0];
    Peer& guest = *c.peers[1];
    c.Run(50);
    LogCapture logs(log::Level::Error);
    // Each text and the number of arguments are at their own limits, so nothing but the total size
    // is too much. The sender refuses the call and logs it as an error.
    std::string huge(kMaxTextValueBytes, 'x');
    ValueList args(kMaxArgs, Value{huge});
    EXPECT_FALSE(host->SendRpc(5, "BigRPC", RpcTarget::Others, args));
    EXPECT_TRUE(logs.Has("over the 65536 byte message limit")) << (logs.lines.empty() ? "" : logs.lines[0]);
    // Both payloads are sent as unreliable over a link that loses such messages. The 1300-byte one
    // arrives all the same because its size makes it travel reliably; the 64-byte one is lost.
    std::vector<uint8_t> small(64, 1), large(1300, 2);
    host->SendCustom(1, EventTarget::Others, small, false);
    host->SendCustom(2, EventTarget::Others, large, false);
    c.Run(100);
    ASSERT_EQ(guest.rec.customs.size(), 1u);
    EXPECT_EQ(guest.rec.customs[0].code, 2);
    EXPECT_EQ(guest.rec.customs[0].payload.size(), 1300u);
}

TEST(Rooms, SpawningPastTheFirstBlockOfViewIdsKeepsIdsUnique) {
    ServerConfig roomy;
    roomy.messageBurst = 1e6;
    LoopbackCluster c(1, {5, 0, 0, 0}, roomy);
    FillRoom(c, 1);
    std::set<uint32_t> ids;
    for (int frame = 0; frame < 50; ++frame) {
        for (int i = 0; i < 50; ++i) ids.insert((*c.peers[frame % 2])->Spawn("Bullet", {}, {}));
        c.Frame();
    }
    EXPECT_EQ(ids.size(), 2500u);
    EXPECT_EQ(ids.count(0), 0u);
    c.Run(100);
    // Half of 2500: the host records the guest's spawns, while its own are not reported back to
    // it.
    EXPECT_EQ(c.peers[0]->rec.spawns.size(), 1250u);
}

TEST(Rooms, AutomaticSceneSyncAsksTheOthersToLoadTheMastersScene) {
    LoopbackCluster c;
    FillRoom(c, 1);
    Peer& host = *c.peers[0];
    Peer& guest = *c.peers[1];
    guest->SetAutomaticallySyncScene(true);
    EXPECT_FALSE(guest->LoadSyncedScene("Ship"));  // not the master
    host->LoadSyncedScene("Ship");
    c.Run(100);
    EXPECT_EQ(guest.rec.scenes, std::vector<std::string>{"Ship"});
    // With the switch off again the guest must ignore "Plane", so its list keeps the one entry
    // from before.
    guest->SetAutomaticallySyncScene(false);
    host->LoadSyncedScene("Plane");
    c.Run(100);
    EXPECT_EQ(guest.rec.scenes.size(), 1u);
}
