/*
 * Builds the greybox primitives from three helpers: flat quads, parametric grids and discs. Each
 * helper appends to the mesh and offsets its indices by the vertex count it found, so shapes can
 * be assembled piece by piece. Grids, discs and extrusions emit triangles in whichever order is
 * convenient and then turn them to match their vertex normals, so the normals must be right first.
 * Extrusion also relies on the ear-clipping triangulator for its caps.
 */
#include "platform/render/MeshGen.h"

#include <algorithm>
#include <cmath>

namespace kestrel::meshgen {
namespace {

// A quad given by centre, half-extent along its right and up and its normal, wound clockwise from the
// front: bottom-left, top-left, top-right, bottom-right.
void AddQuad(MeshData& m, const Vec3& c, const Vec3& right, const Vec3& up, const Vec3& normal) {
    // The winding comes from `right` and `up` alone and isn't checked against `normal`, so callers
    // must pass a normal along up x right.
    const uint32_t b = uint32_t(m.positions.size());
    const Vec3 corners[4] = {c - right - up, c - right + up, c + right + up, c + right - up};
    const Vec2 uv[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    for (int i = 0; i < 4; ++i) {
        m.positions.push_back(corners[i]);
        m.normals.push_back(normal);
        m.uvs.push_back(uv[i]);
    }
    m.indices.insert(m.indices.end(), {b, b + 1, b + 2, b, b + 2, b + 3});
}

// Makes every triangle of [firstIndex, end) face the way its vertex normals point. Parametric surfaces
// are easier to write without tracking which way each strip happens to run.
void OrientByNormals(MeshData& m, size_t firstIndex) {
    // Only triangles from firstIndex on are touched, which leaves earlier pieces of the mesh
    // alone.
    for (size_t i = firstIndex; i + 2 < m.indices.size(); i += 3) {
        uint32_t& a = m.indices[i];
        uint32_t& b = m.indices[i + 1];
        uint32_t& c = m.indices[i + 2];
        Vec3 geo = Vec3::Cross(m.positions[b] - m.positions[a], m.positions[c] - m.positions[a]);
        // The sum isn't divided or normalised because only the sign of the dot product matters.
        Vec3 avg = m.normals[a] + m.normals[b] + m.normals[c];
        if (Vec3::Dot(geo, avg) < 0.0f) std::swap(b, c);
    }
}

// A grid of (columns + 1) x (rows + 1) vertices from a parametric function returning position and
// normal; u wraps around, v runs from bottom to top.
template <class F> void AddGrid(MeshData& m, int columns, int rows, F&& at) {
    // The first and last columns share positions but not uvs, so a texture can wrap without a
    // smeared seam. A grid of 24 x 12 cells has 25 x 13 = 325 vertices.
    const uint32_t base = uint32_t(m.positions.size());
    const size_t firstIndex = m.indices.size();
    for (int r = 0; r <= rows; ++r)
        for (int c = 0; c <= columns; ++c) {
            float u = float(c) / float(columns), v = float(r) / float(rows);
            Vec3 p, n;
            at(u, v, p, n);
            m.positions.push_back(p);
            m.normals.push_back(n);
            m.uvs.push_back({u, v});
        }
    const uint32_t stride = uint32_t(columns + 1);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            // With 24 columns the stride is 25, so the cell at row 1, column 2 has i0 = base + 27
            // and i2 = base + 52, directly above it.
            uint32_t i0 = base + uint32_t(r) * stride + uint32_t(c), i1 = i0 + 1, i2 = i0 + stride, i3 = i2 + 1;
            // Skip the slivers that collapse at a pole.
            if ((m.positions[i0] - m.positions[i1]).SqrMagnitude() > 1e-12f)
                m.indices.insert(m.indices.end(), {i0, i1, i3});
            // At a pole one horizontal edge of the cell shrinks to a point, so only the triangle
            // on the other edge is kept. The tolerance is needed because the cosine there may not
            // round to exactly zero.
            if ((m.positions[i2] - m.positions[i3]).SqrMagnitude() > 1e-12f)
                m.indices.insert(m.indices.end(), {i0, i3, i2});
        }
    OrientByNormals(m, firstIndex);
}

// The disc has its own rim vertices even where it meets a cylinder's side, so the edge stays hard.
// The rim's first point is repeated at the end: 24 segments give 26 vertices with the centre.
void AddDisc(MeshData& m, float radius, float y, int segments, bool up) {
    const uint32_t centre = uint32_t(m.positions.size());
    const size_t firstIndex = m.indices.size();
    const Vec3 n = up ? Vec3::Up() : Vec3::Down();
    m.positions.push_back({0, y, 0});
    m.normals.push_back(n);
    m.uvs.push_back({0.5f, 0.5f});
    for (int i = 0; i <= segments; ++i) {
        float a = 2.0f * kPi * float(i) / float(segments);
        m.positions.push_back({std::sin(a) * radius, y, std::cos(a) * radius});
        m.normals.push_back(n);
        m.uvs.push_back({0.5f + 0.5f * std::sin(a), 0.5f + 0.5f * std::cos(a)});
    }
    for (int i = 0; i < segments; ++i)
        m.indices.insert(m.indices.end(), {centre, centre + 1 + uint32_t(i), centre + 2 + uint32_t(i)});
    // The fan above is the same for both directions; this flips it for the one that needs it.
    OrientByNormals(m, firstIndex);
}

// Shoelace sum, positive for counter-clockwise corners: (0,0), (1,0), (1,1), (0,1) gives 1, and
// the reverse order gives -1.
float SignedArea(std::span<const Vec2> p) {
    float a = 0.0f;
    for (size_t i = 0, j = p.size() - 1; i < p.size(); j = i++) a += p[j].x * p[i].y - p[i].x * p[j].y;
    return a * 0.5f;
}

// Twice the signed area of the triangle o, a, b; positive when the path turns left at a.
float Cross2(Vec2 o, Vec2 a, Vec2 b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }

// Expects a, b, c counter-clockwise. Points on an edge count as inside.
bool InTriangle(Vec2 p, Vec2 a, Vec2 b, Vec2 c) {
    return Cross2(a, b, p) >= 0.0f && Cross2(b, c, p) >= 0.0f && Cross2(c, a, p) >= 0.0f;
}

} // namespace

MeshData Box(const Vec3& size) {
    MeshData m;
    const Vec3 h = size * 0.5f;
    // Faces don't share corners, so the box has 24 vertices and each face keeps its own normal.
    // `right` is chosen as seen from outside, which is why it is -x on the +z face.
    AddQuad(m, {0, 0, -h.z}, {h.x, 0, 0}, {0, h.y, 0}, Vec3::Back());
    AddQuad(m, {0, 0, h.z}, {-h.x, 0, 0}, {0, h.y, 0}, Vec3::Forward());
    AddQuad(m, {h.x, 0, 0}, {0, 0, h.z}, {0, h.y, 0}, Vec3::Right());
    AddQuad(m, {-h.x, 0, 0}, {0, 0, -h.z}, {0, h.y, 0}, Vec3::Left());
    AddQuad(m, {0, h.y, 0}, {h.x, 0, 0}, {0, 0, h.z}, Vec3::Up());
    AddQuad(m, {0, -h.y, 0}, {h.x, 0, 0}, {0, 0, -h.z}, Vec3::Down());
    return m;
}

MeshData Sphere(float radius, int segments, int rings) {
    segments = std::max(3, segments);
    rings = std::max(2, rings);
    MeshData m;
    AddGrid(m, segments, rings, [&](float u, float v, Vec3& p, Vec3& n) {
        // phi runs from -90 degrees at the bottom pole to +90 at the top. The normal is a unit
        // vector, so scaling it by the radius gives the position.
        float theta = u * 2.0f * kPi, phi = (v - 0.5f) * kPi;
        n = {std::cos(phi) * std::sin(theta), std::sin(phi), std::cos(phi) * std::cos(theta)};
        p = n * radius;
    });
    return m;
}

MeshData Capsule(float radius, float height, int segments, int capRings) {
    segments = std::max(3, segments);
    capRings = std::max(1, capRings);
    // Keeps `half` from going negative: radius 0.5 with height 0.6 is raised to height 1, which
    // makes a sphere.
    height = std::max(height, radius * 2.0f);
    const float half = height * 0.5f - radius;
    MeshData m;
    // Two hemispheres and the straight band between them share one grid: rows [0, capRings) are the
    // bottom cap, the row pair at the seam is the band, the rest the top cap.
    const int rows = capRings * 2 + 1;
    AddGrid(m, segments, rows, [&](float u, float v, Vec3& p, Vec3& n) {
        // Rounding recovers the exact row from v, since the division in AddGrid may land slightly
        // off.
        int row = int(std::lround(v * float(rows)));
        float theta = u * 2.0f * kPi;
        float phi;
        float centreY;
        // With 6 cap rings there are 13 rows of cells. Vertex rows 6 and 7 both have phi 0 but sit
        // at -half and +half, so the cells between them form the straight band.
        if (row <= capRings) {
            phi = -0.5f * kPi + 0.5f * kPi * float(row) / float(capRings);
            centreY = -half;
        } else {
            phi = 0.5f * kPi * float(row - capRings - 1) / float(capRings);
            centreY = half;
        }
        n = {std::cos(phi) * std::sin(theta), std::sin(phi), std::cos(phi) * std::cos(theta)};
        p = n * radius + Vec3{0, centreY, 0};
    });
    return m;
}

MeshData Cylinder(float radius, float height, int segments) {
    segments = std::max(3, segments);
    MeshData m;
    const float h = height * 0.5f;
    AddGrid(m, segments, 1, [&](float u, float v, Vec3& p, Vec3& n) {
        float theta = u * 2.0f * kPi;
        n = {std::sin(theta), 0, std::cos(theta)};
        p = Vec3{n.x * radius, -h + v * height, n.z * radius};
    });
    AddDisc(m, radius, h, segments, true);
    AddDisc(m, radius, -h, segments, false);
    return m;
}

MeshData Plane(float width, float depth) {
    MeshData m;
    AddQuad(m, Vec3::Zero(), {width * 0.5f, 0, 0}, {0, 0, depth * 0.5f}, Vec3::Up());
    return m;
}

MeshData Quad(float width, float height) {
    MeshData m;
    AddQuad(m, Vec3::Zero(), {width * 0.5f, 0, 0}, {0, height * 0.5f, 0}, Vec3::Back());
    return m;
}

std::vector<uint32_t> Triangulate(std::span<const Vec2> polygon) {
    std::vector<uint32_t> out;
    const size_t n = polygon.size();
    if (n < 3) return out;
    const float area = SignedArea(polygon);
    if (std::fabs(area) < 1e-9f) return out;
    std::vector<uint32_t> ring(n);
    // The corner and containment tests below assume this order, so a clockwise outline of 4 is
    // read as 3, 2, 1, 0.
    for (size_t i = 0; i < n; ++i) ring[i] = uint32_t(area > 0.0f ? i : n - 1 - i); // counter-clockwise
    size_t guard = 0;
    // Every pass removes one corner or leaves the loop, so the guard is only an upper bound.
    while (ring.size() > 3 && guard++ < n * n) {
        bool clipped = false;
        for (size_t i = 0; i < ring.size(); ++i) {
            // Adding the size before subtracting 1 avoids unsigned wrap-around at i = 0.
            uint32_t ia = ring[(i + ring.size() - 1) % ring.size()], ib = ring[i], ic = ring[(i + 1) % ring.size()];
            Vec2 a = polygon[ia], b = polygon[ib], c = polygon[ic];
            if (Cross2(a, b, c) <= 1e-12f) continue; // reflex or flat corner
            bool empty = true;
            for (uint32_t k : ring) {
                if (k == ia || k == ib || k == ic) continue;
                // A corner lying exactly on the candidate's edge also blocks it.
                if (InTriangle(polygon[k], a, b, c)) {
                    empty = false;
                    break;
                }
            }
            if (!empty) continue;
            out.insert(out.end(), {ia, ib, ic});
            // Only the ear's tip goes; its neighbours remain corners of the smaller polygon. The
            // scan then restarts, because the indices have shifted.
            ring.erase(ring.begin() + std::ptrdiff_t(i));
            clipped = true;
            break;
        }
        if (!clipped) break; // self-intersecting outline: keep what was clipped
    }
    // A full run yields n - 2 triangles, so 3 for a pentagon. If clipping stopped early, the
    // remaining ring is left out.
    if (ring.size() == 3) out.insert(out.end(), {ring[0], ring[1], ring[2]});
    return out;
}

MeshData ExtrudedPolygon(std::span<const Vec2> outline, float height) {
    MeshData m;
    std::vector<uint32_t> tris = Triangulate(outline);
    if (tris.empty()) return m;
    const bool ccw = SignedArea(outline) > 0.0f;
    const size_t n = outline.size();

    // Caps: the outline's plane is (x, z) seen from above.
    for (int cap = 0; cap < 2; ++cap) {
        const bool top = cap == 0;
        const uint32_t base = uint32_t(m.positions.size());
        const size_t firstIndex = m.indices.size();
        for (const Vec2& p : outline) {
            m.positions.push_back({p.x, top ? height : 0.0f, p.y});
            m.normals.push_back(top ? Vec3::Up() : Vec3::Down());
            // Uvs follow the outline's own coordinates, and the walls use edge length and height,
            // so textures keep one scale across the prism instead of stretching 0..1 per face.
            m.uvs.push_back({p.x, p.y});
        }
        // Both caps reuse the same triangles; OrientByNormals turns the ones that face the wrong
        // way.
        for (uint32_t i : tris) m.indices.push_back(base + i);
        OrientByNormals(m, firstIndex);
    }
    // Walls, one flat quad per edge facing away from the inside.
    for (size_t i = 0; i < n; ++i) {
        Vec2 a = outline[i], b = outline[(i + 1) % n];
        // For a counter-clockwise outline, the edge (0,0) to (1,0) gives e = (1,0) and normal
        // (0,0,-1), away from an inside at positive z.
        Vec2 e = b - a;
        float len = e.Magnitude();
        // A repeated corner has no direction, and the normal below divides by len.
        if (len < 1e-6f) continue;
        // With a counter-clockwise outline in (x, z) the outside is to the right of each edge.
        Vec3 normal = ccw ? Vec3{e.y, 0, -e.x} / len : Vec3{-e.y, 0, e.x} / len;
        const uint32_t base = uint32_t(m.positions.size());
        const size_t firstIndex = m.indices.size();
        const Vec3 corners[4] = {{a.x, 0, a.y}, {a.x, height, a.y}, {b.x, height, b.y}, {b.x, 0, b.y}};
        const Vec2 uv[4] = {{0, 0}, {0, height}, {len, height}, {len, 0}};
        for (int k = 0; k < 4; ++k) {
            m.positions.push_back(corners[k]);
            m.normals.push_back(normal);
            m.uvs.push_back(uv[k]);
        }
        m.indices.insert(m.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
        // The corner order already suits counter-clockwise outlines; this flips the walls of
        // clockwise ones.
        OrientByNormals(m, firstIndex);
    }
    return m;
}

} // namespace kestrel::meshgen
