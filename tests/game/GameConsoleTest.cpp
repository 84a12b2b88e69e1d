// The console's game commands on a mission (the local operator, the kit, the profile), and what it
// may change online, on two loopback peers.
#include <gtest/gtest.h>

#include "GameFixture.h"
#include "game/GameConsoleCommands.h"
#include "platform/console/Console.h"
#include "platform/net/NetworkView.h"
#include "platform/physics/Rigidbody.h"
#include "player/PlayerNoclip.h"

using namespace kestrel;
using namespace kestrel::test;

namespace {
// The game commands are registered before the console is handed out, so the first Execute already
// knows them. Tests that act on the Operator call StartGame first; the profile and map tests need
// no running mission and skip it.
Console& AddConsole(MissionPeer& p) {
    Console& c = p.tw->AddService<Console>(p.tw.world());
    AddGameConsoleCommands(c);
    return c;
}

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }
} // namespace

TEST(GameConsole, TpPlacesTheLocalOperatorWithItsHeading) {
    MissionPeer p;
    StartGame(p, {.disableCutscene = true});
    Console& console = AddConsole(p);
    // Three numbers for the position, then two for the heading. The first heading number is the
    // turn about y, which is why 90 comes back as the y Euler angle below.
    ConsoleReply r = console.Execute("tp 3 1.5 -7 90 0");
    ASSERT_TRUE(r.ok) << r.text;
    // A reference to the live transform, so both checks on it have to come before the next tp
    // moves the operator to the origin.
    const Transform& t = p.Find("Operator")->transform();
    EXPECT_NEAR((t.position() - Vec3{3, 1.5f, -7}).Magnitude(), 0.0f, 1e-4f);
    EXPECT_NEAR(t.rotation().EulerAngles().y, 90.0f, 0.01f);
    EXPECT_TRUE(console.Execute("tp 0 0 0").ok) << "the heading is optional";
    // Two or four numbers are refused, as are words: the command takes a whole position, with a
    // whole heading or none.
    for (const char* line : {"tp 1 2", "tp a b c", "tp 1 2 3 90"}) EXPECT_FALSE(console.Execute(line).ok) << line;
}

TEST(GameConsole, GodKeepsHealthThroughHitsUntilSwitchedOff) {
    MissionPeer p;
    StartGame(p, {.disableCutscene = true});
    Console& console = AddConsole(p);
    auto* player = p.Get<Player>("Operator");
    // Read before god goes on, as the baseline for both hits.
    const int32_t before = player->health;
    EXPECT_TRUE(console.Execute("god").ok);
    // The call itself still succeeds under god; it is the health that must not move.
    EXPECT_TRUE(console.Execute("call Player.TakeDamage 30").ok);
    EXPECT_EQ(player->health, before);
    EXPECT_EQ(console.Execute("get Player.god").text, "true");
    EXPECT_TRUE(console.Execute("god off").ok);
    // One hit of 30 after switching off must cost exactly 30, which also shows that the hit taken
    // under god was dropped and not merely held back.
    console.Execute("call Player.TakeDamage 30");
    EXPECT_EQ(player->health, before - 30);
    // An argument it doesn't know is refused rather than taken as a plain "god".
    EXPECT_FALSE(console.Execute("god maybe").ok);
}

TEST(GameConsole, NoclipFliesWhereTheOperatorLooksAndGivesTheBodyBack) {
    MissionPeer p;
    StartGame(p, {.disableCutscene = true});
    Console& console = AddConsole(p);
    GameObject& op = *p.Find("Operator");
    // A known, level heading, so the flight starts from the same attitude whatever the scene gave
    // the operator.
    op.transform().SetRotation(Quat::Identity());
    const Vec3 start = op.transform().position();
    // Without an argument the command toggles: this call starts the flight and the same line
    // further down ends it.
    ASSERT_TRUE(console.Execute("noclip").ok);
    p.tw.input().SetAxis("Vertical", 1.0f);
    // Fifty steps to the second make a step 0.02 s, so one frame is 2% of the expected distance.
    // The 3% tolerance below lets one frame slip but not two, which would be 4%.
    p.tw.Step(50);  // one second
    p.tw.input().SetAxis("Vertical", 0.0f);
    const float speed = op.GetComponent<PlayerNoclip>()->speed;
    // Straight ahead along the operator's forward, at its speed; a frame either way for the start.
    EXPECT_NEAR((op.transform().position() - start).Magnitude(), speed, speed * 0.03f);
    // While flying the body is kinematic, so gravity and contacts don't pull the operator off the
    // course the input sets.
    EXPECT_TRUE(op.GetComponent<Rigidbody>()->desc.isKinematic);
    ASSERT_TRUE(console.Execute("noclip").ok);
    // Switching off disables the component and leaves it on the operator, so the lookup still
    // finds it.
    EXPECT_FALSE(op.GetComponent<PlayerNoclip>()->enabled());
}

TEST(GameConsole, KitSwitchesTheDeveloperKitOnTheMission) {
    MissionPeer p;
    StartGame(p, {.disableCutscene = true});
    Console& console = AddConsole(p);
    ASSERT_TRUE(console.Execute("kit").ok);
    EXPECT_EQ(console.Execute("get Manager.TestingAbilities").text, "true");
    // The flag alone would not prove much; the 100 grenades show that the switch reached the kit
    // the player actually carries.
    EXPECT_EQ(p.Get<Player>("Operator")->Kit().GrenadeAmount, 100);
    ASSERT_TRUE(console.Execute("kit off").ok);
    EXPECT_FALSE(Controller(p).TestingAbilities);
    // Asks just that the developer amount is gone, so the test doesn't depend on how many grenades
    // the ordinary kit holds.
    EXPECT_NE(p.Get<Player>("Operator")->Kit().GrenadeAmount, 100);
}

TEST(GameConsole, ProfileReadsAndWritesKeysInTheTypeTheyHold) {
    MissionPeer p;
    Console& console = AddConsole(p);
    // Storing an int fixes the type of the key: get reports it, and the later set commands are
    // parsed against it.
    p.profile->SetInt("Money", 10);
    EXPECT_EQ(console.Execute("profile get Money").text, "10 (int)");
    EXPECT_TRUE(console.Execute("profile set Money 500").ok);
    EXPECT_EQ(p.profile->GetInt("Money"), 500);
    // A word can't be read as an int, so the command fails and the 500 from the previous set must
    // survive.
    ConsoleReply wrongType = console.Execute("profile set Money lots");
    EXPECT_FALSE(wrongType.ok);
    EXPECT_EQ(p.profile->GetInt("Money"), 500);
    // What follows the key is one value, space included, so names need no quotes.
    EXPECT_TRUE(console.Execute("profile set Name Ana Lee").ok);
    EXPECT_EQ(p.profile->GetText("Name"), "Ana Lee");
    // A misspelt key is answered with the closest one that exists, here the Money stored above.
    EXPECT_TRUE(Has(console.Execute("profile get Mony").text, "nearest: Money"));
    EXPECT_FALSE(console.Execute("profile sett Money 1").ok);
}

TEST(GameConsole, NothingButAProfileCommandWritesTheProfile) {
    MissionPeer p;
    StartGame(p, {.disableCutscene = true});
    Console& console = AddConsole(p);
    // Saved and observed after StartGame, so what the start of the mission writes isn't counted
    // against the commands.
    p.profile->Save();
    int writes = 0;
    p.profile->SetWriteObserver([&](std::string_view, const ProfileValue&) { ++writes; });
    // Each line must also succeed: a refused command would write nothing and pass the count for
    // the wrong reason.
    for (const char* line : {"tp 1 0 1", "god", "noclip", "set Player.health 80", "timescale 2", "get Manager.EnemiesKilled",
                             "find Player", "help"})
        EXPECT_TRUE(console.Execute(line).ok) << line;
    // A few frames for work the commands leave to later updates, such as noclip's movement, before
    // the count is read.
    p.tw.Step(5);
    EXPECT_EQ(writes, 0);
}

TEST(GameConsole, MapNamesTheMapsThereAreForALevelWithoutOne) {
    MissionPeer p;
    Console& console = AddConsole(p);
    ConsoleReply r = console.Execute("map 99");
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(Has(r.text, "0 Food Court")) << r.text;
    // Level 0 is in the listing above, so it is the second word that gets this refused.
    EXPECT_FALSE(console.Execute("map 0 dusk").ok);
}

TEST(GameConsole, OnlineAPeerChangesOnlyItsOwnObjectsAndTheHostAloneTheRooms) {
    // The host joins first, and the rows below rely on it holding the rights over the room.
    Session s;
    MissionPeer& host = s.Join("host");
    MissionPeer& guest = s.Join("guest");
    for (MissionPeer* p : {&host, &guest}) {
        // Both peers need the template in their own data, since a spawn by one has to be built by
        // name in the other's world too. Kinematic keeps the tokens from falling.
        p->tw.WriteData("resources/Token.json",
                        json{{"name", "Token"},
                             {"components", {{{"type", "NetworkView"}}, {{"type", "Rigidbody"}, {"isKinematic", true}}}}});
        p->Load(GameObjects(), "Game");
    }
    ASSERT_NE(host.rooms->Spawn("Token", {0, 0, 0}, Quat::Identity()), nullptr);
    ASSERT_NE(guest.rooms->Spawn("Token", {5, 0, 0}, Quat::Identity()), nullptr);
    // Time for each spawn to reach the other peer; the count of two below fails if one has not
    // arrived.
    s.Run(50);
    // Each peer names its own token "Mine" and the other's "Theirs".
    for (MissionPeer* p : {&host, &guest}) {
        int tokens = 0;
        p->tw->VisitObjects([&](GameObject& go) {
            // The pair of components picks out the tokens. The new names are local to each world,
            // so one command line can be run on both peers and mean that peer's own token or the
            // other's.
            if (auto* view = go.GetComponent<net::NetworkView>(); view && go.GetComponent<Rigidbody>()) {
                go.name = view->IsMine() ? "Mine" : "Theirs";
                ++tokens;
            }
        });
        // Without both tokens a "Theirs" row could be refused because the name is unknown, not
        // because the object belongs to someone else.
        ASSERT_EQ(tokens, 2);
    }
    Console& atHost = AddConsole(host);
    Console& atGuest = AddConsole(guest);
    // Read before any row runs. Both tokens come from the same template, so this one value is the
    // baseline for both peers.
    const std::string defaultMass = atGuest.Execute("get Theirs.Rigidbody.mass").text;
    const struct {
        const char* line;
        bool host, guest;
    } rows[] = {
        {"set Mine.Rigidbody.mass 5", true, true},
        {"set Theirs.Rigidbody.mass 7", false, false},
        {"set Manager.EnemiesKilled 3", true, false},  // the mission belongs to the room: the host's
        {"call Manager.UpdateAbilities", true, false},
        {"get Theirs.Rigidbody.mass", true, true},      // reading is always allowed
        {"get Manager.EnemiesKilled", true, true},
        {"timescale 1", true, false},
        {"scene Game", false, false},                    // a peer loading alone would leave the room behind
        {"map 0", false, false},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(atHost.Execute(row.line).ok, row.host) << "host: " << row.line;
        ConsoleReply g = atGuest.Execute(row.line);
        EXPECT_EQ(g.ok, row.guest) << "guest: " << row.line << ": " << g.text;
    }
    // Half as long as the spawns were given, for any change that did leak to arrive and be seen.
    s.Run(25);
    // Nothing the console did crossed to the other peer.
    for (Console* c : {&atHost, &atGuest}) {
        EXPECT_EQ(c->Execute("get Mine.Rigidbody.mass").text, "5");
        EXPECT_EQ(c->Execute("get Theirs.Rigidbody.mass").text, defaultMass);
    }
    // The host's 3 stays in its own world: the console sets the field there and does not send it.
    EXPECT_EQ(atGuest.Execute("get Manager.EnemiesKilled").text, "0");
    EXPECT_EQ(atHost.Execute("get Manager.EnemiesKilled").text, "3");
}
