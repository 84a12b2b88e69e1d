// Pictures drawn off screen from data: a scene's looks alone, framed to fit, read back from the
// render target. Skipped, with the reason, where there is no GL.
#include <gtest/gtest.h>

#include <cstdlib>

#include "GlTestWindow.h"
#include "platform/render/OffscreenPicture.h"
#include "platform/render/RenderFrame.h"
#include "platform/render/ScratchScene.h"
#include "support/TestWorld.h"

using namespace kestrel;
using nlohmann::json;

namespace {

// A long red box along z with a blue cap at its +z end, under a component the scratch world does
// not know and a collider it must not build: both would fail the load if they were kept.
const char* kModel = R"({
  "name": "Model",
  "components": [{"type": "GunScript", "FireRate": 0.1}],
  "children": [
    {"name": "Body", "components": [
      {"type": "MeshRenderer", "shape": "Box", "size": [0.1, 0.2, 1.0], "material": "wall", "color": [1, 0, 0, 1]},
      {"type": "BoxCollider", "size": [0.1, 0.2, 1.0]}]},
    {"name": "Cap", "transform": {"position": [0, 0, 0.6]}, "components": [
      {"type": "MeshRenderer", "shape": "Box", "size": [0.1, 0.2, 0.2], "material": "wall", "color": [0, 0, 1, 1]}]},
    {"id": "sight", "name": "Sight", "active": false, "transform": {"position": [0, 0.3, 0]}, "components": [
      {"type": "MeshRenderer", "shape": "Box", "size": [0.1, 0.4, 0.1], "material": "wall", "color": [0, 1, 0, 1]}]}
  ]})";

struct Extent {
    int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
};
/// The box of pixels that are not see-through.
Extent Opaque(const Image& img) {
    Extent e;
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x)
            if (img.At(x, y)[3] > 128) e.x0 = std::min(e.x0, x), e.x1 = std::max(e.x1, x), e.y0 = std::min(e.y0, y), e.y1 = std::max(e.y1, y);
    return e;
}

} // namespace

TEST(OffscreenPicture, APrefabsLooksAloneAreFramedFromTheSideOnAClearBackground) {
    test::GlTestWindow gl;
    if (!gl) GTEST_SKIP() << gl.why;
    struct Case {
        const char* name;
        std::vector<std::string> show;
        bool sightDrawn;
    } cases[] = {{"as the prefab is", {}, false}, {"with the sight shown", {"sight"}, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchScene scene(*gl.renderer, test::RepoDataDir());
        std::vector<DataError> errors;
        LooksOptions looks;
        looks.showIds = c.show;
        ASSERT_TRUE(scene.Load(json::parse(kModel), "model.json", looks, errors)) << errors.front().ToString();
        PictureShot shot;
        shot.width = 200;
        shot.height = 100;
        shot.viewFrom = {1, 0, 0}; // square to its right side: +z runs to the right of the picture
        shot.margin = 0.1f;
        RenderTargetHandle target = DrawPicture(*gl.renderer, scene.Frame(), shot);
        ASSERT_TRUE(target.valid());
        Image img;
        ASSERT_TRUE(gl.renderer->ReadTarget(target, img));
        ASSERT_EQ(img.width, 200);
        ASSERT_EQ(img.height, 100);
        if (const char* dump = std::getenv("KESTREL_DUMP_PICTURES")) WritePng(std::string(dump) + "/model.png", img);

        // The background stays see-through; the model, 1.2 m long, spans the width less the
        // margins (10 % of the 200 pixels each way) and sits in the middle.
        EXPECT_EQ(img.At(0, 0)[3], 0);
        EXPECT_EQ(img.At(199, 99)[3], 0);
        Extent e = Opaque(img);
        EXPECT_NEAR(e.x0, 20, 2);
        EXPECT_NEAR(e.x1, 179, 2);
        EXPECT_NEAR((e.y0 + e.y1) * 0.5f, 49.5f, 2.0f);
        // The blue cap (+z) is at the right, the red body at the left, along the bottom row.
        const uint8_t* right = img.At(e.x1 - 3, e.y1 - 3);
        const uint8_t* left = img.At(e.x0 + 10, e.y1 - 3);
        EXPECT_GT(right[2], right[0]);
        EXPECT_GT(left[0], left[2]);
        // The green sight stands above the body's middle (z = 0, 0.5 m of 1.2 from its left) only when shown.
        const uint8_t* top = img.At(e.x0 + (e.x1 - e.x0) * 5 / 12, e.y0 + 2);
        EXPECT_EQ(top[1] > top[0] && top[1] > top[2], c.sightDrawn);
        gl.renderer->DestroyRenderTarget(target);
    }
}

TEST(OffscreenPicture, AMapsGreyboxIsBuiltWithoutItsCeilingsAndABadEntryNamesItsPointer) {
    test::GlTestWindow gl;
    if (!gl) GTEST_SKIP() << gl.why;
    ScratchScene scene(*gl.renderer, test::RepoDataDir());
    std::vector<DataError> errors;
    LooksOptions looks;
    looks.skipMaterials = {"ceiling"};
    const json map = json::parse(R"({"greybox": {"floors": [{"min": [0, 0], "max": [10, 10]}],
        "ceilings": [{"min": [0, 0], "max": [10, 10], "height": 3}]}, "objects": []})");
    ASSERT_TRUE(scene.Load(map, "map.json", looks, errors)) << errors.front().ToString();
    PictureShot shot;
    shot.width = shot.height = 64;
    shot.viewFrom = {0, 1, -0.01f};
    RenderTargetHandle target = DrawPicture(*gl.renderer, scene.Frame(), shot);
    Image img;
    ASSERT_TRUE(gl.renderer->ReadTarget(target, img));
    // Seen from above, the floor's colour and not the ceiling's.
    const uint8_t* middle = img.At(32, 32);
    EXPECT_EQ(middle[3], 255);
    ASSERT_EQ(scene.Frame().draws.size(), 1u) << "the ceiling is left out";

    ScratchScene bad(*gl.renderer, test::RepoDataDir());
    const json broken = json::parse(R"({"greybox": {"floors": [{"min": [0, 0]}]}, "objects": []})");
    EXPECT_FALSE(bad.Load(broken, "broken.json", looks, errors));
    ASSERT_FALSE(errors.empty());
    EXPECT_EQ(errors.front().file, "broken.json");
    EXPECT_EQ(errors.front().pointer.rfind("/greybox/floors/0", 0), 0u) << errors.front().pointer;
}
