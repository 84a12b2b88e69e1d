/*
 * Turns a mesh into loose pieces and moves them through the air. CutMesh sorts whole triangles
 * into grid cells and makes one piece per occupied cell, LaunchPieces gives the pieces their
 * velocities, and ShatterSimulation then steps them until their lifetime ends. Piece positions are
 * in world space while their vertices are relative to the piece's centre, so moving, turning or
 * shrinking a piece changes no vertex. Randomness comes from the seed alone.
 */
#include "platform/fx/Shatter.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

#include "platform/render/CameraMath.h"

namespace kestrel {
namespace {

// Xorshift generator. The state must not be zero, since shifts and xors would keep it there for
// good.
struct Rng {
    uint32_t s;
    float Next() {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        // The upper 24 bits fit a float exactly, so the result lies in [0, 1) and never rounds up
        // to 1.
        return float(s >> 8) * (1.0f / 16777216.0f);
    }
    float Signed() { return Next() * 2.0f - 1.0f; }
};

} // namespace

std::vector<ShatterPiece> CutMesh(const MeshData& mesh, const Matrix4& world, int pieces) {
    std::vector<ShatterPiece> out;
    if (mesh.Empty()) return out;
    MeshData w;
    w.Append(mesh, world);
    w.uvs.clear();
    w.colors.clear();
    const Bounds box = w.ComputeBounds();
    // Cells per axis in proportion to the box, so a wall panel splits along its face, not its depth.
    const Vec3 size = Vec3::Max(box.size(), Vec3::One() * 1e-3f);
    const float volume = size.x * size.y * size.z;
    // Edge of a cube holding one piece's share of the volume. A panel of 2 x 2 x 0.1 with 8 pieces
    // gives a cell of about 0.37, hence 5 x 5 x 1 cells: the requested count is only a target, and
    // thin shapes can exceed it.
    const float cell = std::cbrt(volume / float(std::max(1, pieces)));
    auto cells = [&](float s) { return std::max(1, int(std::lround(s / std::max(cell, 1e-3f)))); };
    const int nx = cells(size.x), ny = cells(size.y), nz = cells(size.z);
    const Vec3 lo = box.min();

    std::map<std::tuple<int, int, int>, std::vector<uint32_t>> groups; // ordered: pieces come out the same each run
    for (size_t i = 0; i + 2 < w.indices.size(); i += 3) {
        const Vec3 c = (w.positions[w.indices[i]] + w.positions[w.indices[i + 1]] + w.positions[w.indices[i + 2]]) / 3.0f;
        // A centre on the far face would give index n, so it is clamped into the last cell.
        auto idx = [&](float v, float o, float s, int n) { return std::clamp(int((v - o) / s * float(n)), 0, n - 1); };
        groups[{idx(c.x, lo.x, size.x, nx), idx(c.y, lo.y, size.y, ny), idx(c.z, lo.z, size.z, nz)}].push_back(uint32_t(i));
    }
    // Cells without triangles have no entry, so no piece is empty. Triangles are not split, so a
    // mesh of few large ones yields few pieces however fine the grid.
    for (const auto& [key, tris] : groups) {
        ShatterPiece p;
        // Centre on the triangles' average, then copy them in both windings: a shard of a hollow
        // shell must read from inside as well.
        Vec3 centre;
        for (uint32_t t : tris)
            for (int k = 0; k < 3; ++k) centre += w.positions[w.indices[t + size_t(k)]];
        centre /= float(tris.size() * 3);
        for (int side = 0; side < 2; ++side)
            for (uint32_t t : tris) {
                // Each triangle gets its own three vertices on each side, because the two sides
                // need opposite normals.
                const uint32_t base = uint32_t(p.mesh.positions.size());
                for (int k = 0; k < 3; ++k) {
                    uint32_t v = w.indices[t + size_t(k)];
                    p.mesh.positions.push_back(w.positions[v] - centre);
                    p.mesh.normals.push_back(side == 0 ? w.normals[v] : -w.normals[v]);
                }
                if (side == 0) p.mesh.indices.insert(p.mesh.indices.end(), {base, base + 1, base + 2});
                else p.mesh.indices.insert(p.mesh.indices.end(), {base, base + 2, base + 1});
            }
        p.position = centre;
        const Vec3 extent = p.mesh.ComputeBounds().size();
        // A piece measuring 0.4 x 0.3 x 0.1 gets 0.05, so it comes to rest as if lying flat.
        p.radius = 0.5f * std::min({extent.x, extent.y, extent.z});
        out.push_back(std::move(p));
    }
    return out;
}

void LaunchPieces(std::span<ShatterPiece> pieces, const Vec3& impact, const ShatterSettings& settings) {
    // Setting the lowest bit keeps the generator's state from being zero.
    Rng rng{settings.seed | 1u};
    for (ShatterPiece& p : pieces) {
        Vec3 away = (p.position - impact);
        // A piece right at the impact has no direction to normalize, so it goes up with a random
        // lean.
        if (away.SqrMagnitude() < 1e-6f) away = Vec3{rng.Signed(), 1.0f, rng.Signed()};
        away = away.Normalized();
        // The jitter leans upward: its vertical part runs from -0.175 to 0.525, the others from
        // -0.35 to 0.35. The speed factor runs from 0.6 to 1.4, so a force of 4 becomes 2.4 to
        // 5.6.
        p.velocity = (away + Vec3{rng.Signed(), rng.Signed() + 0.5f, rng.Signed()} * 0.35f) * (settings.force * (0.6f + 0.8f * rng.Next()));
        p.angularVelocity = Vec3{rng.Signed(), rng.Signed(), rng.Signed()} * settings.spin;
        p.scale = 1.0f;
    }
}

std::vector<ShatterPiece> ShatterMesh(const MeshData& mesh, const Matrix4& world, const Vec3& impact,
                                      const ShatterSettings& settings) {
    std::vector<ShatterPiece> out = CutMesh(mesh, world, settings.pieces);
    LaunchPieces(out, impact, settings);
    return out;
}

void ShatterSimulation::Update(float dt) {
    if (dt <= 0.0f) return;
    age += dt;
    const float left = settings.lifetime - age;
    // With a lifetime of 2 and a fade of 0.6, age 1.7 leaves 0.3 and gives scale 0.5. With no fade
    // time the pieces keep full size until the lifetime ends.
    const float scale = settings.fadeTime > 0.0f ? Clamp01(left / settings.fadeTime) : (left > 0.0f ? 1.0f : 0.0f);
    for (ShatterPiece& p : pieces) {
        p.velocity += Vec3::Down() * (settings.gravity * dt);
        p.position += p.velocity * dt;
        p.rotation = (Quat::Euler(p.angularVelocity * dt) * p.rotation).Normalized();
        p.scale = scale;
        // A piece that reaches the floor bounces a little and slides to rest on it.
        if (p.position.y - p.radius < settings.floor) {
            p.position.y = settings.floor + p.radius;
            // Only a falling piece is turned round, keeping a quarter of its speed: 4 down becomes
            // 1 up. One already rising is left to rise.
            if (p.velocity.y < 0.0f) p.velocity.y *= -0.25f;
            p.velocity.x *= 0.8f;
            p.velocity.z *= 0.8f;
            p.angularVelocity *= 0.8f;
        }
    }
}

Matrix4 ShatterSimulation::PieceMatrix(const ShatterPiece& p) const {
    return Matrix4::TRS(p.position, p.rotation, Vec3::One() * p.scale);
}

} // namespace kestrel
