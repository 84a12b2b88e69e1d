// Food Court's geometry as its greybox block builds it: the way in and the doors let an operator
// through under their lintels, and every hostile spot stands on open floor.
#include <gtest/gtest.h>

#include <fstream>

#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsService.h"
#include "platform/render/RenderTypes.h"
#include "support/TestWorld.h"

using namespace kestrel;
using namespace kestrel::test;
using nlohmann::json;

// Casts lines through the built colliders: a clear line means an operator can pass, a hit means
// wall, lintel or floor. The hostile spots are read from the map's JSON rather than from spawned
// objects.
TEST(FoodCourtMap, DoorsOpenUnderTheirLintelsAndHostileSpotsStandOnTheFloor) {
    TestWorld tw(TestWorld::Options{1, true});
    RegisterPhysicsTypes(tw.types());
    RegisterRenderTypes(tw.types());
    PhysicsService& physics = tw->AddService<PhysicsService>(tw.world());
    json map = json::parse(std::ifstream(RepoDataDir() / "scenes/Food Court.json"));
    // The object list is left empty, so the casts can meet nothing but what the greybox block
    // produced.
    auto r = tw.LoadScene(json{{"greybox", map["greybox"]}, {"objects", json::array()}}, "Shell");
    ASSERT_TRUE(r.ok()) << r.FirstError();
    tw.Step();

    // Each door is crossed at chest height, over its lintel, and beside it (`side` along the wall).
    struct Door {
        const char* name;
        // `at` is a floor point on one side of the door and `through` the step that crosses the
        // wall, so the line runs from `at` to `at + through`.
        Vec3 at, through, side;
        float height;
    } doors[] = {
        {"hall entrance", {0, 0, 1}, {0, 0, -2}, {3.6f, 0, 0}, 3.0f},  {"kitchen", {-17, 0, 12}, {-2, 0, 0}, {0, 0, 1.8f}, 2.3f},
        {"kitchen back", {-23, 0, 5}, {0, 0, -2}, {1.8f, 0, 0}, 2.3f}, {"service south", {17, 0, 8}, {2, 0, 0}, {0, 0, 1.8f}, 2.3f},
        {"storage", {20, 0, 16}, {2, 0, 0}, {0, 0, 1.8f}, 2.3f},       {"noodles stall", {-13.5f, 0, 29}, {0, 0, 2}, {3.6f, 0, 0}, 3.0f},
    };
    const Vec3 chest{0, 1.2f, 0};
    for (const Door& d : doors) {
        // 0.2 m above the opening: a 2.3 m door is probed at 2.5 m, where the wall must be closed
        // again.
        const Vec3 over{0, d.height + 0.2f, 0};
        EXPECT_FALSE(physics.Linecast(d.at + chest, d.at + d.through + chest)) << d.name;
        EXPECT_TRUE(physics.Linecast(d.at + over, d.at + d.through + over)) << d.name << " lintel";
        EXPECT_TRUE(physics.Linecast(d.at + d.side + chest, d.at + d.side + d.through + chest)) << d.name << " wall";
    }

    for (const json& o : map["objects"]) {
        if (o["name"] != "Hostile Spots") continue;
        for (const json& spot : o["children"]) {
            auto p = spot["transform"]["position"];
            // The spot's own height is ignored. The ray starts 2 m up and reaches 5 m down, so
            // furniture below 2 m is hit before the floor and fails the height check.
            Vec3 at{p[0].get<float>(), 2.0f, p[2].get<float>()};
            RaycastHit hit;
            ASSERT_TRUE(physics.Raycast(at, {0, -1, 0}, hit, 5.0f)) << spot["name"];
            EXPECT_NEAR(hit.point.y, 0.0f, 1e-3) << spot["name"] << " stands on " << hit.collider->gameObject().name;
        }
    }
}

TEST(FoodCourtMap, AWallOffTheGridIsTurnedSoItsDoorStaysOnItsLine) {
    TestWorld tw(TestWorld::Options{1, true});
    RegisterPhysicsTypes(tw.types());
    RegisterRenderTypes(tw.types());
    PhysicsService& physics = tw->AddService<PhysicsService>(tw.world());
    // From (0, 0) to (8, 8): the door's centre is 5.657 m along, at (4, 4).
    auto r = tw.LoadScene(json::parse(R"({"greybox": {"walls": [{"from": [0, 0], "to": [8, 8], "height": 3,
        "openings": [{"type": "door", "offset": 5.657, "width": 1.2, "height": 2.2}]}]}, "objects": []})"), "Turned");
    ASSERT_TRUE(r.ok()) << r.FirstError();
    tw.Step();
    // Its dot product with the wall's direction (1, 0, 1) is zero. Each probe runs this far to
    // both sides of the point, about 2.8 m in all.
    const Vec3 across{1, 0, -1};  // through the wall, square to it
    auto crosses = [&](Vec3 at) { return !physics.Linecast(at - across, at + across); };
    EXPECT_TRUE(crosses({4, 1, 4}));
    // 2.6 m lies between the door's top at 2.2 m and the wall's top at 3 m.
    EXPECT_FALSE(crosses({4, 2.6f, 4})) << "lintel";
    // The 1.2 m door spans 5.06 to 6.26 m along the wall. (2, 2) is 2.83 m along and (6, 6) is
    // 8.49 m, both solid; the wall ends at 11.31 m, before (9, 9) at 12.73 m.
    EXPECT_FALSE(crosses({2, 1, 2}));
    EXPECT_FALSE(crosses({6, 1, 6}));
    EXPECT_TRUE(crosses({9, 1, 9})) << "past its end";
}
