/*
 * Checks how a frame's draw list is turned into one camera's opaque and transparent queues, in
 * which order several cameras draw, and how NullRenderer treats stale handles and bad data. The
 * queue tests fill a Scene through Add, which returns each draw's index, and then compare those
 * indices with the lists Queue builds. Materials are looked up while the queue is built, so one
 * destroyed beforehand already counts as stale.
 */
#include <gtest/gtest.h>

#include "platform/render/GreyboxMaterials.h"
#include "platform/render/MeshGen.h"
#include "platform/render/NullRenderer.h"
#include "platform/render/RenderQueue.h"

using namespace kestrel;

namespace {

struct Scene {
    NullRenderer renderer;
    MaterialHandle wall, crate, glass;
    MeshHandle box, sphere;
    RenderFrame frame;
    CameraView cam;

    Scene() {
        wall = renderer.CreateMaterial(*FindGreyboxMaterial("wall"));
        crate = renderer.CreateMaterial(*FindGreyboxMaterial("crate"));
        glass = renderer.CreateMaterial(*FindGreyboxMaterial("glass"));
        box = renderer.CreateMesh(meshgen::Box());
        sphere = renderer.CreateMesh(meshgen::Sphere());
        cam.desc.fieldOfView = 60;
    }
    uint32_t Add(MeshHandle mesh, MaterialHandle mat, Vec3 pos, uint32_t layer = 0) {
        DrawItem d;
        d.mesh = mesh;
        d.material = mat;
        d.world = Matrix4::Translate(pos);
        // The bounds are given in world space around pos, which fits because the world matrix is a
        // pure translation.
        d.bounds = Bounds(pos, Vec3::One());
        d.layer = layer;
        frame.draws.push_back(d);
        // Queues hold indices into frame.draws, so this is the value a test expects to find there.
        return uint32_t(frame.draws.size() - 1);
    }
    CameraQueue Queue() {
        CameraQueue q;
        BuildCameraQueue(frame, cam, ViewProjection(cam, {800, 600}), [&](MaterialHandle h) { return renderer.GetMaterial(h); }, q);
        return q;
    }
};

} // namespace

TEST(RenderQueue, CullsByLayerAndFrustumAndGroupsRuns) {
    Scene s;
    uint32_t a = s.Add(s.box, s.crate, {0, 0, 5});
    uint32_t b = s.Add(s.sphere, s.wall, {1, 0, 6});
    uint32_t c = s.Add(s.box, s.wall, {-1, 0, 7});
    s.Add(s.box, s.wall, {0, 0, -5});             // behind
    s.Add(s.box, s.wall, {0, 0, 6}, 9);           // on a layer the camera skips
    uint32_t d = s.Add(s.box, s.crate, {0, 1, 8});
    // Clears bit 9 alone, so the draws left on the default layer 0 stay visible.
    s.cam.desc.cullingMask = ~(1u << 9);
    // By distance alone the order would be a (5), b (6), c (7), d (8). Since d shares crate and
    // box with a, it moves up behind a, while b and c share only the wall material and follow
    // nearest first.
    CameraQueue q = s.Queue();
    // Counts the draw at z = -5 but not the one dropped by the layer mask.
    EXPECT_EQ(q.culled, 1);
    // Same material and mesh end up side by side (one instanced call); runs and the items inside
    // them go nearest first.
    EXPECT_EQ(q.opaque, (std::vector<uint32_t>{a, d, b, c}));
    EXPECT_TRUE(q.transparent.empty());
}

TEST(RenderQueue, TransparentDrawsBackToFrontAndStaleMaterialsDrop) {
    Scene s;
    uint32_t near = s.Add(s.box, s.glass, {0, 0, 3});
    uint32_t far = s.Add(s.box, s.glass, {0, 0, 20});
    uint32_t mid = s.Add(s.box, s.glass, {0, 0, 9});
    MaterialHandle gone = s.renderer.CreateMaterial({});
    s.renderer.DestroyMaterial(gone);
    s.Add(s.box, gone, {0, 0, 4});
    CameraQueue q = s.Queue();
    EXPECT_EQ(q.transparent, (std::vector<uint32_t>{far, mid, near}));
    // The draw with the destroyed material lands in neither list.
    EXPECT_TRUE(q.opaque.empty());
}

TEST(RenderQueue, CamerasDrawInDepthOrderWithTiesInFrameOrder) {
    RenderFrame f;
    for (int depth : {2, -1, 2, 0}) {
        CameraView v;
        v.desc.depth = depth;
        f.cameras.push_back(v);
    }
    // Depths 2, -1, 2, 0 give camera 1, then 3, then the tied 0 and 2 in frame order.
    EXPECT_EQ(CameraOrder(f), (std::vector<uint32_t>{1, 3, 0, 2}));
}

TEST(NullRenderer, HandlesGoStaleAndBadDataIsRefused) {
    NullRenderer r;
    MeshHandle m = r.CreateMesh(meshgen::Box({2, 2, 2}));
    ASSERT_TRUE(m.valid());
    // Extents are half sizes, so a box 2 wide gives 1.
    EXPECT_NEAR(r.MeshBounds(m)->extents.x, 1.0f, 1e-6f);
    r.DestroyMesh(m);
    EXPECT_FALSE(r.MeshBounds(m));
    MeshHandle reused = r.CreateMesh(meshgen::Quad());
    EXPECT_EQ(reused.index, m.index);  // the slot is reused...
    EXPECT_FALSE(r.MeshBounds(m));     // ...but the old handle still names nothing
    EXPECT_FALSE(r.UpdateMesh(m, meshgen::Box()));

    MeshData broken = meshgen::Box();
    // One normal fewer than there are positions makes the mesh invalid.
    broken.normals.pop_back();
    EXPECT_FALSE(r.CreateMesh(broken).valid());
    TextureDesc empty;
    empty.width = 0;
    EXPECT_FALSE(r.CreateTexture(empty).valid());
    const uint8_t px[4] = {1, 2, 3, 4};
    TextureDesc two;
    two.width = two.height = 2;
    EXPECT_FALSE(r.CreateTexture(two, px).valid()); // four texels need sixteen bytes

    RenderTargetDesc td;
    td.depthTexture = true;
    RenderTargetHandle t = r.CreateRenderTarget(td);
    EXPECT_TRUE(r.RenderTargetColor(t).valid());
    EXPECT_TRUE(r.RenderTargetDepth(t).valid());
    r.DestroyRenderTarget(t);
    EXPECT_FALSE(r.RenderTargetColor(t).valid());

    RenderFrame f;
    f.cameras.resize(2);
    r.Render(f);
    EXPECT_EQ(r.LastStats().cameras, 2);
    // Cameras are counted even when the frame holds nothing to draw.
    EXPECT_EQ(r.LastStats().drawCalls, 0);
    Image img;
    EXPECT_FALSE(r.ReadPixels(img));
}
