#include <gtest/gtest.h>

#include "NavTestScenes.h"
#include "platform/nav/NavDebugDraw.h"

using namespace kestrel;
using namespace kestrel::test;

TEST(NavDebugDraw, TrianglesCoverTheWalkableAreaAndBoundariesRingIt) {
    NavGeometry g = FloorGeometry();
    g.links.push_back({{0, 0, 0}, {0, 0, 5}});
    NavMesh mesh = BakeOrDie(g);
    NavDebugDrawList list = NavDebugDraw::Build(mesh, 0.05f);
    ASSERT_EQ(list.triangles.size(), list.triangleAreas.size() * 3);

    float area = 0.0f;
    for (size_t i = 0; i < list.triangles.size(); i += 3) {
        Vec3 n = Vec3::Cross(list.triangles[i + 1] - list.triangles[i], list.triangles[i + 2] - list.triangles[i]);
        area += 0.5f * n.Magnitude();
        EXPECT_GE(list.triangles[i].y, 0.05f - 0.01f);
        EXPECT_LE(list.triangles[i].y, 0.05f + kMeshHeightSlack);
    }
    // The rim gives up the agent radius, plus up to two cells where the floor's edge counts as a ledge.
    const NavBakeSettings s = TestNavSettings();
    float widest = 20.0f - 2.0f * s.agentRadius;
    float narrowest = widest - 4.0f * s.cellSize;
    EXPECT_GE(area, narrowest * narrowest);
    EXPECT_LE(area, widest * widest);

    float boundary = 0.0f;
    int links = 0;
    for (const NavDebugLine& l : list.lines) {
        if (l.kind == NavDebugLineKind::Boundary) boundary += Vec3::Distance(l.a, l.b);
        links += l.kind == NavDebugLineKind::Link;
    }
    // The rim only, not the seams between tiles.
    EXPECT_GE(boundary, 4 * narrowest - 0.1f);
    EXPECT_LE(boundary, 4 * widest + 0.1f);
    EXPECT_EQ(links, 1);
}
