/*
 * Loads a small yard scene and checks which of its objects shaped the navigation mesh. The fixture
 * registers types, adds the physics and navigation services and hands over the collider source,
 * all before a scene is loaded. The test then looks at the result twice: as raw triangles
 * collected from the source, and as paths and point queries on the mesh.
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
// The box collider goes in first and `more` after it, so a test can reach the collider as
// components[0].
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
    // Index 4 is Zone, with Settings as 0. Reordering Yard() would turn another object into the
    // trigger.
    yard["objects"][4]["components"][0]["isTrigger"] = true;
    auto r = tw.LoadScene(yard, "Yard");
    ASSERT_TRUE(r.ok()) << r.FirstError();

    NavGeometry geometry;
    source.CollectNavGeometry(tw.world(), LayerMask::Everything(), geometry);
    EXPECT_EQ(geometry.TriangleCount(), 24u) << "floor and wall only, twelve triangles each";

    ASSERT_NE(nav->mesh(), nullptr) << nav->lastError();
    // The straight line is 10 long and the wall spans z -6 to 6, so going round an end takes about
    // 2 * sqrt(25 + 36) = 15.6. The bound of 12 lies between the two.
    float length = nav->CalculatePath({-5, 0, 0}, {5, 0, 0}).Length();
    EXPECT_GT(length, 12.0f) << "the wall forces a detour round one of its ends";
    EXPECT_TRUE(nav->SamplePosition({5, 0, 5}, 0.5f)) << "the crate leaves no hole";
}
