// The plan map-view draws: what of a built map it shows, and on which storey.
#include <gtest/gtest.h>

#include "MapPlan.h"
#include "game/GameTypes.h"
#include "support/TestWorld.h"

using namespace kestrel;
using nlohmann::json;

TEST(MapPlan, EachStoreyOfAMapGetsItsOwnPlanAndAStairIsNoStorey) {
    test::TestWorld tw(test::TestWorld::Options{1, true});
    RegisterGameTypes(tw.types());
    // Two 10 x 8 m storeys, a stair between them, a ceiling over the top one, a spawn below and one above.
    const json scene = json::parse(R"({
      "greybox": {
        "floors": [{"min": [0, 0], "max": [10, 8]}, {"min": [0, 0], "max": [10, 8], "top": 3}],
        "ceilings": [{"min": [0, 0], "max": [10, 8], "height": 6}],
        "walls": [{"from": [0, 8], "to": [10, 8]}],
        "stairs": [{"from": [1, 1], "count": 16, "rise": 0.1875}]
      },
      "objects": [
        {"id": "low", "name": "Low", "transform": {"position": [2, 0, 2]}},
        {"id": "high", "name": "High", "transform": {"position": [8, 3, 6]}},
        {"name": "Map", "components": [{"type": "LevelHolder", "levelindex": 7, "spawns": ["#low", "#high"]}]}
      ]})");
    auto loaded = tw.LoadScene(scene, "Two Storeys");
    ASSERT_TRUE(loaded.ok()) << loaded.FirstError();
    const MapPlan plan = ReadMapPlan(tw.world(), *loaded.value, nullptr);
    EXPECT_EQ(plan.title, "Two Storeys (map 7)");
    ASSERT_EQ(plan.storeys.size(), 2u) << "the steps are too small to be storeys";
    EXPECT_NEAR(plan.storeys[1], 3.0f, 1e-3f);
    ASSERT_EQ(plan.spawns.size(), 2u);
    EXPECT_EQ(plan.spawns[0].storey, 0);
    EXPECT_EQ(plan.spawns[1].storey, 1);
    for (const MapPlan::Footprint& f : plan.pieces)
        EXPECT_LT(f.top, 5.0f) << "the ceiling is left off the plan";
    int walls = 0;
    for (const MapPlan::Footprint& f : plan.pieces) walls += f.kind == MapPlan::Kind::Wall;
    EXPECT_EQ(walls, 1);

    // Each storey's spawn is drawn on that storey's plan, the upper one to the right of the ground's.
    const PlanPicture picture = DrawMapPlan(plan);
    ASSERT_EQ(picture.storeyOffsets.size(), 2u);
    EXPECT_GT(picture.storeyOffsets[1], 10.0f * picture.pixelsPerMetre);
    for (const MapPlan::Mark& s : plan.spawns) {
        const Vec2 p = picture.ToPixel(s.at, s.storey);
        const uint8_t* px = picture.image.At(int(p.x), int(p.y));
        EXPECT_GT(px[1], 200) << "spawn green";
        EXPECT_LT(px[0], 100);
    }
}
