/*
 * Turns static triangles into a tiled Detour mesh, or returns one read back from the disk cache.
 * Bake checks the input, derives the cache key, tries the cache, and on a miss runs BakeFresh and
 * stores the result. BakeFresh classifies the triangles once, bakes the tiles one by one, and
 * creates the dtNavMesh after the last of them, because its id layout depends on the largest tile.
 * Errors travel up as strings, with an empty string meaning success. Tile buffers belong to a
 * TileList until the mesh accepts them, so an early return in the tile loops frees what was
 * already baked.
 */
#include "platform/nav/NavMeshBuilder.h"

#include <DetourNavMeshBuilder.h>
#include <Recast.h>

#include <cmath>
#include <memory>
#include <vector>

#include "platform/core/Log.h"
#include "platform/nav/NavMeshCache.h"
#include "platform/nav/NavMeshImpl.h"

namespace kestrel {

namespace {

// rcCalcBounds and rcRasterizeTriangle get the address of a vertex's x and read y and z from the
// floats behind it, so padding or an extra member in Vec3 would feed them wrong coordinates.
static_assert(sizeof(Vec3) == 3 * sizeof(float), "vertices are handed to Recast as a float array");

// dtCreateNavMeshData refuses polygons with more than DT_VERTS_PER_POLYGON vertices, which is 6,
// so raising this makes tile creation fail.
constexpr int kVertsPerPoly = 6;
// Regions under 400 cells are merged into a neighbour where possible. This constant is not part of
// the cache key, so changing it needs a bump of kFormatVersion, or meshes baked with the old value
// keep loading.
constexpr int kMergeRegionCells = 20 * 20;

// Keeps Recast's last error so a failed step can say what went wrong.
class BakeContext final : public rcContext {
public:
    BakeContext() : rcContext(true) {}
    std::string lastError;

protected:
    // The text is copied by length because msg is valid just for the duration of the call. A later
    // error overwrites an earlier one.
    void doLog(const rcLogCategory category, const char* msg, const int len) override {
        if (category == RC_LOG_ERROR) lastError.assign(msg, static_cast<size_t>(len));
    }
};

// The free function is a template argument, so the deleter holds no state, and each early return
// in BakeTile releases the Recast objects built so far.
template <class T, void (*Free)(T*)> struct RcDeleter {
    void operator()(T* p) const { Free(p); }
};
using Heightfield = std::unique_ptr<rcHeightfield, RcDeleter<rcHeightfield, rcFreeHeightField>>;
using CompactHeightfield =
    std::unique_ptr<rcCompactHeightfield, RcDeleter<rcCompactHeightfield, rcFreeCompactHeightfield>>;
using ContourSet = std::unique_ptr<rcContourSet, RcDeleter<rcContourSet, rcFreeContourSet>>;
using PolyMesh = std::unique_ptr<rcPolyMesh, RcDeleter<rcPolyMesh, rcFreePolyMesh>>;
using PolyMeshDetail = std::unique_ptr<rcPolyMeshDetail, RcDeleter<rcPolyMeshDetail, rcFreePolyMeshDetail>>;

// Copying this copies the raw pointer, and there is no destructor: one holder at a time may free
// data. Null data marks a tile with nothing walkable.
struct TileData {
    int x = 0, y = 0;
    unsigned char* data = nullptr;
    int size = 0;
    int polyCount = 0;
};

// Frees tile data that never made it into a dtNavMesh (a bake that fails half-way).
struct TileList {
    std::vector<TileData> tiles;
    ~TileList() {
        for (TileData& t : tiles)
            if (t.data) dtFree(t.data);
    }
};

// Holds references to Bake's arguments, so it must not outlive that call. The areas and the four
// min/max arrays run parallel, indexed by triangle number, and stay empty until PrepareTriangles
// fills them.
struct BakeInput {
    const NavGeometry& geometry;
    const NavBakeSettings& settings;
    const std::string& scene;
    std::vector<unsigned char> areas; // per triangle, after the slope test
    std::vector<float> triMinX, triMaxX, triMinZ, triMaxZ;
    float bmin[3], bmax[3];
};

// Returns an empty string for usable input. The steps after it index vertices, divide by cell
// sizes and shift by area numbers without checking again, so a new field that they rely on needs
// its test here.
std::string CheckInput(const NavGeometry& g, const NavBakeSettings& s, const std::string& scene) {
    auto bad = [&](const std::string& why) { return fmt::format("navigation bake for scene '{}': {}", scene, why); };
    auto positive = [](float v) { return std::isfinite(v) && v > 0.0f; };
    if (!positive(s.agentRadius) || !positive(s.agentHeight) || !positive(s.cellSize) || !positive(s.cellHeight))
        return bad("agent radius, agent height, cell size and cell height must be positive");
    if (!std::isfinite(s.maxClimb) || s.maxClimb < 0.0f) return bad("max climb must be zero or more");
    // Written as a negated range so that NaN, which fails both comparisons, is rejected too.
    if (!(s.maxSlope > 0.0f && s.maxSlope < 90.0f)) return bad("max slope must be between 0 and 90 degrees");
    if (s.tileSize < 16 || s.tileSize > 1024) return bad("tile size must be 16 to 1024 cells");
    if (!std::isfinite(s.minRegionArea) || s.minRegionArea < 0.0f || !std::isfinite(s.maxEdgeLength) ||
        s.maxEdgeLength < 0.0f || !positive(s.maxEdgeError))
        return bad("region area, edge length and edge error must be finite and not negative");
    // Uses the same rounding as BakeTile: height 1.0 with cell height 0.5 gives 2 cells and is
    // refused, while height 1.1 gives 2.2, rounded up to 3, and passes.
    if (std::ceil(s.agentHeight / s.cellHeight) < 3.0f) return bad("agent height must span at least 3 cells");
    if (g.indices.size() % 3 != 0) return bad("index count is not a multiple of 3");
    if (g.Empty()) return bad("no walkable geometry (the scene has no static colliders on the navigation layers)");
    for (uint32_t i : g.indices)
        if (i >= g.vertices.size()) return bad(fmt::format("triangle index {} is out of range", i));
    for (const Vec3& v : g.vertices)
        if (!v.IsFinite()) return bad("a vertex is not a finite point");
    for (NavArea a : g.areas)
        if (a > kNavMaxArea) return bad(fmt::format("area {} is above the highest area {}", a, kNavMaxArea));
    for (const NavOffMeshLink& l : g.links)
        if (!l.start.IsFinite() || !l.end.IsFinite() || !positive(l.radius) || l.area > kNavMaxArea)
            return bad("an off-mesh link has a bad point, radius or area");
    return {};
}

// Must run before the first BakeTile, which reads the areas, the extents and the bounds computed
// here.
void PrepareTriangles(BakeInput& in) {
    const NavGeometry& g = in.geometry;
    // A unit normal's y is the cosine of its tilt from straight up, so one cosine serves all
    // triangles. With maxSlope 45 the limit is about 0.707: flat ground (1.0) passes, a 60 degree
    // ramp (0.5) and a ceiling (-1.0) do not. The normal's sign follows the winding, so a floor
    // wound the other way counts as a ceiling.
    const float walkableCos = std::cos(in.settings.maxSlope * kDeg2Rad);
    size_t n = g.TriangleCount();
    in.areas.resize(n);
    in.triMinX.resize(n);
    in.triMaxX.resize(n);
    in.triMinZ.resize(n);
    in.triMaxZ.resize(n);
    for (size_t t = 0; t < n; ++t) {
        const Vec3& a = g.vertices[g.indices[t * 3]];
        const Vec3& b = g.vertices[g.indices[t * 3 + 1]];
        const Vec3& c = g.vertices[g.indices[t * 3 + 2]];
        Vec3 normal = Vec3::Cross(b - a, c - a).Normalized();
        NavArea area = t < g.areas.size() ? g.areas[t] : kNavWalkable;
        // Steep or downward-facing surfaces still block; they just cannot be stood on.
        in.areas[t] = (area != kNavNotWalkable && normal.y > walkableCos) ? area : RC_NULL_AREA;
        // The x and z extents let BakeTile skip triangles outside a tile without touching their
        // vertices again.
        in.triMinX[t] = std::min({a.x, b.x, c.x});
        in.triMaxX[t] = std::max({a.x, b.x, c.x});
        in.triMinZ[t] = std::min({a.z, b.z, c.z});
        in.triMaxZ[t] = std::max({a.z, b.z, c.z});
    }
    // The bounds cover the whole vertex list, including vertices that no triangle uses. Their
    // minimum corner becomes the origin of the tile grid.
    rcCalcBounds(&g.vertices[0].x, static_cast<int>(g.vertices.size()), in.bmin, in.bmax);
}

// Voxelises one tile and turns it into Detour tile data. An empty tile (nothing walkable) succeeds
// with no data.
std::string BakeTile(const BakeInput& in, int tx, int ty, BakeContext& ctx, TileData& out) {
    // Recast works in whole cells. Height and radius round up so the agent is never treated as
    // smaller than it is, and climb rounds down so it is never credited with a higher step. With
    // cells of 0.25, a radius of 0.4 is 1.6 cells and becomes 2; with cell height 0.2, a climb of
    // 0.5 is 2.5 and becomes 2.
    const NavBakeSettings& s = in.settings;
    rcConfig cfg{};
    cfg.cs = s.cellSize;
    cfg.ch = s.cellHeight;
    cfg.walkableSlopeAngle = s.maxSlope;
    cfg.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / s.cellHeight));
    cfg.walkableClimb = static_cast<int>(std::floor(s.maxClimb / s.cellHeight));
    cfg.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / s.cellSize));
    cfg.maxEdgeLen = static_cast<int>(s.maxEdgeLength / s.cellSize);
    cfg.maxSimplificationError = s.maxEdgeError / s.cellSize;
    // Converts square metres to a cell count: 2 square metres at cell size 0.25 is 2 / 0.0625 = 32
    // cells.
    cfg.minRegionArea = static_cast<int>(s.minRegionArea / (s.cellSize * s.cellSize));
    cfg.mergeRegionArea = kMergeRegionCells;
    cfg.maxVertsPerPoly = kVertsPerPoly;
    cfg.tileSize = s.tileSize;
    // Tiles overlap by the agent radius plus a margin so walls near a tile edge erode the same on both sides.
    cfg.borderSize = cfg.walkableRadius + 3;
    cfg.width = cfg.tileSize + cfg.borderSize * 2;
    cfg.height = cfg.tileSize + cfg.borderSize * 2;
    cfg.detailSampleDist = s.cellSize * 6.0f;
    cfg.detailSampleMaxError = s.cellHeight;

    // For 64 cells of 0.25 and a walkable radius of 2 cells, a tile is 16 m wide, the border is 5
    // cells and the pad 1.25 m. With the grid origin at x = 0, tile 1 owns 16 to 32 but voxelises
    // 14.75 to 33.25, which is 74 cells. The y range is the whole scene's, since tiles split x and
    // z alone.
    const float tileWorld = static_cast<float>(cfg.tileSize) * cfg.cs;
    const float pad = static_cast<float>(cfg.borderSize) * cfg.cs;
    float tileMinX = in.bmin[0] + static_cast<float>(tx) * tileWorld;
    float tileMinZ = in.bmin[2] + static_cast<float>(ty) * tileWorld;
    cfg.bmin[0] = tileMinX - pad;
    cfg.bmin[1] = in.bmin[1];
    cfg.bmin[2] = tileMinZ - pad;
    cfg.bmax[0] = tileMinX + tileWorld + pad;
    cfg.bmax[1] = in.bmax[1];
    cfg.bmax[2] = tileMinZ + tileWorld + pad;

    auto fail = [&](const char* step) {
        return fmt::format("navigation bake for scene '{}': {} failed in tile ({}, {}){}{}", in.scene, step, tx, ty,
                           ctx.lastError.empty() ? "" : ": ", ctx.lastError);
    };

    Heightfield solid(rcAllocHeightfield());
    if (!solid || !rcCreateHeightfield(&ctx, *solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch))
        return fail("heightfield allocation");
    const NavGeometry& g = in.geometry;
    bool anyWalkable = false;
    // Unwalkable triangles are rasterised as well, because they still block headroom and movement.
    // The skip test uses the padded bounds, so geometry just outside the tile takes part in the
    // erosion near its edge.
    for (size_t t = 0; t < g.TriangleCount(); ++t) {
        if (in.triMaxX[t] < cfg.bmin[0] || in.triMinX[t] > cfg.bmax[0] || in.triMaxZ[t] < cfg.bmin[2] ||
            in.triMinZ[t] > cfg.bmax[2])
            continue;
        anyWalkable = anyWalkable || in.areas[t] != RC_NULL_AREA;
        if (!rcRasterizeTriangle(&ctx, &g.vertices[g.indices[t * 3]].x, &g.vertices[g.indices[t * 3 + 1]].x,
                                 &g.vertices[g.indices[t * 3 + 2]].x, in.areas[t], *solid, cfg.walkableClimb))
            return fail("rasterisation");
    }
    // Without a walkable triangle nearby no polygon can come out, so the remaining steps are
    // skipped.
    if (!anyWalkable) return {};

    // The order matters. The first filter makes low obstacles within climbing height walkable,
    // such as kerbs, and would undo part of the ledge filter's work if it ran second. The ledge
    // filter then drops spans beside a fall greater than the climb, and the last one drops spans
    // with too little headroom.
    rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *solid);
    rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid);
    rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *solid);

    CompactHeightfield chf(rcAllocCompactHeightfield());
    if (!chf || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid, *chf))
        return fail("compaction");
    // The compact field holds its own copy of what is needed, so the larger voxel field is freed
    // before the next allocations.
    solid.reset();
    // Erosion pulls the walkable area back from walls by the agent radius, so the agent's centre
    // can follow the mesh edge. It has to precede the distance field, which is measured on the
    // eroded area and which region building needs.
    if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf)) return fail("erosion");
    if (!rcBuildDistanceField(&ctx, *chf)) return fail("distance field");
    // Passing the border size keeps the padding out of the regions, so the finished polygons end
    // at the tile's own edge.
    if (!rcBuildRegions(&ctx, *chf, cfg.borderSize, cfg.minRegionArea, cfg.mergeRegionArea))
        return fail("region building");

    ContourSet cset(rcAllocContourSet());
    if (!cset || !rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *cset))
        return fail("contour tracing");
    // Erosion or the minimum region size can remove all that was walkable. That is an empty tile,
    // not an error.
    if (cset->nconts == 0) return {};
    PolyMesh pmesh(rcAllocPolyMesh());
    if (!pmesh || !rcBuildPolyMesh(&ctx, *cset, cfg.maxVertsPerPoly, *pmesh)) return fail("polygon building");
    PolyMeshDetail dmesh(rcAllocPolyMeshDetail());
    if (!dmesh ||
        !rcBuildPolyMeshDetail(&ctx, *pmesh, *chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *dmesh))
        return fail("detail mesh building");
    // dtCreateNavMeshData returns false for zero polygons, so without this test an empty tile
    // would be reported as too dense.
    if (pmesh->npolys == 0) return {};

    // Detour filters by flags, so each polygon's flags carry one bit for its area.
    for (int i = 0; i < pmesh->npolys; ++i) pmesh->flags[i] = static_cast<unsigned short>(1u << pmesh->areas[i]);

    // A link belongs to the tile its start lies in.
    std::vector<float> linkVerts, linkRadii;
    std::vector<unsigned short> linkFlags;
    std::vector<unsigned char> linkAreas, linkDirs;
    std::vector<unsigned int> linkIds;
    for (size_t i = 0; i < g.links.size(); ++i) {
        const NavOffMeshLink& l = g.links[i];
        // The range is half-open, so a start on a shared edge goes to one tile: with 16 m tiles
        // from 0, x = 16 belongs to tile 1. The end point may lie in another tile.
        if (l.start.x < tileMinX || l.start.x >= tileMinX + tileWorld || l.start.z < tileMinZ ||
            l.start.z >= tileMinZ + tileWorld)
            continue;
        linkVerts.insert(linkVerts.end(), {l.start.x, l.start.y, l.start.z, l.end.x, l.end.y, l.end.z});
        linkRadii.push_back(l.radius);
        // Same scheme as the polygon flags: area 3 gets flag 8, so one filter mask covers ground
        // and links.
        linkFlags.push_back(static_cast<unsigned short>(1u << l.area));
        linkAreas.push_back(l.area);
        linkDirs.push_back(l.bidirectional ? DT_OFFMESH_CON_BIDIR : 0);
        // The id is the link's index in the input geometry, not its position within this tile.
        linkIds.push_back(static_cast<unsigned int>(i));
    }

    dtNavMeshCreateParams params{};
    params.verts = pmesh->verts;
    params.vertCount = pmesh->nverts;
    params.polys = pmesh->polys;
    params.polyAreas = pmesh->areas;
    params.polyFlags = pmesh->flags;
    params.polyCount = pmesh->npolys;
    params.nvp = pmesh->nvp;
    params.detailMeshes = dmesh->meshes;
    params.detailVerts = dmesh->verts;
    params.detailVertsCount = dmesh->nverts;
    params.detailTris = dmesh->tris;
    params.detailTriCount = dmesh->ntris;
    // These pointers borrow the local vectors, which must stay alive and unchanged until
    // dtCreateNavMeshData returns. Without links the count is 0 and Detour does not read them.
    params.offMeshConVerts = linkVerts.data();
    params.offMeshConRad = linkRadii.data();
    params.offMeshConFlags = linkFlags.data();
    params.offMeshConAreas = linkAreas.data();
    params.offMeshConDir = linkDirs.data();
    params.offMeshConUserID = linkIds.data();
    params.offMeshConCount = static_cast<int>(linkRadii.size());
    params.walkableHeight = s.agentHeight;
    params.walkableRadius = s.agentRadius;
    params.walkableClimb = s.maxClimb;
    params.tileX = tx;
    params.tileY = ty;
    // The polygon mesh's bounds exclude the padding, and its vertices are stored as cell offsets
    // from that minimum corner. Using cfg.bmin here would shift the tile by the pad.
    rcVcopy(params.bmin, pmesh->bmin);
    rcVcopy(params.bmax, pmesh->bmax);
    params.cs = cfg.cs;
    params.ch = cfg.ch;
    params.buildBvTree = true;
    if (!dtCreateNavMeshData(&params, &out.data, &out.size))
        return fmt::format("navigation bake for scene '{}': tile ({}, {}) is too dense for Detour ({} vertices); "
                           "use a larger cell size or smaller tiles",
                           in.scene, tx, ty, pmesh->nverts);
    out.x = tx;
    out.y = ty;
    // Detour stores each off-mesh link as an extra polygon, so links count towards the per-tile
    // maximum.
    out.polyCount = pmesh->npolys + params.offMeshConCount;
    return {};
}

NavResult<NavMesh> BakeFresh(BakeInput& in, uint64_t key) {
    PrepareTriangles(in);
    const NavBakeSettings& s = in.settings;
    size_t walkable = 0;
    for (unsigned char a : in.areas) walkable += a != RC_NULL_AREA;
    auto noWalkable = [&](const char* why) {
        return NavResult<NavMesh>::Failure(fmt::format(
            "navigation bake for scene '{}': no walkable geometry ({} triangles, {} {})", in.scene,
            in.geometry.TriangleCount(), walkable, why));
    };
    // The temporary string behind c_str() lives until the end of this statement, by which time the
    // message has been built from it.
    if (walkable == 0) return noWalkable(fmt::format("walkable and facing up within {} degrees", s.maxSlope).c_str());

    int gridW = 0, gridH = 0;
    rcCalcGridSize(in.bmin, in.bmax, s.cellSize, &gridW, &gridH);
    // Rounds up so a partial tile at the far side is still baked: 100 cells in tiles of 64 give
    // (100 + 63) / 64 = 2.
    const int tilesX = (gridW + s.tileSize - 1) / s.tileSize;
    const int tilesY = (gridH + s.tileSize - 1) / s.tileSize;

    BakeContext ctx;
    TileList list;
    int maxPolys = 1;
    for (int ty = 0; ty < tilesY; ++ty) {
        for (int tx = 0; tx < tilesX; ++tx) {
            TileData tile;
            std::string error = BakeTile(in, tx, ty, ctx, tile);
            if (!error.empty()) return NavResult<NavMesh>::Failure(error);
            if (!tile.data) continue;
            maxPolys = std::max(maxPolys, tile.polyCount);
            // From here the list owns the buffer. The local copy goes out of scope without freeing
            // it.
            list.tiles.push_back(tile);
        }
    }
    if (list.tiles.empty()) return noWalkable("walkable, but none leaves room for the agent's radius and height");

    dtNavMeshParams params{};
    rcVcopy(params.orig, in.bmin);
    params.tileWidth = static_cast<float>(s.tileSize) * s.cellSize;
    params.tileHeight = params.tileWidth;
    // Counts all grid positions, including those that turned out empty.
    params.maxTiles = tilesX * tilesY;
    params.maxPolys = maxPolys;
    std::unique_ptr<dtNavMesh, NavDetourMeshDeleter> mesh(dtAllocNavMesh());
    // Detour packs tile index, polygon index and a salt of at least 10 bits into one id. With
    // 32-bit ids, 1000 tiles (10 bits) of up to 5000 polygons (13 bits) leave 9 for the salt, so
    // init fails.
    if (!mesh || dtStatusFailed(mesh->init(&params)))
        return NavResult<NavMesh>::Failure(fmt::format(
            "navigation bake for scene '{}': {} tiles of up to {} polygons do not fit Detour's polygon ids; "
            "use larger tiles or a larger cell size",
            in.scene, params.maxTiles, maxPolys));
    for (TileData& t : list.tiles) {
        // DT_TILE_FREE_DATA makes the mesh free the buffer, but just when the tile was accepted.
        // On failure the pointer stays in the list, which frees it, and clearing it after success
        // prevents a double free.
        if (dtStatusFailed(mesh->addTile(t.data, t.size, DT_TILE_FREE_DATA, 0, nullptr)))
            return NavResult<NavMesh>::Failure(
                fmt::format("navigation bake for scene '{}': Detour rejected tile ({}, {})", in.scene, t.x, t.y));
        t.data = nullptr; // owned by the mesh now
    }
    return MakeNavMesh(mesh.release(), in.scene, s, key, false);
}

} // namespace

NavResult<NavMesh> NavMeshBuilder::Bake(const NavGeometry& geometry, const NavBakeSettings& settings,
                                        const NavBakeOptions& options) {
    const std::string& scene = options.sceneName;
    if (std::string error = CheckInput(geometry, settings, scene); !error.empty())
        return NavResult<NavMesh>::Failure(error);

    const uint64_t key = NavMeshCache::Key(geometry, settings);
    const bool cached = !options.cacheDirectory.empty();
    NavMeshCache cache(options.cacheDirectory);
    if (cached) {
        std::string whyNot;
        // An empty whyNot after this block means a plain miss and stays silent. A file that passes
        // the cache's own checks but does not deserialize is handled like a damaged one: warn,
        // then bake again.
        if (auto bytes = cache.Load(key, &whyNot)) {
            NavResult<NavMesh> loaded = DeserializeNavMesh(*bytes, scene, settings, key);
            if (loaded) return loaded;
            whyNot = loaded.Error();
        }
        if (!whyNot.empty())
            log::Warning("navigation bake for scene '{}': ignoring the cached mesh ({}); baking again", scene, whyNot);
    }

    BakeInput input{geometry, settings, scene, {}, {}, {}, {}, {}, {}, {}};
    NavResult<NavMesh> baked = BakeFresh(input, key);
    // A failed store costs a warning and a new bake next time. The caller still gets the mesh.
    if (baked && cached) {
        std::string whyNot;
        if (!cache.Store(key, baked->Internal().Serialize(), &whyNot))
            log::Warning("navigation bake for scene '{}': could not cache the mesh ({})", scene, whyNot);
    }
    return baked;
}

} // namespace kestrel
