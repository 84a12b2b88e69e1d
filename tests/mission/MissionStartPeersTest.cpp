// Several peers on the loopback hub: who starts the mission and when, a peer that finds no map in
// the room, and failure when every avatar is down.
#include <gtest/gtest.h>

#include "GameFixture.h"
#include "mission/LevelHolder.h"
#include "platform/core/Reflect.h"
#include "platform/net/NetworkView.h"
#include "player/PlayerGFX.h"

using namespace kestrel;
using namespace kestrel::test;

namespace {

// Runs several peers on one loopback Session, steps frames and compares what each peer shows or
// counts. JoinWithGame gives a peer the map and the game scene and adds a StartSpy to its
// "Mission" object, so the tests read start calls from the spy instead of guessing from side
// effects. Operate then adds the peer's operator, and the order in which peers get theirs matters:
// the other peers have no map to play until the host has its operator. The later tests mark
// avatars as downed and check that the host alone turns that into a failure, which then shows on
// everyone.
const MapSpec kMap{.enemies = 2, .bags = 1, .controller = false, .spawns = {{10, 0, 0}, {20, 0, 0}}};

/// Sits beside the controller and counts the start calls that reach it.
class StartSpy : public Component {
public:
    int startingSoon = 0, moves = 0;
    // -1 means no call has come yet. Only the first call's time is kept, so a repeated call raises
    // the count without shifting the measured wait.
    float firstStartingSoon = -1, firstMove = -1;
    void StartingSoonRPC() {
        if (startingSoon++ == 0) firstStartingSoon = world().time().time();
    }
    void MovetoLevelStart() {
        if (moves++ == 0) firstMove = world().time().time();
    }
    static void Reflect(TypeInfo<StartSpy>& t) {
        // The names must match the calls the controller sends, since the spy is reached by name
        // and not through a pointer.
        t.rpc("StartingSoonRPC", &StartSpy::StartingSoonRPC);
        t.rpc("MovetoLevelStart", &StartSpy::MovetoLevelStart);
    }
};

MissionPeer& JoinWithGame(Session& s, const std::string& name) {
    MissionPeer& p = s.Join(name);
    // The type has to be registered before Load, because the scene built below names "StartSpy" as
    // a component.
    p.tw.Register<StartSpy>();
    WriteMap(p, kMap);
    json game = GameObjects();
    for (json& o : game)
        if (o["name"] == "Mission") o["components"].push_back({{"type", "StartSpy"}});
    p.Load(game, "Game");
    return p;
}

// The default position lies outside the start room, so a test puts an operator in it by passing
// kStartPad.
void Operate(MissionPeer& p, Vec3 at = {0, 0, -70}) { AddOperator(p, at); }

// Valid only after JoinWithGame has loaded the scene, as the result of Get is dereferenced
// unchecked.
StartSpy& Spy(MissionPeer& p) { return *p.Get<StartSpy>("Mission"); }

} // namespace

TEST(MissionStart, OnlineTheHostStartsOnceForAFullRoomOrAnOccupiedStartRoomAndWaitsThreeSeconds) {
    struct Case {
        const char* what;
        bool hostOnPad;
        int players;
    };
    const Case cases[] = {
        {"four players, nobody in the start room", false, 4},
        {"the start room occupied and four players in the same frame", true, 4},
        {"three players and the host in the start room", true, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Session s;
        MissionPeer& host = JoinWithGame(s, "host");
        // The host is the first player, so the count starts at 1: four players means the host and
        // peer1 to peer3.
        for (int i = 1; i < c.players; ++i) JoinWithGame(s, "peer" + std::to_string(i));
        // The others are in before the host's map is there, so both conditions meet when it registers.
        Operate(host, c.hostOnPad ? kStartPad : Vec3{0, 0, -70});
        s.Run(5);
        for (size_t i = 1; i < s.peers.size(); ++i) Operate(*s.peers[i]);
        ASSERT_TRUE(s.RunUntil([&] { return Spy(host).startingSoon > 0; }, 100));
        // The room is already closed when the countdown begins, not when it ends.
        EXPECT_FALSE(host.client().CurrentRoom()->isOpen);
        ASSERT_TRUE(s.RunUntil([&] { return Spy(host).moves > 0; }, 400));
        // Both times come from the host's own clock, so the difference is the wait between the two
        // calls.
        EXPECT_NEAR(Spy(host).firstMove - Spy(host).firstStartingSoon, 3.0f, 0.05f);
        // Ten more frames give a second start time to arrive. With both conditions met at once, a
        // double start would show as a count of 2.
        s.Run(10);
        for (auto& p : s.peers) {
            EXPECT_EQ(Spy(*p).startingSoon, 1);
            EXPECT_EQ(Spy(*p).moves, 1);
            EXPECT_TRUE(Controller(*p).gameStart);
        }
        EXPECT_EQ(Sign(host, "ReadySign"), "Game starting");
    }
}

TEST(MissionStart, APeerThatIsNotTheHostNeverStartsTheMission) {
    Session s;
    MissionPeer& host = JoinWithGame(s, "host");
    MissionPeer& peer = JoinWithGame(s, "peer");
    Operate(host);
    s.Run(5);
    // The occupied start room would be enough to start if this were the host. The host itself
    // stands outside and sees only two of four players.
    Operate(peer, kStartPad);
    s.Run(60);
    EXPECT_EQ(Sign(peer, "ReadySign"), "2/4 Players");
    for (MissionPeer* p : {&host, &peer}) EXPECT_EQ(Spy(*p).startingSoon, 0);
}

TEST(MissionStart, APeerWaitsBehindTheConnectingScreenForTheRoomsMap) {
    Session s;
    MissionPeer& host = JoinWithGame(s, "host");
    MissionPeer& peer = JoinWithGame(s, "peer");
    // Only the peer gets an operator here. The host has none yet, so the room has no map for the
    // peer to load.
    Operate(peer);
    s.Run(20);
    Manager& m = Controller(peer);
    EXPECT_TRUE(m.waitingForMap());
    EXPECT_FALSE(m.levelholder);
    EXPECT_TRUE(m.ssc->connectingObj->activeSelf());

    // A map this game does not have is no better than none.
    LogCapture log;
    host.client().SetRoomProperties({{"roomIndex", Value(int32_t{77})}, {"night", Value(int32_t{0})}});
    s.Run(20);
    EXPECT_TRUE(m.waitingForMap());
    EXPECT_GE(log.Count("names no map"), 1);

    // Set before the host's operator exists, so the night choice is there when the host picks the
    // map. The peer must end with 1 from the host, not the 0 written to the room above.
    host.profile->SetInt("NightMode", 1);
    Operate(host);
    ASSERT_TRUE(s.RunUntil([&] { return m.levelholder.get() != nullptr; }));
    EXPECT_FALSE(m.waitingForMap());
    EXPECT_EQ(m.levelindex, 0);
    EXPECT_EQ(m.nightmode, 1);
    s.Run(2);
    EXPECT_FALSE(m.ssc->connectingObj->activeSelf());
}

TEST(MissionStart, OnlyTheHostFailsTheMissionAndOnlyOnceEveryAvatarIsDown) {
    Session s;
    MissionPeer& host = JoinWithGame(s, "host");
    MissionPeer& peer = JoinWithGame(s, "peer");
    // Each peer sees both players' avatars.
    for (MissionPeer* p : {&host, &peer}) {
        // Loaded additively so the game scene with its controller stays. These avatars have no
        // NetworkView, so nothing carries their state between peers.
        auto r = p->tw.LoadScene(json{{"objects", {{{"name", "Avatar host"}, {"components", {{{"type", "PlayerGFX"}}}}},
                                                   {{"name", "Avatar peer"}, {"components", {{{"type", "PlayerGFX"}}}}}}}},
                                 "Avatars", LoadSceneMode::Additive);
        ASSERT_TRUE(r.ok()) << r.FirstError();
    }
    s.Run(3);
    // Sets the flag on both peers' copies by hand, since each peer judges from the avatars in its
    // own world.
    auto down = [&](const char* avatar) {
        for (MissionPeer* p : {&host, &peer}) p->Get<PlayerGFX>(avatar)->Downed = true;
    };

    down("Avatar peer");
    // One of two avatars is down, so the host is told and shows the banner, but the mission goes
    // on.
    Controller(peer).GotDowned();
    s.Run(10);
    EXPECT_TRUE(host.Get<UiText>("BannerText")->text == "Ally is injured");
    EXPECT_TRUE(Controller(host).Notification->activeSelf());
    for (MissionPeer* p : {&host, &peer}) EXPECT_FALSE(Controller(*p).GameEnd);

    // A peer that is not the host does not decide, even when asked directly, nor can it send the
    // host's failure to everyone.
    down("Avatar host");
    // Both avatars are down now, so the only thing holding back the failure is that this peer is
    // not the host.
    Controller(peer).GotDownedRPC();
    LogCapture log;
    Controller(peer).pv->RPC("MissionFailedRPC", net::RpcTarget::All);
    s.Run(10);
    for (MissionPeer* p : {&host, &peer}) EXPECT_FALSE(Controller(*p).GameEnd);
    // Sent to All, the call reaches both peers and each refuses it once. The peer is actor 2
    // because it joined second.
    EXPECT_EQ(log.Count("MissionFailedRPC from actor 2, who is not the host"), 2);

    // The same report as before, but now the host finds nobody standing and fails the mission for
    // both peers.
    Controller(peer).GotDowned();
    s.Run(10);
    for (MissionPeer* p : {&host, &peer}) {
        EXPECT_TRUE(Controller(*p).GameEnd);
        EXPECT_FALSE(Controller(*p).LevelComplete);
    }
    s.Run(110);
    for (MissionPeer* p : {&host, &peer}) EXPECT_EQ(Text(*p, "MissionComplete"), "Mission Fail : 0 M");
    EXPECT_FALSE(Controller(host).Notification->activeSelf());  // the banner's 2 s are over
}

TEST(MissionStart, ADownedHostIsFailedWhenItsLastStandingTeammateLeaves) {
    Session s;
    MissionPeer& host = JoinWithGame(s, "host");
    MissionPeer& peer = JoinWithGame(s, "peer");
    // Each player's avatar is spawned through the room, as the join spawner does, so leaving takes it.
    for (MissionPeer* p : {&host, &peer})
        p->tw.WriteData("resources/Test/Avatar.json",
                        json{{"name", "Avatar"}, {"components", {{{"type", "NetworkView"}}, {{"type", "PlayerGFX"}}}}});
    GameObject* hostAvatar = host.rooms->Spawn("Test/Avatar", {0, 0, 0}, Quat::Identity());
    ASSERT_NE(hostAvatar, nullptr);
    ASSERT_NE(peer.rooms->Spawn("Test/Avatar", {2, 0, 0}, Quat::Identity()), nullptr);
    s.Run(10);
    std::vector<PlayerGFX*> seen;
    host.tw->FindObjectsOfType(seen);
    ASSERT_EQ(seen.size(), 2u) << "the host sees both avatars";

    // Only the host's copy is marked, which is enough because the host is the one who decides.
    hostAvatar->GetComponent<PlayerGFX>()->Downed = true;
    Controller(host).GotDowned();
    s.Run(10);
    EXPECT_FALSE(Controller(host).GameEnd) << "the teammate still stands";

    // Nobody reports being downed after this, so the failure has to come from the host looking
    // again at who is left when a player goes.
    peer.client().LeaveRoom();
    s.Run(10);
    EXPECT_TRUE(Controller(host).GameEnd) << "nobody is left standing";
    EXPECT_FALSE(Controller(host).LevelComplete);
    s.Run(110);
    EXPECT_EQ(Text(host, "MissionComplete"), "Mission Fail : 0 M");
}

