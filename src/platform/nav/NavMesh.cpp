/*
 * Answers nearest-point and path queries on a Detour mesh, and turns that mesh into bytes and
 * back. MakeNavMesh is where a raw Detour mesh becomes a NavMesh: it takes ownership, sets up the
 * query object and derives the bounds and polygon count. DeserializeNavMesh checks the bytes,
 * rebuilds the Detour mesh tile by tile and ends in MakeNavMesh. Serialize and DeserializeNavMesh
 * must agree on field order and widths, so change them together.
 */
#include "platform/nav/NavMesh.h"

#include <DetourCommon.h>

#include <cfloat>
#include <cstring>

#include "platform/core/Log.h"
#include "platform/nav/NavMeshImpl.h"

namespace kestrel {

namespace {

// Size of Detour's search node pool. A search that runs out of nodes still returns its best route
// so far, which CalculatePath then reports as partial.
constexpr int kQueryNodes = 8192;
// A longer polygon corridor is cut at this length, so its last polygon is not the goal and the
// path counts as partial.
constexpr int kMaxPathPolys = 2048;
constexpr int kMaxCorners = 512;

// The closest point over every polygon in the search box by true straight-line distance. Detour's own
// nearest-polygon search discounts height above a polygon, which is right for placing an agent and
// wrong for "nearest point within a distance".
class NearestPointQuery final : public dtPolyQuery {
public:
    NearestPointQuery(const dtNavMeshQuery& query, const float* center) : query_(query) { dtVcopy(center_, center); }

    // Detour may hand over the polygons of one search in several batches, so the best result so
    // far lives in the fields and carries over between calls.
    void process(const dtMeshTile*, dtPoly**, dtPolyRef* refs, int count) override {
        for (int i = 0; i < count; ++i) {
            float pt[3];
            if (dtStatusFailed(query_.closestPointOnPoly(refs[i], center_, pt, nullptr))) continue;
            float d = dtVdistSqr(center_, pt);
            // Strictly closer wins, so ties keep the first polygon in Detour's stable visiting order.
            if (d < bestSq) {
                bestSq = d;
                best = refs[i];
                dtVcopy(bestPoint, pt);
            }
        }
    }

    float bestSq = FLT_MAX;
    // 0 is Detour's null reference; it stays 0 when no polygon was found.
    dtPolyRef best = 0;
    float bestPoint[3] = {0, 0, 0};

private:
    const dtNavMeshQuery& query_;
    float center_[3];
};

// Copies the value's raw bytes in the machine's own byte order, so T must be trivially copyable
// and callers cast counts to fixed-width integers.
template <class T> void Put(std::vector<uint8_t>& out, const T& v) {
    const auto* p = reinterpret_cast<const uint8_t*>(&v);
    out.insert(out.end(), p, p + sizeof(T));
}

template <class T> bool Get(const std::vector<uint8_t>& in, size_t& at, T& v) {
    // Subtracting instead of adding keeps the check from wrapping. With three bytes left, a
    // four-byte read fails and leaves `at` where it was.
    if (at > in.size() || in.size() - at < sizeof(T)) return false;
    std::memcpy(&v, in.data() + at, sizeof(T));
    at += sizeof(T);
    return true;
}

} // namespace

NavMesh::NavMesh(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
NavMesh::NavMesh(NavMesh&&) noexcept = default;
NavMesh& NavMesh::operator=(NavMesh&&) noexcept = default;
// The destructor and moves are defaulted here rather than in the header because unique_ptr needs
// the complete Impl to destroy it.
NavMesh::~NavMesh() = default;

const std::string& NavMesh::Name() const { return impl_->name; }
const NavBakeSettings& NavMesh::Settings() const { return impl_->settings; }
uint64_t NavMesh::ContentHash() const { return impl_->contentHash; }
bool NavMesh::LoadedFromCache() const { return impl_->fromCache; }
Bounds NavMesh::MeshBounds() const { return impl_->bounds; }
int NavMesh::PolygonCount() const { return impl_->polygonCount; }

int NavMesh::TileCount() const {
    int n = 0;
    // The const reference selects Detour's public getTile overload. getMaxTiles is the slot
    // capacity, and unused slots have no header.
    const dtNavMesh& m = *impl_->mesh;
    for (int i = 0; i < m.getMaxTiles(); ++i) {
        const dtMeshTile* t = m.getTile(i);
        if (t && t->header) ++n;
    }
    return n;
}

// A polygon passes when its flags share at least one bit with `areas`. Area costs stay at Detour's
// default of 1, so routes are ranked by length alone.
dtQueryFilter NavMesh::Impl::Filter(NavAreaMask areas) {
    dtQueryFilter f;
    f.setIncludeFlags(areas);
    f.setExcludeFlags(0);
    return f;
}

// Half-sizes of the box used to snap path ends onto the mesh. A radius of 0.4 gives 0.8 m
// sideways, while 0.2 gives the 0.5 m minimum.
Vec3 NavMesh::Impl::AgentSearchExtents() const {
    float r = std::max(settings.agentRadius * 2.0f, 0.5f);
    return {r, std::max(settings.agentHeight, 1.0f), r};
}

std::optional<NavHit> NavMesh::SamplePosition(const Vec3& point, float maxDistance, NavAreaMask areas) const {
    if (!point.IsFinite()) {
        log::Warning("navigation mesh '{}': SamplePosition ignored a point that is not finite", impl_->name);
        return std::nullopt;
    }
    // Written as a negated comparison so that NaN fails it too; infinity passes and is capped
    // below.
    if (!(maxDistance >= 0.0f)) {
        log::Warning("navigation mesh '{}': SamplePosition ignored a negative or NaN distance ({})", impl_->name,
                     maxDistance);
        return std::nullopt;
    }
    // An unbounded search only needs to reach the far side of the mesh.
    const Bounds& b = impl_->bounds;
    // Distance to the bounds plus their diagonal covers every mesh point. For a flat 10 by 10 m
    // mesh 5 m away this is about 5 + 14.1 + 1 = 20.1 m, which replaces an infinite maxDistance.
    float reach = Vec3::Distance(point, b.ClosestPoint(point)) + b.size().Magnitude() + 1.0f;
    float half = std::min(maxDistance, reach);

    float center[3] = {point.x, point.y, point.z};
    float extents[3] = {half, half, half};
    dtQueryFilter filter = Impl::Filter(areas);
    NearestPointQuery nearest(*impl_->query, center);
    impl_->query->queryPolygons(center, extents, &filter, &nearest);
    if (!nearest.best) return std::nullopt;
    float distance = std::sqrt(nearest.bestSq);
    // The search box reaches beyond the sphere at its corners. With maxDistance 2, a point offset
    // by 1.5 m in both x and z is found in the box but lies 2.12 m away, so it is rejected.
    if (distance > maxDistance) return std::nullopt;

    NavHit hit;
    hit.position = ToVec3(nearest.bestPoint);
    hit.distance = distance;
    unsigned char area = kNavWalkable;
    impl_->mesh->getPolyArea(nearest.best, &area);
    hit.area = area;
    return hit;
}

NavPath NavMesh::CalculatePath(const Vec3& from, const Vec3& to, NavAreaMask areas) const {
    NavPath result;
    if (!from.IsFinite() || !to.IsFinite()) {
        log::Warning("navigation mesh '{}': CalculatePath ignored a point that is not finite", impl_->name);
        return result;
    }
    dtNavMeshQuery& q = *impl_->query;
    dtQueryFilter filter = Impl::Filter(areas);
    Vec3 e = impl_->AgentSearchExtents();
    float ext[3] = {e.x, e.y, e.z};
    float fromPt[3] = {from.x, from.y, from.z}, toPt[3] = {to.x, to.y, to.z};
    float startPt[3], endPt[3];
    dtPolyRef startRef = 0, endRef = 0;
    // Both ends are snapped to the mesh first; a reference left at 0 means no allowed polygon lies
    // within the search box.
    q.findNearestPoly(fromPt, ext, &filter, &startRef, startPt);
    q.findNearestPoly(toPt, ext, &filter, &endRef, endPt);
    if (!startRef || !endRef) return result;

    std::vector<dtPolyRef> polys(kMaxPathPolys);
    int polyCount = 0;
    dtStatus s = q.findPath(startRef, endRef, startPt, endPt, &filter, polys.data(), &polyCount, kMaxPathPolys);
    if (dtStatusFailed(s) || polyCount == 0) return result;
    // When the goal is out of reach, findPath still succeeds and returns the corridor to the
    // polygon it found closest to the goal. Only the last polygon tells the two cases apart.
    bool partial = polys[polyCount - 1] != endRef;
    // Pulls the end point onto the last reached polygon, so the final corner is a place the agent
    // can get to.
    if (partial) q.closestPointOnPoly(polys[polyCount - 1], endPt, endPt, nullptr);

    // Three floats per corner.
    std::vector<float> corners(kMaxCorners * 3);
    int cornerCount = 0;
    s = q.findStraightPath(startPt, endPt, polys.data(), polyCount, corners.data(), nullptr, nullptr, &cornerCount,
                           kMaxCorners);
    if (dtStatusFailed(s) || cornerCount == 0) return result;
    result.status = partial ? NavPathStatus::Partial : NavPathStatus::Complete;
    result.corners.reserve(static_cast<size_t>(cornerCount));
    for (int i = 0; i < cornerCount; ++i) result.corners.push_back(ToVec3(&corners[static_cast<size_t>(i) * 3]));
    return result;
}

// Layout: five floats, two 32-bit integers and the tile count, 32 bytes in all, then a 32-bit size
// and the raw data for each tile. Tiles are gathered first because their count precedes them.
std::vector<uint8_t> NavMesh::Impl::Serialize() const {
    std::vector<uint8_t> out;
    const dtNavMeshParams* p = mesh->getParams();
    for (float f : p->orig) Put(out, f);
    Put(out, p->tileWidth);
    Put(out, p->tileHeight);
    Put(out, static_cast<int32_t>(p->maxTiles));
    Put(out, static_cast<int32_t>(p->maxPolys));
    std::vector<const dtMeshTile*> tiles;
    const dtNavMesh& m = *mesh;
    for (int i = 0; i < m.getMaxTiles(); ++i) {
        const dtMeshTile* t = m.getTile(i);
        if (t && t->header && t->dataSize > 0) tiles.push_back(t);
    }
    Put(out, static_cast<uint32_t>(tiles.size()));
    for (const dtMeshTile* t : tiles) {
        Put(out, static_cast<uint32_t>(t->dataSize));
        out.insert(out.end(), t->data, t->data + t->dataSize);
    }
    return out;
}

NavResult<NavMesh> MakeNavMesh(dtNavMesh* rawMesh, std::string name, const NavBakeSettings& settings,
                               uint64_t contentHash, bool fromCache) {
    auto impl = std::make_unique<NavMesh::Impl>();
    // Owned from here on, so the failure return below also releases the mesh.
    impl->mesh.reset(rawMesh);
    impl->name = std::move(name);
    impl->settings = settings;
    impl->contentHash = contentHash;
    impl->fromCache = fromCache;
    impl->query.reset(dtAllocNavMeshQuery());
    if (!impl->query || dtStatusFailed(impl->query->init(impl->mesh.get(), kQueryNodes)))
        return NavResult<NavMesh>::Failure(fmt::format("navigation mesh '{}': query set-up failed", impl->name));

    // The first vertex seeds both corners. Starting from the origin instead would stretch a mesh
    // spanning x 10 to 14 into one spanning 0 to 14.
    bool any = false;
    Vec3 lo, hi;
    const dtNavMesh& m = *impl->mesh;
    for (int i = 0; i < m.getMaxTiles(); ++i) {
        const dtMeshTile* t = m.getTile(i);
        if (!t || !t->header) continue;
        // Detour stores off-mesh links as polygons with their own vertices, so links count here
        // and their end points widen the bounds.
        impl->polygonCount += t->header->polyCount;
        // Tile headers bound the whole tile square; the mesh's own extent comes from its vertices.
        for (int v = 0; v < t->header->vertCount; ++v) {
            Vec3 p = ToVec3(&t->verts[v * 3]);
            lo = any ? Vec3::Min(lo, p) : p;
            hi = any ? Vec3::Max(hi, p) : p;
            any = true;
        }
    }
    impl->bounds = Bounds((lo + hi) * 0.5f, hi - lo);
    return NavMesh(std::move(impl));
}

NavResult<NavMesh> DeserializeNavMesh(const std::vector<uint8_t>& bytes, std::string name,
                                      const NavBakeSettings& settings, uint64_t contentHash) {
    // Reads `name` by reference, so the name may be moved away only once no failure can follow.
    auto fail = [&](const char* why) {
        return NavResult<NavMesh>::Failure(fmt::format("navigation mesh '{}': cached data {}", name, why));
    };
    size_t at = 0;
    dtNavMeshParams params{};
    int32_t maxTiles = 0, maxPolys = 0;
    bool ok = Get(bytes, at, params.orig[0]) && Get(bytes, at, params.orig[1]) && Get(bytes, at, params.orig[2]) &&
              Get(bytes, at, params.tileWidth) && Get(bytes, at, params.tileHeight) && Get(bytes, at, maxTiles) &&
              Get(bytes, at, maxPolys);
    uint32_t tileCount = 0;
    if (!ok || !Get(bytes, at, tileCount)) return fail("is truncated");
    // The sign checks come first, since a negative maxTiles would turn into a huge value in the
    // cast and let any tile count through.
    if (maxTiles <= 0 || maxPolys <= 0 || tileCount == 0 || tileCount > static_cast<uint32_t>(maxTiles))
        return fail("has impossible parameters");
    params.maxTiles = maxTiles;
    params.maxPolys = maxPolys;

    // The deleter frees the half-built mesh and the tiles already added on every early return.
    std::unique_ptr<dtNavMesh, NavDetourMeshDeleter> mesh(dtAllocNavMesh());
    if (!mesh || dtStatusFailed(mesh->init(&params))) return fail("has parameters Detour rejects");
    for (uint32_t i = 0; i < tileCount; ++i) {
        uint32_t size = 0;
        if (!Get(bytes, at, size) || size == 0 || bytes.size() - at < size) return fail("is truncated");
        // Must come from dtAlloc: with DT_TILE_FREE_DATA the mesh takes over the buffer and later
        // releases it with dtFree.
        auto* data = static_cast<unsigned char*>(dtAlloc(size, DT_ALLOC_PERM));
        if (!data) return fail("does not fit in memory");
        std::memcpy(data, bytes.data() + at, size);
        at += size;
        if (dtStatusFailed(mesh->addTile(data, static_cast<int>(size), DT_TILE_FREE_DATA, 0, nullptr))) {
            // A rejected tile is not taken over by the mesh, so the buffer is still ours to free.
            dtFree(data);
            return fail("holds a tile Detour rejects");
        }
    }
    // Leftover bytes mean the data does not match the layout that was read.
    if (at != bytes.size()) return fail("has trailing bytes");
    return MakeNavMesh(mesh.release(), std::move(name), settings, contentHash, true);
}

} // namespace kestrel
