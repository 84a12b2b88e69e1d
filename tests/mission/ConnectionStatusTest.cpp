// The connecting screen, the player count, the return to the menu when an established connection
// drops (and only then), the leave buttons and the back key; the connection's way into the launch's room.
#include <gtest/gtest.h>

#include "MissionFixture.h"
#include "frontend/ConnectAndJoinRandom.h"
#include "frontend/RoomLaunch.h"
#include "mission/ShowStatusWhenConnecting.h"
#include "platform/ui/UiText.h"

using namespace kestrel;
using namespace kestrel::test;

namespace {

const json kGameScene = json::array({
    {{"id", "status"}, {"name", "Status"},
     {"components", {{{"type", "ShowStatusWhenConnecting"}, {"connectingObj", "#screen"}, {"touchRig", "#rig"},
                      {"playersinLobby", "#label"}},
                     {{"type", "QuitOnEscapeOrBack"}}}}},
    {{"id", "screen"}, {"name", "Connecting"}, {"active", false}},
    {{"id", "rig"}, {"name", "TouchRig"}},
    {{"id", "label"}, {"name", "PlayersLabel"}, {"components", {{{"type", "UiText"}}}}},
});

void EnterGame(MissionPeer& p) { p.Load(kGameScene, "Game"); }

/// Loads of the menu scene asked for so far, by any peer. A test world has no scene list, so the
/// request shows as the loader's error naming build index 0.
struct MenuLoads {
    LogCapture log{log::Level::Error};
    int operator()() const { return log.Count("no scene has build index 0"); }
};

ShowStatusWhenConnecting& Status(MissionPeer& p) { return *p.Get<ShowStatusWhenConnecting>("Status"); }
bool ScreenShown(MissionPeer& p) { return p.Find("Connecting") != nullptr; }
std::string Label(MissionPeer& p) { return p.Get<UiText>("PlayersLabel")->text; }

} // namespace

TEST(ConnectionStatus, OnlineTheScreenGoesInTheRoomAndADroppedConnectionReturnsToTheMenu) {
    Session s;
    MenuLoads menuLoads;
    // Each peer enters the game scene before it connects, as the game does.
    auto add = [&](const char* name, bool connect) -> MissionPeer& {
        s.peers.push_back(std::make_unique<MissionPeer>(net::RoomClient::CreateLoopback(s.net)));
        MissionPeer& p = *s.peers.back();
        EnterGame(p);
        s.Run(2);
        EXPECT_TRUE(ScreenShown(p)) << name;
        EXPECT_EQ(Label(p), "0 Players");
        if (connect) p.client().Connect({"app", "eu", "1.11", name, ""});
        return p;
    };
    MissionPeer& a = add("a", true);
    MissionPeer& b = add("b", true);
    MissionPeer& never = add("never", false);
    ASSERT_TRUE(s.RunUntil([&] { return a.client().IsConnected() && b.client().IsConnected(); }));
    s.Run(1);
    EXPECT_TRUE(Status(a).Connected);
    EXPECT_TRUE(ScreenShown(a));  // connected, not yet in a room
    a.client().CreateRoom("1234");
    ASSERT_TRUE(s.RunUntil([&] { return a.client().InRoom(); }));
    b.client().JoinRoom("1234");
    ASSERT_TRUE(s.RunUntil([&] { return b.client().InRoom() && a.client().PlayerCount() == 2; }));
    s.Run(2);
    for (MissionPeer* p : {&a, &b}) {
        EXPECT_FALSE(ScreenShown(*p));
        EXPECT_EQ(Status(*p).players, 2.0f);
        EXPECT_EQ(Label(*p), "2 Players");
    }

    b.client().Disconnect();
    ASSERT_TRUE(s.RunUntil([&] { return menuLoads() > 0; }));
    EXPECT_FALSE(Status(b).Connected);
    ASSERT_TRUE(s.RunUntil([&] { return a.client().PlayerCount() == 1; }));
    s.Run(2);
    EXPECT_EQ(Label(a), "1 Players");
    // Never connected: it waits on the connecting screen rather than leaving by itself.
    EXPECT_TRUE(ScreenShown(never));
    EXPECT_FALSE(Status(never).Connected);
    EXPECT_EQ(menuLoads(), 1);  // b alone went back
}

TEST(ConnectionStatus, OfflineCountsAsConnectedAndOnlyTheButtonsLeave) {
    for (const char* button : {"MainMenu", "RestartGame"}) {
        SCOPED_TRACE(button);
        MenuLoads menuLoads;
        MissionPeer p(net::RoomClient::CreateOffline());
        EnterGame(p);
        p.client().JoinRandomRoom();
        p.tw.Step(50);
        EXPECT_TRUE(Status(p).Connected);
        EXPECT_FALSE(ScreenShown(p));
        EXPECT_EQ(Label(p), "1 Players");
        EXPECT_EQ(menuLoads(), 0);

        Status(p).CallMethod("HideTouchRig");
        EXPECT_EQ(p.Find("TouchRig"), nullptr);
        Status(p).CallMethod(button);
        p.tw.Step(2);
        EXPECT_EQ(menuLoads(), 1);
        EXPECT_FALSE(Status(p).Connected);
    }
}

TEST(ConnectionStatus, TheBackKeyQuits) {
    MissionPeer p;
    EnterGame(p);
    p.tw.Step(3);
    EXPECT_FALSE(p.tw->quitRequested());
    p.tw.input().SetKey(KeyCode::Escape, true);
    p.tw.Step(1);
    EXPECT_TRUE(p.tw->quitRequested());
}

TEST(ConnectionStatus, TheLaunchsRoomIsMadeOrJoinedInItsRegionAndAMissingOneSaysSo) {
    Session s;
    const json scene = json::array({
        {{"name", "Connection"},
         {"components", {{{"type", "ConnectAndJoinRandom"}, {"playerPrefab", "Token"}, {"ConnectingStatus", "#status"}}}}},
        {{"id", "status"}, {"name", "Status"}, {"components", {{{"type", "UiText"}, {"text", "Connecting..."}}}}},
    });
    auto enter = [&](const RoomLaunch& launch) -> MissionPeer& {
        s.peers.push_back(std::make_unique<MissionPeer>(net::RoomClient::CreateLoopback(s.net)));
        MissionPeer& p = *s.peers.back();
        launch.Write(*p.profile, 0, 0);
        p.tw.WriteData("resources/Token.json", json{{"name", "Token"}, {"components", {{{"type", "NetworkView"}}}}});
        p.Load(scene, "Game");
        return p;
    };
    auto connection = [](MissionPeer& p) -> ConnectAndJoinRandom& { return *p.Get<ConnectAndJoinRandom>("Connection"); };
    auto status = [](MissionPeer& p) { return p.Get<UiText>("Status")->text; };

    MissionPeer& host = enter({"2345", 2, true});
    ASSERT_TRUE(s.RunUntil([&] { return host.client().InRoom(); }));
    MissionPeer& joiner = enter({"2345", 2, false});
    MissionPeer& otherRegion = enter({"2345", 1, false});
    ASSERT_TRUE(s.RunUntil([&] { return joiner.client().InRoom() && status(otherRegion) == "Room not found"; }));
    s.Run(10);
    EXPECT_EQ(host.client().CurrentRoom()->name, "2345");
    EXPECT_EQ(host.client().CurrentRoom()->maxPlayers, 4);
    EXPECT_EQ(host.client().PlayerCount(), 2);
    EXPECT_TRUE(connection(host).spawned && connection(joiner).spawned);
    EXPECT_TRUE(connection(host).playerObject && connection(joiner).playerObject);
    // A failed join is not tried again: the peer stays at the server, on the connecting screen.
    EXPECT_FALSE(connection(otherRegion).spawned);
    EXPECT_EQ(otherRegion.client().State(), net::ClientState::ConnectedToMaster);
}
