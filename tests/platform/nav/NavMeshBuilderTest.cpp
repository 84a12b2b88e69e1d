/*
 * Bakes small scenes with NavMeshBuilder::Bake and checks the mesh, the error text when nothing
 * can be baked, and the cache on disk. The first test passes {} as its cache folder and expects a
 * fresh bake, while the cache tests point several bakes at one TempDir and read LoadedFromCache()
 * to see which way each mesh came. NavMeshCache::Key ties these together: it is computed from
 * geometry and settings, and both it and a mesh's ContentHash() lead to the cache file. Meshes are
 * compared through their paths or debug triangles.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>

#include "NavTestScenes.h"
#include "platform/nav/NavDebugDraw.h"
#include "platform/nav/NavMeshCache.h"
#include "support/TempDir.h"

using namespace kestrel;
using namespace kestrel::test;

TEST(NavMeshBuilder, BakesTheFloorAcrossSeveralTilesShrunkByTheAgentRadius) {
    NavResult<NavMesh> r = NavMeshBuilder::Bake(FloorGeometry(), TestNavSettings(), {"floor", {}});
    ASSERT_TRUE(r) << r.Error();
    EXPECT_GT(r->TileCount(), 1);
    EXPECT_FALSE(r->LoadedFromCache());
    Bounds b = r->MeshBounds();
    const float radius = TestNavSettings().agentRadius;
    // Walkable space stops about one agent radius short of the floor's edge (within a cell).
    EXPECT_NEAR(b.max().x, 10.0f - radius, 0.25f);
    EXPECT_NEAR(b.min().z, -10.0f + radius, 0.25f);
    EXPECT_NEAR(b.center.y, 0.0f, 0.2f);
}

TEST(NavMeshBuilder, FailsWithAMessageNamingTheScene) {
    NavGeometry onlyWalls;
    // A wall 0.2 m thick and 2 m tall. Its sides are vertical, so once the loop below has blocked
    // the first four entries of areas (two triangles for each of two faces), nothing is left to
    // stand on. This relies on AddBox writing the top and bottom faces first.
    onlyWalls.AddBox({0, 1, 0}, {0.1f, 1, 5}, Quat::Identity(), kNavWalkable);
    // Remove the top and bottom (the only faces that could be stood on) by marking them as blocking.
    for (size_t t = 0; t < 4; ++t) onlyWalls.areas[t] = kNavNotWalkable;

    NavGeometry tooSmall; // walkable, but narrower than the agent
    tooSmall.AddBox({0, -0.1f, 0}, {0.2f, 0.1f, 0.2f});

    NavGeometry lowCeiling = FloorGeometry(); // a slab 1 m above the floor leaves no headroom
    // The underside is at 1.1 - 0.1 = 1.0 m. The slab reaches 1 m past the floor on each side so
    // that no open strip stays walkable, and it is marked not walkable so that its own top does
    // not count as ground.
    lowCeiling.AddBox({0, 1.1f, 0}, {11, 0.1f, 11}, Quat::Identity(), kNavNotWalkable);

    NavGeometry badIndex = FloorGeometry();
    badIndex.indices.back() = 999;

    NavGeometry nanVertex = FloorGeometry();
    nanVertex.vertices[3].y = std::nanf("");

    NavBakeSettings badSettings = TestNavSettings();
    badSettings.agentRadius = -1.0f;

    // expected is a part of the error message, not the whole of it.
    struct Case {
        const char* name;
        NavGeometry geometry;
        NavBakeSettings settings;
        const char* expected;
    } cases[] = {
        {"empty", NavGeometry{}, TestNavSettings(), "no walkable geometry"},
        {"walls", onlyWalls, TestNavSettings(), "no walkable geometry"},
        {"tiny", tooSmall, TestNavSettings(), "no walkable geometry"},
        {"ceiling", lowCeiling, TestNavSettings(), "no walkable geometry"},
        {"index", badIndex, TestNavSettings(), "out of range"},
        {"nan", nanVertex, TestNavSettings(), "not a finite point"},
        {"settings", FloorGeometry(), badSettings, "must be positive"},
    };
    for (const Case& c : cases) {
        // The prefix keeps a short name such as "nan" from matching other words of the message;
        // the check below looks for it with its quotes, as in 'Map_nan'.
        NavResult<NavMesh> r = NavMeshBuilder::Bake(c.geometry, c.settings, {std::string("Map_") + c.name, {}});
        ASSERT_FALSE(r) << c.name;
        EXPECT_NE(r.Error().find(std::string("'Map_") + c.name + "'"), std::string::npos) << r.Error();
        EXPECT_NE(r.Error().find(c.expected), std::string::npos) << r.Error();
    }
}

TEST(NavMeshBuilder, SteepRampIsNotWalkableButAGentleOneIs) {
    for (float degrees : {30.0f, 60.0f}) {
        NavGeometry g;
        // At 60 degrees the box's thin side is itself only 30 degrees from level, but at 0.2 m
        // wide it is too narrow for the agent, so the bake must still fail.
        g.AddBox({0, 0, 0}, {4, 0.1f, 4}, Quat::Euler(0, 0, degrees));
        NavResult<NavMesh> r = NavMeshBuilder::Bake(g, TestNavSettings(), {"ramp", {}});
        EXPECT_EQ(static_cast<bool>(r), degrees < TestNavSettings().maxSlope) << degrees << ": " << r.Error();
    }
}

TEST(NavMeshBuilder, SecondBakeOfTheSameContentComesFromTheCache) {
    TempDir dir;
    NavBakeOptions options{"cached", dir.path()};
    NavResult<NavMesh> first = NavMeshBuilder::Bake(WallGeometry(), TestNavSettings(), options);
    ASSERT_TRUE(first) << first.Error();
    EXPECT_FALSE(first->LoadedFromCache());
    // The content hash doubles as the cache key, so it leads to the file this bake wrote.
    EXPECT_TRUE(std::filesystem::exists(NavMeshCache(dir.path()).FileFor(first->ContentHash())));

    NavResult<NavMesh> second = NavMeshBuilder::Bake(WallGeometry(), TestNavSettings(), options);
    ASSERT_TRUE(second) << second.Error();
    EXPECT_TRUE(second->LoadedFromCache());
    EXPECT_EQ(second->PolygonCount(), first->PolygonCount());
    NavPath a = first->CalculatePath({-5, 0, 0}, {5, 0, 0});
    NavPath b = second->CalculatePath({-5, 0, 0}, {5, 0, 0});
    ASSERT_EQ(a.corners.size(), b.corners.size());
    // Compared exactly, without a tolerance: a mesh read back must answer a query just as the
    // fresh one did.
    for (size_t i = 0; i < a.corners.size(); ++i) EXPECT_EQ(a.corners[i], b.corners[i]);

    // Anything that shapes the mesh changes the key: a moved wall, a different agent.
    NavGeometry moved = WallGeometry();
    // The wall's box is added after the floor's, so the last vertex belongs to the wall.
    moved.vertices.back().x += 0.5f;
    NavBakeSettings wider = TestNavSettings();
    wider.agentRadius = 0.6f;
    EXPECT_NE(NavMeshCache::Key(moved, TestNavSettings()), first->ContentHash());
    EXPECT_NE(NavMeshCache::Key(WallGeometry(), wider), first->ContentHash());
    NavResult<NavMesh> third = NavMeshBuilder::Bake(WallGeometry(), wider, options);
    ASSERT_TRUE(third);
    EXPECT_FALSE(third->LoadedFromCache());
}

TEST(NavMeshBuilder, CorruptCacheFileIsReportedIgnoredAndReplaced) {
    TempDir dir;
    NavBakeOptions options{"Warehouse", dir.path()};
    uint64_t key = NavMeshCache::Key(FloorGeometry(), TestNavSettings());
    std::filesystem::path file = NavMeshCache(dir.path()).FileFor(key);
    ASSERT_TRUE(NavMeshBuilder::Bake(FloorGeometry(), TestNavSettings(), options));
    // Taken while the file is intact, as the reference for each rewritten file below.
    auto size = std::filesystem::file_size(file);

    // Opening for both reading and writing keeps the bytes that how does not touch. The stream
    // closes on return, so the damage is on disk before the next bake reads it.
    auto damage = [&](auto&& how) {
        std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
        how(f);
    };
    std::vector<std::function<void()>> corruptions = {
        [&] { damage([](std::fstream& f) { f.seekp(100); f.put('\x5a'); }); },            // payload byte
        [&] { std::filesystem::resize_file(file, size / 2); },                            // truncated
        [&] { damage([](std::fstream& f) { f.seekp(0); f.write("JUNK", 4); }); },         // not ours
        [&] { std::ofstream(file, std::ios::binary | std::ios::trunc); },                 // empty
    };
    // Each round starts from an intact file, because the bake in the round before replaced the
    // damaged one.
    for (size_t i = 0; i < corruptions.size(); ++i) {
        corruptions[i]();
        WarningLog warnings;
        NavResult<NavMesh> r = NavMeshBuilder::Bake(FloorGeometry(), TestNavSettings(), options);
        ASSERT_TRUE(r) << i << ": " << r.Error();
        EXPECT_FALSE(r->LoadedFromCache()) << i;
        EXPECT_TRUE(warnings.Mentions("'Warehouse'")) << i;
        EXPECT_EQ(std::filesystem::file_size(file), size) << i; // rewritten whole
        NavResult<NavMesh> again = NavMeshBuilder::Bake(FloorGeometry(), TestNavSettings(), options);
        EXPECT_TRUE(again && again->LoadedFromCache()) << i;
    }
}

TEST(NavMeshBuilder, BakingIsDeterministic) {
    NavMesh a = BakeOrDie(WallGeometry());
    NavMesh b = BakeOrDie(WallGeometry());
    NavDebugDrawList da = NavDebugDraw::Build(a), db = NavDebugDraw::Build(b);
    // Two empty lists would compare equal and prove nothing.
    ASSERT_FALSE(da.triangles.empty());
    EXPECT_EQ(da.triangles, db.triangles);
}
