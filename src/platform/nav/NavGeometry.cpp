#include "platform/nav/NavGeometry.h"

namespace kestrel {

namespace {
// Grows the list, never shrinks it. After four triangles without areas, adding one with area 3
// gives four walkable entries and then 3; without the padding the 3 would land on triangle 0.
void FillAreas(NavGeometry& g) {
    // Callers that never set areas mean "all walkable"; materialise that before mixing in explicit areas.
    if (g.areas.size() < g.TriangleCount()) g.areas.resize(g.TriangleCount(), kNavWalkable);
}
} // namespace

void NavGeometry::AddBox(const Vec3& center, const Vec3& halfExtents, const Quat& rotation, NavArea area) {
    FillAreas(*this);
    auto base = static_cast<uint32_t>(vertices.size());
    for (int i = 0; i < 8; ++i) {
        Vec3 local{(i & 1) ? halfExtents.x : -halfExtents.x, (i & 2) ? halfExtents.y : -halfExtents.y,
                   (i & 4) ? halfExtents.z : -halfExtents.z};
        vertices.push_back(center + rotation * local);
    }
    // Corner bits: 1 = +x, 2 = +y, 4 = +z. Each face lists its corners so that Cross(b - a, c - a)
    // points out of the box.
    static constexpr uint32_t kFaces[6][4] = {
        {2, 6, 7, 3}, // +y
        {0, 1, 5, 4}, // -y
        {1, 3, 7, 5}, // +x
        {0, 4, 6, 2}, // -x
        {4, 5, 7, 6}, // +z
        {0, 2, 3, 1}, // -z
    };
    for (const auto& f : kFaces) {
        // Splits the face into a-b-c and a-c-d, which keeps both halves facing outward. For +y,
        // corners 2, 6, 7 give edges along +z and +x+z, whose cross product points up.
        indices.insert(indices.end(), {base + f[0], base + f[1], base + f[2], base + f[0], base + f[2], base + f[3]});
        areas.insert(areas.end(), {area, area});
    }
}

void NavGeometry::AddMesh(const std::vector<Vec3>& meshVertices, const std::vector<uint32_t>& meshIndices,
                          const Matrix4& toWorld, NavArea area) {
    FillAreas(*this);
    auto base = static_cast<uint32_t>(vertices.size());
    for (const Vec3& v : meshVertices) vertices.push_back(toWorld.MultiplyPoint3x4(v));
    // Leftover indices that do not fill a triangle are dropped: seven indices yield two triangles.
    for (size_t i = 0; i + 2 < meshIndices.size(); i += 3) {
        indices.insert(indices.end(), {base + meshIndices[i], base + meshIndices[i + 1], base + meshIndices[i + 2]});
        areas.push_back(area);
    }
}

void NavGeometry::Append(const NavGeometry& other) {
    FillAreas(*this);
    auto base = static_cast<uint32_t>(vertices.size());
    vertices.insert(vertices.end(), other.vertices.begin(), other.vertices.end());
    for (uint32_t i : other.indices) indices.push_back(base + i);
    for (size_t t = 0; t < other.TriangleCount(); ++t)
        areas.push_back(t < other.areas.size() ? other.areas[t] : kNavWalkable);
    // Links hold world positions rather than indices, so they need no base.
    links.insert(links.end(), other.links.begin(), other.links.end());
}

} // namespace kestrel
