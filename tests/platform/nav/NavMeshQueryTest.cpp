#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "NavTestScenes.h"

using namespace kestrel;
using namespace kestrel::test;

namespace {

bool CrossesWall(const Vec3& a, const Vec3& b) {
    // A segment that changes side of x = 0 must do so beyond the wall's ends.
    if ((a.x < 0) == (b.x < 0)) return false;
    float t = a.x / (a.x - b.x);
    float z = a.z + (b.z - a.z) * t;
    return std::fabs(z) < kWallHalfLength;
}

} // namespace

TEST(NavMeshQuery, SamplePositionFindsTheNearestPointWithinTheDistance) {
    NavMesh mesh = BakeOrDie(WallGeometry());
    const float edge = mesh.MeshBounds().max().x; // the walkable edge near x = +10
    struct Case {
        Vec3 point;
        float maxDistance;
        bool found;
        Vec3 expected;
    } cases[] = {
        {{3, 1.5f, 2}, 2.0f, true, {3, 0, 2}},             // above the floor: straight down
        {{3, -0.5f, 2}, 1.0f, true, {3, 0, 2}},            // just below it: straight up
        {{3, 1.5f, 2}, 1.0f, false, {}},                   // too high for the distance
        {{edge + 2, 0, 4}, 3.0f, true, {edge, 0, 4}},      // beside the mesh: onto its edge
        {{edge + 2, 0, 4}, 1.5f, false, {}},
        {{0, 0, 0}, 2.0f, true, {0, 0, 0}},                // inside the wall: the closest side
        {{5, 40, 5}, std::numeric_limits<float>::infinity(), true, {5, 0, 5}},
    };
    for (const Case& c : cases) {
        std::optional<NavHit> hit = mesh.SamplePosition(c.point, c.maxDistance);
        ASSERT_EQ(hit.has_value(), c.found) << c.point.x << "," << c.point.y << "," << c.point.z;
        if (!hit) continue;
        EXPECT_LE(hit->distance, c.maxDistance);
        EXPECT_NEAR(hit->distance, Vec3::Distance(hit->position, c.point), 1e-3f);
        EXPECT_NEAR(hit->position.y, c.expected.y, kMeshHeightSlack);
        if (c.point.x == 0 && c.point.z == 0) {
            // The wall is 0.5 m thick and the mesh keeps an agent radius from it.
            EXPECT_NEAR(std::fabs(hit->position.x), kWallHalfThickness + TestNavSettings().agentRadius, 0.25f);
        } else {
            EXPECT_NEAR(hit->position.x, c.expected.x, 0.05f);
            EXPECT_NEAR(hit->position.z, c.expected.z, 0.05f);
        }
        EXPECT_EQ(hit->area, kNavWalkable);
    }
}

TEST(NavMeshQuery, BadQueriesReturnNothingAndWarn) {
    NavMesh mesh = BakeOrDie(FloorGeometry(), "Harbour");
    WarningLog warnings;
    const float nan = std::nanf("");
    EXPECT_FALSE(mesh.SamplePosition({1, 0, 1}, -1.0f));
    EXPECT_FALSE(mesh.SamplePosition({1, 0, 1}, nan));
    EXPECT_FALSE(mesh.SamplePosition({nan, 0, 1}, 5.0f));
    EXPECT_FALSE(mesh.SamplePosition({std::numeric_limits<float>::infinity(), 0, 1}, 5.0f));
    EXPECT_EQ(mesh.CalculatePath({nan, 0, 0}, {1, 0, 1}).status, NavPathStatus::Invalid);
    EXPECT_EQ(warnings.lines.size(), 5u);
    EXPECT_TRUE(warnings.Mentions("'Harbour'"));
    // Zero distance still finds a point that lies on the mesh itself.
    std::optional<NavHit> onMesh = mesh.SamplePosition({1, 0, 1}, 1.0f);
    ASSERT_TRUE(onMesh);
    EXPECT_TRUE(mesh.SamplePosition(onMesh->position, 0.0f));
}

TEST(NavMeshQuery, SamplePositionKeepsToTheRequestedAreas) {
    NavGeometry g = FloorGeometry();
    g.AddBox({30, -0.1f, 0}, {5, 0.1f, 5}, Quat::Identity(), 3); // a separate pad of area 3
    NavMesh mesh = BakeOrDie(g);
    std::optional<NavHit> any = mesh.SamplePosition({24, 0, 0}, 10.0f);
    ASSERT_TRUE(any);
    EXPECT_EQ(any->area, 3);
    std::optional<NavHit> walkableOnly = mesh.SamplePosition({24, 0, 0}, 20.0f, NavAreaMask(1u << kNavWalkable));
    ASSERT_TRUE(walkableOnly);
    EXPECT_EQ(walkableOnly->area, kNavWalkable);
    EXPECT_LT(walkableOnly->position.x, 10.0f);
}

TEST(NavMeshQuery, PathGoesAroundTheWall) {
    NavMesh mesh = BakeOrDie(WallGeometry());
    NavPath path = mesh.CalculatePath({-5, 0, 0}, {5, 0, 0});
    ASSERT_EQ(path.status, NavPathStatus::Complete);
    ASSERT_GE(path.corners.size(), 3u);
    EXPECT_NEAR(path.corners.front().x, -5, 0.01f);
    EXPECT_NEAR(path.corners.back().x, 5, 0.01f);
    for (size_t i = 1; i < path.corners.size(); ++i)
        EXPECT_FALSE(CrossesWall(path.corners[i - 1], path.corners[i])) << "segment " << i;
    // Around the end of the wall: at least twice the hypotenuse to the wall's end.
    EXPECT_GT(path.Length(), 2.0f * std::sqrt(25.0f + 36.0f));
    EXPECT_LT(path.Length(), 17.0f);
}

TEST(NavMeshQuery, UnreachableTargetGivesAPartialPathAndALinkJoinsIslands) {
    NavGeometry g = FloorGeometry();
    g.AddBox({16, -0.1f, 0}, {3, 0.1f, 3}); // an island 3 m past the floor's edge
    NavMesh apart = BakeOrDie(g);
    NavPath partial = apart.CalculatePath({0, 0, 0}, {16, 0, 0});
    ASSERT_EQ(partial.status, NavPathStatus::Partial);
    EXPECT_LT(partial.corners.back().x, 10.0f);

    g.links.push_back({{9.4f, 0, 0}, {13.4f, 0, 0}});
    NavMesh joined = BakeOrDie(g);
    NavPath across = joined.CalculatePath({0, 0, 0}, {16, 0, 0});
    ASSERT_EQ(across.status, NavPathStatus::Complete);
    EXPECT_NEAR(across.corners.back().x, 16.0f, 0.01f);
}
