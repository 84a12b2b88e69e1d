/*
 * Flattens the tiles of a Detour mesh into plain triangle and line lists for drawing. Each used
 * tile is walked polygon by polygon: off-mesh connections become a single line, while ground
 * polygons give their height-detail triangles first and then their outline. The lists are built
 * from scratch on each call and hold copies, so they do not follow later changes to the mesh.
 */
#include "platform/nav/NavDebugDraw.h"

#include "platform/nav/NavMeshImpl.h"

namespace kestrel {

NavDebugDrawList NavDebugDraw::Build(const NavMesh& navMesh, float lift) {
    NavDebugDrawList out;
    const dtNavMesh& mesh = *navMesh.Internal().mesh;
    const Vec3 up{0, lift, 0};
    for (int ti = 0; ti < mesh.getMaxTiles(); ++ti) {
        const dtMeshTile* tile = mesh.getTile(ti);
        // The tile array has fixed slots; an unused one has no header and no data to read.
        if (!tile || !tile->header) continue;
        for (int pi = 0; pi < tile->header->polyCount; ++pi) {
            const dtPoly& poly = tile->polys[pi];
            auto vertex = [&](int i) { return ToVec3(&tile->verts[poly.verts[i] * 3]) + up; };
            if (poly.getType() == DT_POLYTYPE_OFFMESH_CONNECTION) {
                out.lines.push_back({vertex(0), vertex(1), NavDebugLineKind::Link});
                // Off-mesh connections have no entry in `detailMeshes`, so they must be skipped
                // before it is indexed.
                continue;
            }
            const dtPolyDetail& detail = tile->detailMeshes[pi];
            for (int t = 0; t < detail.triCount; ++t) {
                const unsigned char* tri = &tile->detailTris[(detail.triBase + static_cast<unsigned>(t)) * 4];
                for (int k = 0; k < 3; ++k) {
                    // Detail indices count the polygon's own corners first, then its extra height
                    // vertices. With 5 corners, index 3 is corner 3 and index 6 is
                    // `detailVerts[vertBase + 1]`.
                    if (tri[k] < poly.vertCount)
                        out.triangles.push_back(vertex(tri[k]));
                    else
                        out.triangles.push_back(
                            ToVec3(&tile->detailVerts[(detail.vertBase + tri[k] - poly.vertCount) * 3]) + up);
                }
                out.triangleAreas.push_back(poly.getArea());
            }
            for (int e = 0; e < poly.vertCount; ++e) {
                // neis: 0 means no neighbour; an external link (another tile) has the flag bit set, and
                // only counts as a boundary when that tile has no polygon across it.
                unsigned short nei = poly.neis[e];
                // Inner neighbours are stored as index plus one: in polygon 5 a value of 4 means
                // polygon 3, which has already drawn the edge.
                bool boundary = nei == 0;
                if (nei & DT_EXT_LINK) {
                    boundary = true;
                    for (unsigned int l = poly.firstLink; l != DT_NULL_LINK; l = tile->links[l].next)
                        if (tile->links[l].edge == e) boundary = false;
                }
                // Each inner edge is shared by two polygons; draw it from one side only.
                if (!boundary && !(nei & DT_EXT_LINK) && nei - 1 < pi) continue;
                out.lines.push_back({vertex(e), vertex((e + 1) % poly.vertCount),
                                     boundary ? NavDebugLineKind::Boundary : NavDebugLineKind::Inner});
            }
        }
    }
    return out;
}

} // namespace kestrel
