// The connecting screen, the player count, the return to the menu when an established connection
// drops (and only then), the leave buttons and the back key; the connection's way into the launch's room,
// quick play, offline play and what the connecting screen says when a room cannot be had.
#include <gtest/gtest.h>

#include "MissionFixture.h"
#include "common/ProfileKeys.h"
#include "frontend/ConnectAndJoinRandom.h"
#include "frontend/ManagerMenu.h"
#include "frontend/OnJoinedInstantiate.h"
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

namespace {

/// The game scene's connection as the game sets it up: the script, its join spawner, the status line.
json ConnectionScene() {
    return json::array({
        {{"id", "spawn"}, {"name", "Spawn"}, {"transform", {{"position", {1, 2, 3}}}}},
        {{"name", "Connection"},
         {"components",
          {{{"type", "ConnectAndJoinRandom"},
            {"ConnectingStatus", "#status"},
            {"serverSettings", {{"AppId", "00000000-0000-0000-0000-000000000000"}}},
            {"appIds",
             {{"quickPlay", "b271af28-f866-4073-bbeb-5c8e129ff309"}, {"code1", "82447f18-b272-457e-ab62-b6fb738e3d97"},
              {"code2", "d8f0b4ed-0569-4e76-b463-09d9fcde28f2"}, {"code3", "fdad34e8-83a1-4c7e-a2a9-aa9fe8615c03"},
              {"code4", "314a87a7-e936-4039-a3d1-f9f5af0d34ff"}}}},
           {{"type", "OnJoinedInstantiate"}, {"SpawnPosition", {"#spawn"}}, {"TemplatesToSpawn", {"Token"}}},
           {{"type", "ShowStatusWhenConnecting"}}}}},
        {{"id", "status"}, {"name", "Status"}, {"components", {{{"type", "UiText"}, {"text", "Connecting..."}}}}},
    });
}

struct Lobby : Session {
    /// A peer whose launch keys are written by `launch` before the game scene loads.
    MissionPeer& Enter(const std::function<void(ProfileStore&)>& launch) {
        peers.push_back(std::make_unique<MissionPeer>(net::RoomClient::CreateLoopback(net), peers.size() + 1));
        MissionPeer& p = *peers.back();
        launch(*p.profile);
        p.tw.WriteData("resources/Token.json", json{{"name", "Token"}, {"components", {{{"type", "NetworkView"}}}}});
        p.Load(ConnectionScene(), "Game");
        return p;
    }
    MissionPeer& Enter(const RoomLaunch& launch) {
        return Enter([&](ProfileStore& profile) { launch.Write(profile, 0, 0); });
    }
    /// Steps until `p` is in a room or its screen has said why not.
    bool Settle(MissionPeer& p) {
        return RunUntil([&] { return p.client().InRoom() || Status(p) != "Connecting..."; });
    }
    static std::string Status(MissionPeer& p) { return p.Get<UiText>("Status")->text; }
    static OnJoinedInstantiate& Spawner(MissionPeer& p) { return *p.Get<OnJoinedInstantiate>("Connection"); }
    static std::string RoomOf(MissionPeer& p) {
        return p.client().CurrentRoom() ? p.client().CurrentRoom()->name : std::string("-");
    }
};

} // namespace

TEST(Connection, TheLaunchsRoomIsMadeOrJoinedInItsRegionAndEveryRefusalSaysWhy) {
    Lobby s;
    MissionPeer& host = s.Enter(RoomLaunch{"2345", 2, true});
    ASSERT_TRUE(s.Settle(host));
    EXPECT_EQ(Lobby::RoomOf(host), "2345");
    EXPECT_EQ(host.client().CurrentRoom()->maxPlayers, 4);
    // The spawner put the player object in at its point, turned half round.
    s.Run(2);
    ASSERT_EQ(Lobby::Spawner(host).spawned.size(), 1u);
    GameObject* token = Lobby::Spawner(host).spawned[0].get();
    ASSERT_NE(token, nullptr);
    EXPECT_EQ(token->transform().position(), (Vec3{1, 2, 3}));
    EXPECT_NEAR(std::abs(token->transform().rotation().y), 1.0f, 1e-6f);

    struct Case {
        const char* what;
        RoomLaunch launch;
        std::string status;  // empty: it gets in
    };
    const Case cases[] = {
        {"the same code in the same region", {"2345", 2, false}, ""},
        {"the same code in another region", {"2345", 1, false}, "Room not found"},
        {"a code nobody made", {"3999", 2, false}, "Room not found"},
        {"making a code that is taken", {"2345", 2, true}, "Room code taken"},
        {"the third", {"2345", 2, false}, ""},
        {"the fourth", {"2345", 2, false}, ""},
        {"a fifth", {"2345", 2, false}, "Room is full"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MissionPeer& p = s.Enter(c.launch);
        ASSERT_TRUE(s.Settle(p));
        s.Run(2);
        if (c.status.empty()) {
            EXPECT_EQ(Lobby::RoomOf(p), "2345");
            EXPECT_EQ(Lobby::Status(p), "Connecting...");
            EXPECT_EQ(Lobby::Spawner(p).spawned.size(), 1u);
        } else {
            EXPECT_EQ(Lobby::Status(p), c.status);
            EXPECT_FALSE(p.client().InRoom());
            EXPECT_TRUE(Lobby::Spawner(p).spawned.empty());
        }
    }
    EXPECT_EQ(host.client().PlayerCount(), 4);

    // A started mission closes its room: a joiner is told so, not left on "connecting".
    MissionPeer& other = s.Enter(RoomLaunch{"4321", 2, true});
    ASSERT_TRUE(s.Settle(other));
    other.client().SetRoomOpen(false);
    s.Run(5);
    MissionPeer& late = s.Enter(RoomLaunch{"4321", 2, false});
    ASSERT_TRUE(s.Settle(late));
    EXPECT_EQ(Lobby::Status(late), "Mission already started");
}

TEST(Connection, AConnectionLostBeforeTheRoomSaysSoAndTheScreenStaysForItsMenuButton) {
    Lobby s;
    MenuLoads menuLoads;
    // A link so slow that the server lets the connection go (it entered no room in time) before the
    // join it asked for arrives.
    s.net.SetConditions({4000, 0, 0.0, 0.0});
    MissionPeer& p = s.Enter(RoomLaunch{"2345", 2, false});
    ASSERT_TRUE(s.RunUntil([&] { return p.client().IsConnected(); }, 2500));
    ASSERT_TRUE(s.RunUntil([&] { return !p.client().IsConnected(); }, 2500));
    s.Run(5);
    EXPECT_EQ(Lobby::Status(p), "Lost the connection to the room server");
    EXPECT_NE(p.Find("Status"), nullptr);
    EXPECT_EQ(menuLoads(), 0) << "nobody was in a room: the player leaves by the screen's button";
}

TEST(Connection, QuickPlayersEndInOneRoomTheServerNamesAndAFifthOpensAnother) {
    Lobby s;
    std::vector<MissionPeer*> quick;
    for (int i = 0; i < 5; ++i) {
        MissionPeer& p = s.Enter([](ProfileStore& profile) { RoomLaunch::WriteQuickPlay(profile, 1); });
        ASSERT_TRUE(s.Settle(p)) << i;
        quick.push_back(&p);
        EXPECT_EQ(p.profile->GetText(profile_keys::Code), "0000");
        auto& script = *p.Get<ConnectAndJoinRandom>("Connection");
        EXPECT_TRUE(script.isQuickPlay);
        EXPECT_EQ(script.serverSettings.AppId, "b271af28-f866-4073-bbeb-5c8e129ff309");
        EXPECT_EQ(script.serverSettings.FixedRegion, "us");
    }
    const std::string first = Lobby::RoomOf(*quick[0]);
    EXPECT_NE(first, "0000") << "quick-play rooms are named by the server";
    for (int i = 1; i < 4; ++i) EXPECT_EQ(Lobby::RoomOf(*quick[i]), first) << i;
    EXPECT_EQ(quick[0]->client().PlayerCount(), 4);
    EXPECT_NE(Lobby::RoomOf(*quick[4]), first);
    EXPECT_TRUE(quick[4]->client().InRoom());
    // A code room of the same region is another identifier and version: quick play never lands there.
    MissionPeer& coded = s.Enter(RoomLaunch{"1234", 1, true});
    ASSERT_TRUE(s.Settle(coded));
    MissionPeer& sixth = s.Enter([](ProfileStore& profile) { RoomLaunch::WriteQuickPlay(profile, 1); });
    ASSERT_TRUE(s.Settle(sixth));
    EXPECT_EQ(Lobby::RoomOf(sixth), Lobby::RoomOf(*quick[4]));
}

TEST(Connection, SinglePlayerGoesOfflineEvenWithARoomServerAtHandAndANeverStoredCodeIs11111) {
    Lobby s;
    MissionPeer& solo = s.Enter([](ProfileStore& profile) {
        ManagerMenu::WriteLaunchKeys(profile, 0, 0);  // what Single Player leaves: "Offline" 1
    });
    s.Run(5);
    EXPECT_TRUE(solo.client().OfflineMode());
    EXPECT_TRUE(solo.client().InRoom());
    EXPECT_EQ(Lobby::Spawner(solo).spawned.size(), 1u);
    EXPECT_EQ(solo.profile->GetText(profile_keys::Code), "11111");
    EXPECT_EQ(s.net.server().PeerCount(), 0u) << "nothing reached the room server";
}
