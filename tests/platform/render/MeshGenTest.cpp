#include <gtest/gtest.h>

#include <functional>

#include "platform/render/MeshGen.h"
#include "platform/render/StaticBatch.h"

using namespace kestrel;

namespace {

// Every triangle is wound clockwise seen from the side its normals face, and (for convex shapes
// centred on `inside`) faces outward.
void ExpectFacesOutward(const MeshData& m, const char* name, std::optional<Vec3> inside) {
    ASSERT_TRUE(m.IsValid()) << name;
    ASSERT_FALSE(m.Empty()) << name;
    for (size_t i = 0; i < m.indices.size(); i += 3) {
        uint32_t a = m.indices[i], b = m.indices[i + 1], c = m.indices[i + 2];
        Vec3 geo = Vec3::Cross(m.positions[b] - m.positions[a], m.positions[c] - m.positions[a]);
        Vec3 n = m.normals[a] + m.normals[b] + m.normals[c];
        ASSERT_GT(Vec3::Dot(geo, n), 0.0f) << name << " triangle " << i / 3;
        if (inside) {
            Vec3 centroid = (m.positions[a] + m.positions[b] + m.positions[c]) / 3.0f;
            ASSERT_GT(Vec3::Dot(n, centroid - *inside), 0.0f) << name << " triangle " << i / 3;
        }
    }
    for (const Vec3& n : m.normals) ASSERT_NEAR(n.Magnitude(), 1.0f, 1e-4f) << name;
}

float PolygonArea(std::span<const Vec2> p, const std::vector<uint32_t>& tris) {
    float area = 0;
    for (size_t i = 0; i < tris.size(); i += 3) {
        Vec2 a = p[tris[i]], b = p[tris[i + 1]], c = p[tris[i + 2]];
        area += 0.5f * std::fabs((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x));
    }
    return area;
}

} // namespace

TEST(MeshGen, PrimitivesFaceOutwardAndHaveTheirSize) {
    struct Case {
        const char* name;
        MeshData mesh;
        Vec3 size;
    } cases[] = {
        {"box", meshgen::Box({2, 3, 4}), {2, 3, 4}},
        {"sphere", meshgen::Sphere(0.5f, 16, 8), {1, 1, 1}},
        {"capsule", meshgen::Capsule(0.5f, 2.0f, 16, 4), {1, 2, 1}},
        {"cylinder", meshgen::Cylinder(0.25f, 3.0f, 12), {0.5f, 3, 0.5f}},
    };
    for (const Case& c : cases) {
        ExpectFacesOutward(c.mesh, c.name, Vec3::Zero());
        Bounds b = c.mesh.ComputeBounds();
        EXPECT_NEAR(b.size().x, c.size.x, 1e-3f) << c.name;
        EXPECT_NEAR(b.size().y, c.size.y, 1e-3f) << c.name;
        EXPECT_NEAR(b.size().z, c.size.z, 1e-3f) << c.name;
    }
    // A capsule shorter than its diameter becomes a sphere rather than turning inside out.
    EXPECT_NEAR(meshgen::Capsule(0.5f, 0.2f).ComputeBounds().size().y, 1.0f, 1e-3f);
    // Flat pieces face where they are meant to: the plane up, the quad toward a camera looking +z.
    ExpectFacesOutward(meshgen::Plane(2, 2), "plane", Vec3{0, -1, 0});
    ExpectFacesOutward(meshgen::Quad(1, 1), "quad", Vec3{0, 0, 1});
}

TEST(MeshGen, ExtrudesConcaveOutlinesInEitherWinding) {
    // An L-shaped counter: area 3 x 0.7 + 0.7 x 1.5.
    std::vector<Vec2> l = {{0, 0}, {3, 0}, {3, 0.7f}, {0.7f, 0.7f}, {0.7f, 2.2f}, {0, 2.2f}};
    const float area = 3.0f * 0.7f + 0.7f * 1.5f;
    EXPECT_NEAR(PolygonArea(l, meshgen::Triangulate(l)), area, 1e-4f);
    std::vector<Vec2> reversed(l.rbegin(), l.rend());
    for (const auto* outline : {&l, &reversed}) {
        MeshData m = meshgen::ExtrudedPolygon(*outline, 1.0f);
        ExpectFacesOutward(m, "extrusion", std::nullopt);
        // Walls face away from the inside: the wall along z = 0 faces -z.
        for (size_t i = 0; i < m.positions.size(); ++i)
            if (std::fabs(m.normals[i].y) < 0.5f && std::fabs(m.normals[i].x) < 0.5f && std::fabs(m.positions[i].z) < 1e-5f) {
                EXPECT_LT(m.normals[i].z, -0.99f);
            }
        EXPECT_NEAR(m.ComputeBounds().size().y, 1.0f, 1e-5f);
    }
    std::vector<Vec2> line = {{0, 0}, {1, 0}, {2, 0}};
    EXPECT_TRUE(meshgen::ExtrudedPolygon(line, 1.0f).Empty());
    EXPECT_TRUE(meshgen::ExtrudedPolygon(std::span<const Vec2>(l.data(), 2), 1.0f).Empty());
}

TEST(StaticBatch, MergesByMaterialAndCellAndKeepsWorldPositions) {
    const MeshData box = meshgen::Box();
    const MaterialHandle wall{0, 1}, glass{1, 1};
    std::vector<BatchSource> src;
    auto add = [&](Vec3 pos, MaterialHandle m) {
        BatchSource s;
        s.mesh = &box;
        s.world = Matrix4::Translate(pos);
        s.material = m;
        src.push_back(s);
    };
    add({0, 0, 0}, wall);
    add({3, 0, 0}, glass);
    add({5, 0, 0}, wall);
    add({100, 0, 0}, wall); // another cell
    std::vector<StaticBatch> batches = BuildStaticBatches(src, 24.0f);
    ASSERT_EQ(batches.size(), 3u);
    EXPECT_EQ(batches[0].material, wall);
    EXPECT_EQ(batches[0].sources, (std::vector<uint32_t>{0, 2}));
    EXPECT_EQ(batches[0].mesh.VertexCount(), 2 * box.VertexCount());
    EXPECT_TRUE(batches[0].mesh.IsValid());
    EXPECT_NEAR(batches[0].bounds.min().x, -0.5f, 1e-5f);
    EXPECT_NEAR(batches[0].bounds.max().x, 5.5f, 1e-5f);
    EXPECT_EQ(batches[1].material, glass);
    EXPECT_EQ(batches[2].sources, (std::vector<uint32_t>{3}));
    // The vertex cap splits a batch instead of overflowing it.
    EXPECT_EQ(BuildStaticBatches(src, 0.0f, box.VertexCount() * 2).size(), 3u);
}

TEST(MeshData, AppendTransformsNormalsByTheInverseTranspose) {
    MeshData m;
    // A box squashed in x and turned: its side normals must stay perpendicular to the faces.
    Matrix4 t = Matrix4::TRS({0, 0, 0}, Quat::Euler(0, 30, 0), {4, 1, 0.5f});
    m.Append(meshgen::Box(), t);
    ExpectFacesOutward(m, "transformed box", Vec3::Zero());
    MeshData bad = meshgen::Box();
    bad.indices.push_back(999);
    bad.indices.push_back(0);
    bad.indices.push_back(1);
    EXPECT_FALSE(bad.IsValid());
}
