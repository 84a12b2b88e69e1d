/*
 * Checks which physics colliders reach the navigation bake when StaticColliderSource supplies the
 * geometry. Scenes are JSON objects made by Box, loaded into worlds that run both the physics and
 * navigation services. One test counts the collected triangles and probes the resulting mesh; the
 * other bakes the same level in two worlds under different conditions and compares content hashes.
 */
#include <gtest/gtest.h>

#include "platform/nav/Navigation.h"
#include "platform/nav/StaticColliderSource.h"
#include "platform/physics/PhysicsService.h"
#include "support/TestWorld.h"

using namespace kestrel;
using namespace kestrel::test;
using nlohmann::json;

namespace {
// Here size is the full extent, not half: a floor of height 0.2 centred at -0.1 has its top at 0.
// The collider always comes first and the extra components follow it, which lets a test address it
// as components[0].
json Box(const std::string& name, Vec3 at, Vec3 size, json more = json::array()) {
    json components = json::array({{{"type", "BoxCollider"}, {"size", {size.x, size.y, size.z}}}});
    for (const json& c : more) components.push_back(c);
    return {{"name", name}, {"transform", {{"position", {at.x, at.y, at.z}}}}, {"components", components}};
}

struct StaticColliders : ::testing::Test {
    TestWorld tw;
    StaticColliderSource source;
    Navigation* nav = nullptr;
    StaticColliders() {
        RegisterPhysicsTypes(tw.types());
        RegisterNavTypes(tw.types());
        tw->AddService<PhysicsService>(tw.world());
        nav = &tw->AddService<Navigation>();
        nav->AddGeometrySource(source);
    }
    // The order matters, because a test picks objects by index: Settings is 0, Floor 1, Wall 2,
    // Crate 3 and Zone 4.
    json Yard() {
        return {{"objects",
                 {{{"name", "Settings"}, {"components", {{{"type", "NavMeshSettings"}}}}},
                  Box("Floor", {0, -0.1f, 0}, {20, 0.2f, 20}),
                  Box("Wall", {0, 1, 0}, {0.5f, 2, 12}),
                  // Neither of these may shape the mesh: a crate that falls, and a trigger volume.
                  Box("Crate", {5, 3, 5}, {1, 1, 1}, {{{"type", "Rigidbody"}}}),
                  Box("Zone", {-5, 1, 5}, {2, 2, 2}),
                  {{"name", "Probe"}}}}};
    }
};
} // namespace

TEST_F(StaticColliders, OnlySolidSceneryIsBakedAndPathsGoAroundIt) {
    json yard = Yard();
    // Zone is built as a solid box and becomes a trigger only here; without this line it would be
    // a plain static collider.
    yard["objects"][4]["components"][0]["isTrigger"] = true;
    auto r = tw.LoadScene(yard, "Yard");
    ASSERT_TRUE(r.ok()) << r.FirstError();

    NavGeometry geometry;
    source.CollectNavGeometry(tw.world(), LayerMask::Everything(), geometry);
    EXPECT_EQ(geometry.TriangleCount(), 24u) << "floor and wall only, twelve triangles each";

    ASSERT_NE(nav->mesh(), nullptr) << nav->lastError();
    // The straight line is 10 m, and the shortest way round an end at z = 6 is 2 * sqrt(25 + 36),
    // about 15.6 m, so 12 clearly separates the two.
    float length = nav->CalculatePath({-5, 0, 0}, {5, 0, 0}).Length();
    EXPECT_GT(length, 12.0f) << "the wall forces a detour round one of its ends";
    EXPECT_TRUE(nav->SamplePosition({5, 0, 5}, 0.5f)) << "the crate leaves no hole";
}

// A joiner bakes with the other players' avatars (bodies their owners move, kinematic here) already
// standing in the level, and its objects arrive in another order than the host's: the mesh must not
// care about either.
TEST(StaticColliderBake, AvatarsInTheLevelAndTheOrderOfArrivalChangeNothing) {
    // Same wiring as the StaticColliders fixture, but as a local type, so that two independent
    // worlds can live in one test.
    struct Peer {
        TestWorld tw;
        StaticColliderSource source;
        Navigation* nav = nullptr;
        Peer() {
            RegisterPhysicsTypes(tw.types());
            RegisterNavTypes(tw.types());
            tw->AddService<PhysicsService>(tw.world());
            nav = &tw->AddService<Navigation>();
            nav->AddGeometrySource(source);
        }
    };
    json level = json::array({{{"name", "Settings"}, {"components", {{{"type", "NavMeshSettings"}}}}},
                              Box("Floor", {0, -0.1f, 0}, {20, 0.2f, 20}), Box("Wall", {0, 1, 0}, {0.5f, 2, 12}),
                              Box("Counter", {5, 0.5f, -4}, {3, 1, 1}), Box("Pillar", {-5, 1.5f, 4}, {1, 3, 1})});
    json reversed = json::array();
    // Settings now comes last and Pillar first, so any dependence on arrival order would show up
    // in the hash.
    for (auto it = level.rbegin(); it != level.rend(); ++it) reversed.push_back(*it);
    json avatars = json::array();
    for (float x : {-3.0f, 3.0f, 7.0f}) {
        // Each avatar spans y = 0 to 2, standing right on the floor, where baking it would change
        // the mesh.
        json avatar = Box("Avatar", {x, 1, 2}, {0.6f, 2, 0.6f}, {{{"type", "Rigidbody"}, {"isKinematic", true}}});
        avatars.push_back(avatar);
    }

    Peer host;
    ASSERT_TRUE(host.tw.LoadScene(json{{"objects", level}}, "Yard").ok());
    Peer joiner;
    ASSERT_TRUE(joiner.tw.LoadScene(json{{"objects", avatars}}, "Players").ok());
    // Additive loading keeps the avatars in the world, so they are present when the level is
    // baked.
    ASSERT_TRUE(joiner.tw.LoadScene(json{{"objects", reversed}}, "Yard", LoadSceneMode::Additive).ok());

    const NavMesh* a = host.nav->mesh();
    const NavMesh* b = joiner.nav->mesh();
    ASSERT_TRUE(a && b) << host.nav->lastError() << joiner.nav->lastError();
    EXPECT_EQ(a->PolygonCount(), b->PolygonCount());
    EXPECT_EQ(a->ContentHash(), b->ContentHash());
    // The second avatar stands exactly here and is 0.3 m wide on either side, so had it been
    // baked, no mesh would lie within reach of the query.
    EXPECT_TRUE(joiner.nav->SamplePosition({3, 0, 2}, 0.3f)) << "an avatar left a hole in the floor";
}
