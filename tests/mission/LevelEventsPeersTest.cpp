// The crash site's waves on two peers: only the host draws and spawns them, and the other peer ends
// with the same hostiles at the same places through the room.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "MissionFixture.h"
#include "mission/LevelEventManager.h"
#include "mission/Manager.h"
#include "platform/core/Reflect.h"
#include "platform/core/TypeRegistry.h"

using namespace kestrel;
using namespace kestrel::test;

namespace {

/// A wave hostile as far as the room is concerned: a spawned object that learns the map's index.
class WaveHostile final : public Component {
public:
    int32_t level = -1;
    void UpdateLevel(int32_t index) { level = index; }
    static void Reflect(TypeInfo<WaveHostile>& t) { t.invokable("UpdateLevel", &WaveHostile::UpdateLevel); }
};

json CrashSite() {
    json objects = json::array();
    objects.push_back({{"id", "manager"}, {"name", "Manager"}, {"components", {{{"type", "Manager"}}}}});
    json nodes = json::array();
    for (int i = 0; i < 4; ++i) {
        const std::string id = "node" + std::to_string(i);
        objects.push_back({{"id", id}, {"name", id}, {"transform", At({i * 7.0f, 1.25f, -i * 3.0f})}});
        nodes.push_back("#" + id);
    }
    for (const char* t : {"Shotgunner", "Rifleman", "Heavy"}) objects.push_back({{"id", t}, {"name", t}});
    objects.push_back({{"name", "Events"},
                       {"components",
                        {{{"type", "LevelEventManager"}, {"IsCrash", true}, {"enemiesToSpawn", {"#Shotgunner", "#Rifleman", "#Heavy"}},
                          {"spawns", nodes}, {"enemyKillsNeeded", 10}}}}});
    return objects;
}

void Prepare(MissionPeer& p) {
    p.tw.types().Register<WaveHostile>();
    for (const char* t : {"Shotgunner", "Rifleman", "Heavy"})
        p.tw.WriteData(std::string("resources/Spawnables/EnemySubPrefabs/") + t + ".json",
                       {{"name", t}, {"components", {{{"type", "NetworkView"}}, {{"type", "WaveHostile"}}}}});
    p.Load(CrashSite());
    p.tw->FindObjectOfType<Manager>()->gameStart = true;
}

/// Where each peer's wave hostiles stand, sorted, so two peers' lists compare whatever their order.
std::vector<std::string> Wave(MissionPeer& p) {
    std::vector<std::string> out;
    for (WaveHostile* h : p.tw->FindObjectsOfType<WaveHostile>()) {
        const Vec3 at = h->transform().position();
        out.push_back(h->gameObject().name + fmt::format(" {:.2f} {:.2f} {:.2f}", at.x, at.y, at.z));
    }
    std::sort(out.begin(), out.end());
    return out;
}

} // namespace

TEST(LevelEventsPeers, OnlyTheHostSpawnsTheCrashWavesAndTheOtherPeerSeesTheSameHostiles) {
    Session s;
    MissionPeer& host = s.Join("host");
    MissionPeer& guest = s.Join("guest");
    Prepare(host);
    Prepare(guest);
    // Two waves: at 10 s and at 25 s after the mission started.
    s.Run(static_cast<int>(26.0f / 0.02f));
    const std::vector<std::string> seen = Wave(host);
    ASSERT_EQ(seen.size(), 10u);
    EXPECT_EQ(host.tw->FindObjectOfType<LevelEventManager>()->enemiesSpawned, 10);
    EXPECT_EQ(guest.tw->FindObjectOfType<LevelEventManager>()->enemiesSpawned, 0) << "the guest drew waves of its own";
    ASSERT_TRUE(s.RunUntil([&] { return Wave(guest) == seen; })) << "the guest's hostiles differ from the host's";
    for (WaveHostile* h : host.tw->FindObjectsOfType<WaveHostile>()) EXPECT_EQ(h->level, 0);
}
