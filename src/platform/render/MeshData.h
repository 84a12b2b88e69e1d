#pragma once
// Vertex and index data on the CPU side: what the mesh generators produce, what static batching
// merges and what a backend uploads. Meshes stay on the CPU too when game code needs them again
// (shattering, mesh colliders).
#include <cstdint>
#include <vector>

#include "platform/math/Color.h"
#include "platform/math/Geometry.h"
#include "platform/math/Matrix4.h"
#include "platform/math/Vec2.h"

namespace kestrel {

struct MeshData {
    std::vector<Vec3> positions; ///< metres, object space
    std::vector<Vec3> normals;   ///< unit length; one per position
    std::vector<Vec2> uvs;       ///< optional; one per position when present
    std::vector<Color> colors;   ///< optional; one per position when present (multiplies the material colour)
    std::vector<uint32_t> indices; ///< triangle list, clockwise seen from the front (left-handed world)

    size_t VertexCount() const { return positions.size(); }
    size_t TriangleCount() const { return indices.size() / 3; }
    bool Empty() const { return positions.empty() || indices.empty(); }
    /// Object-space box around every position; a zero box at the origin when empty.
    Bounds ComputeBounds() const;
    /// Appends `other` transformed by `m` (normals by its inverse transpose); fills missing uvs and
    /// colours so the attributes stay one per position.
    void Append(const MeshData& other, const Matrix4& m);
    /// False when an index is out of range, attribute arrays disagree in length or the index count is
    /// not a multiple of three. Data from files is checked with this before it reaches a backend.
    bool IsValid() const;
};

} // namespace kestrel
