#pragma once
// Worlds for the mission tests: physics, rooms (offline or on a loopback hub), an in-memory profile,
// and JSON builders for small maps with a level holder, its level objects and the mission controller.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/GameTypes.h"
#include "platform/net/RoomService.h"
#include "platform/physics/PhysicsService.h"
#include "platform/render/RenderTypes.h"
#include "platform/store/ProfileStore.h"
#include "platform/store/ProfileStoreService.h"
#include "platform/ui/UiTypes.h"
#include "support/DailyMissions.h"
#include "support/LoopbackRoom.h"
#include "support/TestWorld.h"

namespace kestrel::test {

using nlohmann::json;

inline json At(Vec3 p) { return {{"position", {p.x, p.y, p.z}}}; }

/// The map's level objects: `enemies` hostiles "Enemy0".., `bags` bags "Bag0".., `traps` traps "Trap0"..
struct MapSpec {
    std::string name = "Food Court";
    int32_t levelindex = 0;
    int enemies = 0, bags = 0, traps = 0;
    float enemyDivision = 0.0f, bagsDivision = 0.0f, trapsDivision = 0.0f;
    /// The network object manager comes before the level holder in the scene (and so wakes first).
    bool objectsFirst = true;
    /// The mission controller is part of the map (tests of the map alone); otherwise the game scene has it.
    bool controller = true;
    /// Operator spawn points "Spawn0".., each turned a quarter more than the last.
    std::vector<Vec3> spawns{};
};

inline std::vector<std::string> Names(const char* prefix, int n) {
    std::vector<std::string> out;
    for (int i = 0; i < n; ++i) out.push_back(prefix + std::to_string(i));
    return out;
}

/// The mission controller (with its sound player, the daily-mission tracker and the scene's look), a
/// level holder with its lists, the level objects and the network object manager (scene view 10).
/// Bags are plain level objects here; `PickUpBag` builds real ones.
inline json MapObjects(const MapSpec& m) {
    json objects = json::array();
    const json netObjects = {{"id", "net"}, {"name", "NetObjects"},
                             {"components", {{{"type", "NetworkView"}, {"view_id", 10}}, {{"type", "NetObjectManager"}, {"pv", "#net"}}}}};
    if (m.objectsFirst) objects.push_back(netObjects);
    if (m.controller) {
        objects.push_back({{"id", "manager"}, {"name", "Manager"},
                           {"components",
                            {{{"type", "Manager"}, {"audioManager", "#manager"}}, {{"type", "AudioManager"}},
                             {{"type", "RenderSettings"}}}}});
        objects.push_back(DailyMissions({0, 1, 2}));
    }
    json spawns = json::array();
    for (size_t i = 0; i < m.spawns.size(); ++i) {
        const std::string id = "Spawn" + std::to_string(i);
        json at = At(m.spawns[i]);
        at["rotation"] = {0, 90.0 * static_cast<double>(i), 0};
        objects.push_back({{"id", id}, {"name", id}, {"transform", at}});
        spawns.push_back("#" + id);
    }
    json lists = json::object();
    auto add = [&](const char* prefix, int n, const char* field) {
        json refs = json::array();
        for (const std::string& name : Names(prefix, n)) {
            objects.push_back({{"id", name}, {"name", name}, {"components", {{{"type", "NetObjectDestroy"}}}}});
            refs.push_back("#" + name);
        }
        lists[field] = refs;
    };
    add("Enemy", m.enemies, "Enemies");
    add("Bag", m.bags, "Bags");
    add("Trap", m.traps, "Traps");
    json holder = {{"type", "LevelHolder"}, {"levelindex", m.levelindex}, {"EnemyDivision", m.enemyDivision},
                   {"BagsDivision", m.bagsDivision}, {"TrapsDivision", m.trapsDivision},
                   {"ambientColor", {0.5, 0.4, 0.3, 1}}, {"skybox", {{"zenith", {1, 0, 0, 1}}}}};
    holder.update(lists);
    holder["spawns"] = spawns;
    objects.push_back({{"name", m.name}, {"components", {holder}}});
    if (!m.objectsFirst) objects.push_back(netObjects);
    return objects;
}

/// An intelligence bag at `at` (scene view `viewId`) whose 2 m pick-up volume watches players.
inline json PickUpBag(const std::string& name, int viewId, Vec3 at) {
    return {{"id", name}, {"name", name}, {"transform", At(at)},
            {"components", {{{"type", "BoxCollider"}, {"isTrigger", true}, {"size", {2, 2, 2}}},
                            {{"type", "DetectObstruction"}, {"ObjectTagName", "Player"}},
                            {{"type", "NetworkView"}, {"view_id", viewId}},
                            {{"type", "NetObjectDestroy"}},
                            {{"type", "BagIntel"}, {"PlayerDetect", "#" + name}}}}};
}

/// A player's body: a kinematic box tagged "Player" that tests move by its transform. With
/// `controller` it carries the operator's controller too, as the local player's body does.
inline json Operator(Vec3 at, bool controller = false) {
    json o = {{"name", "Operator"}, {"tag", "Player"}, {"transform", At(at)},
              {"components", {{{"type", "Rigidbody"}, {"isKinematic", true}, {"useGravity", false}},
                              {{"type", "BoxCollider"}, {"size", {0.5, 0.5, 0.5}}}}}};
    if (controller) o["components"].push_back({{"type", "Player"}});
    return o;
}

/// One peer: a world with physics, a profile and, when given a client, the room service.
struct MissionPeer {
    /// Declared before the world, whose profile service uses it until the world is gone.
    std::unique_ptr<ProfileStore> profile = ProfileStore::CreateInMemory();
    TestWorld tw;
    net::RoomService* rooms = nullptr;

    /// store: a profile of the test's own (on disk) in place of the in-memory one.
    explicit MissionPeer(std::unique_ptr<net::RoomClient> client = nullptr, uint64_t seed = 1,
                         std::unique_ptr<ProfileStore> store = nullptr)
        : tw(TestWorld::Options{seed, false}) {
        if (store) profile = std::move(store);
        RegisterGameTypes(tw.types());
        tw->AddService<PhysicsService>(tw.world());
        tw->AddService<ProfileStoreService>(*profile);
        if (client) rooms = &tw->AddService<net::RoomService>(tw.world(), std::move(client));
    }
    net::RoomClient& client() { return rooms->client(); }
    void Load(const json& objects, const std::string& scene = "Map") {
        auto r = tw.LoadScene(json{{"objects", objects}}, scene);
        ASSERT_TRUE(r.ok()) << r.FirstError();
    }
    GameObject* Find(const std::string& name) { return tw->Find(name); }
    template <class T> T* Get(const std::string& name) {
        GameObject* go = tw->Find(name);
        return go ? go->GetComponent<T>() : nullptr;
    }
    /// Names of the given objects still present and active, in the order given.
    std::vector<std::string> Present(const std::vector<std::string>& names) {
        std::vector<std::string> out;
        for (const std::string& n : names)
            if (tw->Find(n)) out.push_back(n);
        return out;
    }
};

/// Peers on one loopback hub, in room "1234", stepped together in 20 ms frames.
struct Session : LoopbackRoom<MissionPeer> {
    Session() : LoopbackRoom(7, {15, 5, 0.1, 0.1}) {}

    MissionPeer& Connect(const std::string& name) {
        peers.push_back(std::make_unique<MissionPeer>(net::RoomClient::CreateLoopback(net), peers.size() + 1));
        MissionPeer& p = *peers.back();
        p.client().Connect({"app", "eu", "1.11", name, ""});
        RunUntil([&] { return p.client().IsConnected(); });
        return p;
    }
    MissionPeer& Join(const std::string& name) {
        MissionPeer& p = Connect(name);
        EnterRoom(p.client(), name, 5);
        return p;
    }
};

} // namespace kestrel::test
