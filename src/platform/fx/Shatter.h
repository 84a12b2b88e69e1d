#pragma once
// Breaking a mesh into flying pieces, as plain data: the destruction component spawns the pieces, a
// piece set moves and shrinks them until they are gone.
#include <cstdint>
#include <span>
#include <vector>

#include "platform/render/MeshData.h"

namespace kestrel {

struct ShatterPiece {
    MeshData mesh;       ///< around the piece's own centre, world-aligned, closed from both sides
    Vec3 position;       ///< world, metres
    Quat rotation;
    Vec3 velocity;       ///< metres per second
    Vec3 angularVelocity; ///< degrees per second around x, y, z
    float scale = 1.0f;  ///< shrinks to 0 as the piece fades
    float radius = 0.0f; ///< metres: half its thinnest extent, what it rests on when it lands
};

struct ShatterSettings {
    int pieces = 8;             ///< roughly how many pieces (cells of the mesh's box)
    float force = 4.0f;         ///< metres per second outward from the centre (and the hit point)
    float spin = 360.0f;        ///< degrees per second at most, per axis
    float lifetime = 2.0f;      ///< seconds until a piece is gone
    float fadeTime = 0.6f;      ///< last seconds of the lifetime in which it shrinks away
    float gravity = 9.81f;      ///< metres per second squared
    float floor = -1e30f;       ///< world height the pieces land on (far below when there is none)
    uint32_t seed = 1;
};

/// Cuts `mesh` (object space, placed by `world`) into pieces at rest: triangles are grouped by the cell
/// of a grid over the mesh's world box that their centres fall in. The cut is the costly part, so a
/// breakable mesh is cut once, while its level loads.
std::vector<ShatterPiece> CutMesh(const MeshData& mesh, const Matrix4& world, int pieces);

/// Sets cut pieces flying away from `impact` (world), as from a hit, with the settings' force, spin
/// and seed. Allocates nothing: a blast in play only throws what was cut before.
void LaunchPieces(std::span<ShatterPiece> pieces, const Vec3& impact, const ShatterSettings& settings);

/// Cuts and launches at once; pass the box centre as `impact` for a plain burst.
std::vector<ShatterPiece> ShatterMesh(const MeshData& mesh, const Matrix4& world, const Vec3& impact,
                                      const ShatterSettings& settings);

/// A set of pieces in flight.
class ShatterSimulation {
public:
    ShatterSettings settings;
    std::vector<ShatterPiece> pieces;
    float age = 0.0f;

    void Update(float dt);
    bool Done() const { return age >= settings.lifetime || pieces.empty(); }
    Matrix4 PieceMatrix(const ShatterPiece& p) const;
};

} // namespace kestrel
