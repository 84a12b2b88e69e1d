/*
 * Measures, merges and validates CPU-side meshes. Append keeps the optional attributes parallel to
 * the positions, which is one of the rules IsValid tests.
 */
#include "platform/render/MeshData.h"

namespace kestrel {

Bounds MeshData::ComputeBounds() const {
    if (positions.empty()) return {};
    // Starting from the first point, not from zero, keeps the origin out of a box that doesn't
    // contain it.
    Vec3 lo = positions[0], hi = positions[0];
    for (const Vec3& p : positions) {
        lo = Vec3::Min(lo, p);
        hi = Vec3::Max(hi, p);
    }
    return Bounds((lo + hi) * 0.5f, hi - lo);
}

void MeshData::Append(const MeshData& other, const Matrix4& m) {
    // Taken before anything is pushed: if 8 vertices exist, index 2 of `other` becomes 10.
    const uint32_t base = uint32_t(positions.size());
    const bool wantUv = !uvs.empty() || !other.uvs.empty();
    const bool wantColor = !colors.empty() || !other.colors.empty();
    // Existing vertices are padded first, so the values pushed below line up with their own
    // positions.
    if (wantUv && uvs.size() < positions.size()) uvs.resize(positions.size());
    if (wantColor && colors.size() < positions.size()) colors.resize(positions.size(), Color::White());

    // The inverse transpose keeps normals perpendicular under non-uniform scale, but changes their
    // length, hence the Normalized below.
    Matrix4 normalMatrix = m.Inverse().Transposed();
    positions.reserve(positions.size() + other.positions.size());
    for (size_t i = 0; i < other.positions.size(); ++i) {
        positions.push_back(m.MultiplyPoint3x4(other.positions[i]));
        Vec3 n = i < other.normals.size() ? other.normals[i] : Vec3::Up();
        normals.push_back(normalMatrix.MultiplyVector(n).Normalized());
        if (wantUv) uvs.push_back(i < other.uvs.size() ? other.uvs[i] : Vec2{});
        if (wantColor) colors.push_back(i < other.colors.size() ? other.colors[i] : Color::White());
    }
    indices.reserve(indices.size() + other.indices.size());
    for (uint32_t idx : other.indices) indices.push_back(base + idx);
}

// An empty mesh passes; callers that need geometry must also ask Empty().
bool MeshData::IsValid() const {
    if (indices.size() % 3 != 0) return false;
    if (normals.size() != positions.size()) return false;
    if (!uvs.empty() && uvs.size() != positions.size()) return false;
    if (!colors.empty() && colors.size() != positions.size()) return false;
    for (uint32_t i : indices)
        if (i >= positions.size()) return false;
    for (const Vec3& p : positions)
        if (!p.IsFinite()) return false;
    return true;
}

} // namespace kestrel
