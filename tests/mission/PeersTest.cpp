// Two and four peers on the loopback hub: the host's removals reach a peer that loads the map late,
// and an intelligence bag counts once on every peer however many peers report it.
#include <gtest/gtest.h>

#include <algorithm>

#include "MissionFixture.h"
#include "mission/BagIntel.h"
#include "mission/LevelHolder.h"
#include "mission/Manager.h"
#include "support/DailyMissions.h"
#include "mission/NetObjectDestroy.h"

using namespace kestrel;
using namespace kestrel::test;

namespace {

std::vector<std::string> LevelObjects(const MapSpec& m) {
    std::vector<std::string> all = Names("Enemy", m.enemies);
    for (const auto& names : {Names("Bag", m.bags), Names("Trap", m.traps)}) all.insert(all.end(), names.begin(), names.end());
    return all;
}

} // namespace

TEST(MissionPeers, APeerThatLoadsTheMapLateEndsWithTheHostsLevelObjects) {
    const MapSpec map{.enemies = 10, .bags = 4, .traps = 6, .enemyDivision = 0.5f, .bagsDivision = 0.5f,
                      .trapsDivision = 0.5f};
    Session s;
    MissionPeer& host = s.Join("host");
    MissionPeer& early = s.Join("early");
    host.Load(MapObjects(map));
    early.Load(MapObjects(map));
    s.Run(3);
    host.Get<LevelHolder>(map.name)->SetupObjects();
    // A second round of removals after set-up, also buffered: a hostile the host removes later.
    std::string extra = host.Present(Names("Enemy", map.enemies)).front();
    host.Get<NetObjectDestroy>(extra)->DestroyObjectNow();
    s.Run(2);

    const std::vector<std::string> all = LevelObjects(map);
    const std::vector<std::string> kept = host.Present(all);
    ASSERT_EQ(kept.size(), size_t(4 + 2 + 3));  // 10 - 5 - 1 hostiles, 4 - 2 bags, 6 - 3 traps

    // Joins and sits in the room before its map scene exists: the removals wait for the map.
    MissionPeer& late = s.Join("late");
    ASSERT_TRUE(s.RunUntil([&] { return late.rooms->HeldCallCount() == 3 + 5 + 2 + 1; }))
        << late.rooms->HeldCallCount();
    late.Load(MapObjects(map));
    ASSERT_TRUE(s.RunUntil([&] { return late.rooms->HeldCallCount() == 0; }));
    s.Run(2);
    EXPECT_EQ(early.Present(all), kept);
    EXPECT_EQ(late.Present(all), kept);
}

TEST(MissionPeers, FourPeersReportingOneBagEachCountItOnce) {
    Session s;
    for (const char* name : {"a", "b", "c", "d"}) s.Join(name);
    for (auto& p : s.peers) {
        json objects = MapObjects({.name = "Apartment", .levelindex = 1});
        objects.push_back(PickUpBag("Bag", 20, {10, 0, 0}));
        objects.push_back(Operator({0, 0, 0}));
        p->Load(objects);
    }
    s.Run(3);
    LogCapture log(log::Level::Debug);
    // Every operator walks into its own copy of the bag in the same frame, before any report is back.
    for (auto& p : s.peers) p->Find("Operator")->transform().SetPosition({10, 0, 0});
    ASSERT_TRUE(s.RunUntil([&] {
        return std::all_of(s.peers.begin(), s.peers.end(), [](auto& p) { return !p->Find("Bag"); });
    }));
    s.Run(20);
    EXPECT_EQ(log.Count("already counted"), 4 * 3);  // every peer got all four reports
    for (auto& p : s.peers) {
        EXPECT_EQ(p->Get<Manager>("Manager")->BagsCollected, 1);
        EXPECT_EQ(DailyReports(p->tw.world()), std::vector<int32_t>{2});
    }
    // Walking out and back in does not report the bag again.
    for (auto& p : s.peers) p->Find("Operator")->transform().SetPosition({0, 0, 0});
    s.Run(3);
    for (auto& p : s.peers) p->Find("Operator")->transform().SetPosition({10, 0, 0});
    s.Run(20);
    EXPECT_EQ(log.Count("already counted"), 4 * 3);
}

TEST(MissionPeers, ABagTakenByOnePeerIsTakenOnTheOthers) {
    Session s;
    MissionPeer& a = s.Join("a");
    MissionPeer& b = s.Join("b");
    for (MissionPeer* p : {&a, &b}) {
        json objects = MapObjects({.name = "Cafe", .levelindex = 8});
        objects.push_back(PickUpBag("Bag", 20, {10, 0, 0}));
        objects.push_back(Operator({0, 0, 0}));
        p->Load(objects);
    }
    s.Run(3);
    b.Find("Operator")->transform().SetPosition({10, 0, 0});
    ASSERT_TRUE(s.RunUntil([&] { return !a.Find("Bag"); }));
    s.Run(10);
    for (MissionPeer* p : {&a, &b}) EXPECT_EQ(p->Get<Manager>("Manager")->BagsCollected, 1);
    EXPECT_FALSE(b.Find("Bag"));
}
