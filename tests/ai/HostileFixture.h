#pragma once
// Hostiles built from their real templates on a small floor with a navigation mesh, alone or on
// peers of a loopback room, with the mission controller, daily missions and operator heads.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "AiFixture.h"
#include "ai/EnemyAI.h"
#include "ai/EnemyHealth.h"
#include "mission/Manager.h"
#include "platform/anim/AnimationService.h"
#include "platform/nav/StaticColliderSource.h"
#include "platform/net/LoopbackNetwork.h"
#include "support/DailyMissions.h"
#include "support/LoopbackRoom.h"

namespace kestrel::test {

/// The controller (mission running), navigation settings and a 40 x 40 m
/// floor with its top at y = 0.
inline json Ground(int32_t nightmode = 0) {
    return json::array({
        {{"name", "Manager"},
         {"components",
          {{{"type", "Manager"}, {"gameStart", true}, {"nightmode", nightmode}, {"PlayerHeadLayer", {"PlayerHead"}},
            {"WallFloorOpaqueOnly", {"Wall", "Floor"}}},
           {{"type", "NavMeshSettings"}, {"layers", {"Wall", "Floor"}}}}}},
        {{"name", "Floor"}, {"layer", "Floor"}, {"transform", At({0, -0.1f, 0})},
         {"components", {{{"type", "BoxCollider"}, {"size", {40, 0.2, 40}}}}}},
    });
}

inline json Block(const std::string& name, Vec3 at, Vec3 size) {
    return {{"name", name}, {"layer", "Wall"}, {"tag", "Wall"}, {"transform", At(at)},
            {"components", {{{"type", "BoxCollider"}, {"size", {size.x, size.y, size.z}}}}}};
}

/// A hostile of `kind` ("HostileSMG", ...) standing at `at`, facing +z; `overrides` as in scenes.
inline json Hostile(const std::string& name, const std::string& kind, Vec3 at, json overrides = json::object(),
                    int viewId = 0) {
    if (viewId) overrides["@NetworkView/view_id"] = viewId;
    return {{"name", name}, {"prefab", "Enemies/" + kind}, {"transform", At(at)}, {"overrides", overrides}};
}

/// An operator's head: what hostiles look for.
inline json OperatorHead(const std::string& name, Vec3 at) {
    return {{"name", name}, {"tag", "Player"}, {"layer", "PlayerHead"}, {"transform", At(at)},
            {"components", {{{"type", "SphereCollider"}, {"radius", 0.15}}}}};
}

/// One world with everything a hostile uses; with a loopback client it is a peer of a room.
struct HostilePeer {
    /// Declared first: the navigation of the world below reads it until the world is gone.
    StaticColliderSource statics;
    TestWorld tw;
    net::RoomService* rooms = nullptr;

    explicit HostilePeer(std::unique_ptr<net::RoomClient> client = nullptr, uint64_t seed = 1)
        : tw(TestWorld::Options{seed, true}) {
        RegisterGameTypes(tw.types());
        tw->AddService<PhysicsService>(tw.world());
        tw->AddService<AnimationService>();
        tw->AddService<Navigation>();
        tw->GetService<Navigation>()->AddGeometrySource(statics);
        if (client) rooms = &tw->AddService<net::RoomService>(tw.world(), std::move(client));
    }
    /// Loads `objects` with a daily-mission tracker counting kills, intel and arrests.
    void Load(json objects) {
        objects.push_back(DailyMissions({1, 2, 4}));
        auto r = tw.LoadScene(json{{"objects", objects}}, "Map");
        ASSERT_TRUE(r.ok()) << r.FirstError();
    }
    GameObject& Get(const std::string& name) {
        GameObject* go = tw->Find(name);
        EXPECT_NE(go, nullptr) << name;
        return *go;
    }
    EnemyAI& AI(const std::string& name) { return *Get(name).GetComponent<EnemyAI>(); }
    EnemyHealth& Health(const std::string& name) { return *Get(name).GetComponent<EnemyHealth>(); }
    Manager& manager() { return *Get("Manager").GetComponent<Manager>(); }
    /// The daily-mission reports counted, by type: {1} after one kill.
    std::vector<int32_t> daily() { return DailyReports(tw.world()); }
    /// Objects of the world whose name starts with `prefix`.
    int Count(const std::string& prefix) {
        int n = 0;
        tw->VisitObjects([&](GameObject& go) { n += go.name.rfind(prefix, 0) == 0 ? 1 : 0; });
        return n;
    }
};

/// Peers in room "1234" on one loopback hub, stepped together in 20 ms frames; the first is host.
struct HostileRoom : LoopbackRoom<HostilePeer> {
    HostileRoom() : LoopbackRoom(5, {10, 0, 0.0, 0.0}) {}

    HostilePeer& Join(const std::string& name) {
        peers.push_back(std::make_unique<HostilePeer>(net::RoomClient::CreateLoopback(net), peers.size() + 1));
        HostilePeer& p = *peers.back();
        p.rooms->client().Connect({"app", "eu", "1.11", name, ""});
        EnterRoom(p.rooms->client(), name, 5);
        return p;
    }
};

} // namespace kestrel::test
