#include <gtest/gtest.h>

#include "platform/fx/Shatter.h"
#include "platform/render/MeshGen.h"

using namespace kestrel;

TEST(Shatter, PiecesKeepEveryTriangleAndFlyAwayFromTheHit) {
    const MeshData wall = meshgen::Box({4, 3, 0.2f});
    const Matrix4 at = Matrix4::Translate({10, 1.5f, 0});
    ShatterSettings s;
    s.pieces = 6;
    std::vector<ShatterPiece> pieces = ShatterMesh(wall, at, {10, 1.5f, -1}, s);
    ASSERT_GE(pieces.size(), 3u);
    size_t triangles = 0;
    Vec3 massCentre;
    for (const ShatterPiece& p : pieces) {
        ASSERT_TRUE(p.mesh.IsValid());
        triangles += p.mesh.TriangleCount();
        massCentre += p.position;
        // Shot from -z: everything moves toward +z, away from the shooter.
        EXPECT_GT(p.velocity.z, 0.0f);
    }
    EXPECT_EQ(triangles, wall.TriangleCount() * 2); // both windings of each
    massCentre /= float(pieces.size());
    EXPECT_NEAR(massCentre.x, 10.0f, 1.0f);
    // The same seed cuts the same way.
    std::vector<ShatterPiece> again = ShatterMesh(wall, at, {10, 1.5f, -1}, s);
    ASSERT_EQ(again.size(), pieces.size());
    EXPECT_EQ(again[0].velocity, pieces[0].velocity);
    EXPECT_TRUE(ShatterMesh(MeshData{}, at, {}, s).empty());
}

TEST(Shatter, PiecesFallShrinkAndFinish) {
    ShatterSimulation sim;
    sim.settings.lifetime = 1.0f;
    sim.settings.fadeTime = 0.5f;
    sim.pieces = ShatterMesh(meshgen::Box(), Matrix4::Identity(), {0, -1, 0}, sim.settings);
    const float y0 = sim.pieces[0].position.y;
    for (int i = 0; i < 20; ++i) sim.Update(0.02f);
    EXPECT_FLOAT_EQ(sim.pieces[0].scale, 1.0f); // full size until the last half second
    for (int i = 0; i < 20; ++i) sim.Update(0.02f);
    EXPECT_NEAR(sim.pieces[0].scale, 0.4f, 0.05f);
    EXPECT_FALSE(sim.Done());
    for (int i = 0; i < 11; ++i) sim.Update(0.02f);
    EXPECT_TRUE(sim.Done());
    EXPECT_EQ(sim.pieces[0].scale, 0.0f);
    EXPECT_LT(sim.pieces[0].position.y, y0 + 5.0f); // gravity won over the upward burst
}
