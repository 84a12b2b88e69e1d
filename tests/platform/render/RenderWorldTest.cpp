// The component layer over the null renderer: what a world turns into a frame.
#include <gtest/gtest.h>

#include "platform/core/Reflect.h"
#include "platform/fx/FxTypes.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/NullRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/RenderService.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/RenderTypes.h"
#include "support/TestWorld.h"

using namespace kestrel;
using kestrel::test::TestWorld;

namespace {

/// Moves its object one metre along x in every fixed step, as a physics body would.
class StepMover final : public Component {
public:
    // One metre a step lets a test read the number of steps off x.
    void FixedUpdate() override { transform().SetPosition(transform().position() + Vec3{1, 0, 0}); }
};

struct RenderWorld {
    // The renderer outlives the world that draws with it.
    NullRenderer renderer;
    Display display;
    // Declared after the renderer and the display, so it is destroyed before either; the render
    // service is handed both.
    TestWorld tw{TestWorld::Options{1, true}};
    RenderService* render = nullptr;

    RenderWorld() {
        RegisterRenderTypes(tw.types());
        // StepMover is local to these tests, so RegisterRenderTypes cannot cover it.
        tw.Register<StepMover>();
        // The camera tests rely on this 800 x 600 size when they compare pixel widths and screen
        // points.
        display.SetScreenSize({800, 600}, {800, 600});
        render = &tw->AddService<RenderService>(renderer, display);
    }
    GameObject& Add(const std::string& name, Vec3 pos, bool isStatic = false) {
        GameObject* go = tw->CreateGameObject(name);
        go->isStatic = isStatic;
        go->transform().SetPosition(pos);
        return *go;
    }
};

// Resolves the name to a handle through the service and compares handles. A merged batch is a
// single draw, so it adds one however many objects went into it.
size_t CountMaterial(const RenderFrame& f, RenderService& s, const char* name) {
    size_t n = 0;
    for (const DrawItem& d : f.draws) n += d.material == s.NamedMaterial(name) ? 1 : 0;
    return n;
}

} // namespace

TEST(RenderWorld, EnabledComponentsBecomeTheFrame) {
    RenderWorld w;
    GameObject& cam = w.Add("Cam", {0, 1, -5});
    cam.tag = "MainCamera";
    Camera* camera = cam.AddComponent<Camera>();
    camera->desc.fieldOfView = 50;
    camera->desc.farClip = 35;
    GameObject& crate = w.Add("Crate", {0, 0.5f, 0});
    // A layer other than the default shows that the object's own layer reaches the draw item.
    crate.SetLayer(14);
    crate.AddComponent<MeshRenderer>()->material = "crate";
    GameObject& lamp = w.Add("Lamp", {0, 3, 0});
    lamp.AddComponent<Light>()->desc.range = 4;
    RenderSettings* settings = w.Add("Settings", {}).AddComponent<RenderSettings>();
    settings->ambientColor = {0.1f, 0.1f, 0.1f, 1};
    settings->fog = false;
    settings->skybox = SkyMaterial::Night();
    w.tw.Step();

    const RenderFrame& f = w.render->BuildFrame(w.tw.world());
    ASSERT_EQ(f.cameras.size(), 1u);
    EXPECT_EQ(f.cameras[0].desc.fieldOfView, 50);
    EXPECT_EQ(f.cameras[0].desc.farClip, 35);
    ASSERT_EQ(f.draws.size(), 1u);
    EXPECT_EQ(f.draws[0].layer, 14u);
    EXPECT_EQ(CountMaterial(f, *w.render, "crate"), 1u);
    ASSERT_EQ(f.lights.size(), 1u);
    EXPECT_EQ(f.lights[0].position, (Vec3{0, 3, 0}));
    EXPECT_EQ(f.environment.ambient, (Color{0.1f, 0.1f, 0.1f, 1}));
    EXPECT_EQ(f.environment.sky.mode, SkyMode::Night);
    EXPECT_EQ(f.environment.fog.mode, FogMode::Off);
    // Main is expected to find the camera whose object was tagged MainCamera above.
    EXPECT_EQ(Camera::Main(w.tw.world()), camera);

    // Switched off, destroyed or deactivated: gone from the next frame.
    crate.SetActive(false);
    // The three objects leave by different routes: the crate's object is deactivated, the lamp
    // keeps its object but loses its light, and the camera's object is destroyed.
    lamp.GetComponent<Light>()->SetEnabled(false);
    w.tw->Destroy(&cam);
    w.tw.Step();
    const RenderFrame& g = w.render->BuildFrame(w.tw.world());
    EXPECT_TRUE(g.draws.empty());
    EXPECT_TRUE(g.lights.empty());
    EXPECT_TRUE(g.cameras.empty());
}

TEST(RenderWorld, PosesMovedByFixedStepsAreBlendedAndOthersAreNot) {
    RenderWorld w;
    GameObject& body = w.Add("Body", {0, 0, 0});
    body.AddComponent<StepMover>();
    body.AddComponent<MeshRenderer>();
    GameObject& still = w.Add("Still", {5, 0, 0});
    still.AddComponent<MeshRenderer>();
    w.tw.Frames(2, 0.02f);      // two steps: x = 1, then 2
    // A 0.01 s frame is half of the 0.02 s step, so no FixedUpdate runs and the interpolation
    // factor becomes 0.5.
    w.tw.Frames(1, 0.01f);      // half a step more, no step
    ASSERT_NEAR(w.tw->time().fixedInterpolation(), 0.5f, 1e-4f);
    const RenderFrame& f = w.render->BuildFrame(w.tw.world());
    ASSERT_EQ(f.draws.size(), 2u);
    // Draw items carry no object name here, so the draw is found by its translation, held in
    // column 3 of the matrix. A blended pose may trail the object by up to one step of 1 m, hence
    // the 1.01 tolerance in x; Body at 2 and Still at 5 are far enough apart not to be confused. A
    // result of -100 means no draw matched.
    auto xOf = [&](const char* name) {
        const Vec3 want = w.tw->Find(name)->transform().position();
        for (const DrawItem& d : f.draws)
            if (std::fabs(d.world.At(2, 3) - want.z) < 1e-4f && std::fabs(d.world.At(0, 3) - want.x) < 1.01f) return d.world.At(0, 3);
        return -100.0f;
    };
    // The last two steps left x at 1 and 2, so the blend is 1 + 0.5 x (2 - 1) = 1.5.
    EXPECT_NEAR(xOf("Body"), 1.5f, 1e-4f); // halfway from the step before to the last step
    EXPECT_NEAR(xOf("Still"), 5.0f, 1e-4f);
    // Moved outside the fixed step (a teleport in Update): drawn where it is now.
    body.transform().SetPosition({10, 0, 0});
    // No step runs between the teleport and this frame, so the interpolation factor is still 0.5;
    // a blend would put the body somewhere short of 10.
    const RenderFrame& g = w.render->BuildFrame(w.tw.world());
    bool found = false;
    for (const DrawItem& d : g.draws) found = found || std::fabs(d.world.At(0, 3) - 10.0f) < 1e-4f;
    EXPECT_TRUE(found);
}

TEST(RenderWorld, StaticMeshesMergeIntoBatchesThatShrinkWhenOneGoes) {
    RenderWorld w;
    std::vector<GameObject*> walls;
    for (int i = 0; i < 6; ++i) {
        GameObject& g = w.Add("Wall", {float(i) * 2.0f, 1.5f, 0}, true);
        // Each wall is 2 m wide and they stand 2 m apart, so the six touch and cover x from -1 to
        // 11.
        g.AddComponent<MeshRenderer>()->size = {2, 3, 0.2f};
        walls.push_back(&g);
    }
    GameObject& glass = w.Add("Glass", {0, 1, 2}, true);
    glass.AddComponent<MeshRenderer>()->material = "glass"; // transparent: stays out of batches
    w.Add("Prop", {0, 0, 3}).AddComponent<MeshRenderer>();   // not static
    // Batches are built on request here, once all the static objects are in place.
    w.render->RebuildStaticBatches(w.tw.world());
    ASSERT_EQ(w.render->staticBatches().size(), 1u);
    EXPECT_EQ(w.render->staticBatches()[0].sources.size(), 6u);
    EXPECT_EQ(w.render->BuildFrame(w.tw.world()).draws.size(), 3u); // the batch, the glass, the prop

    // This wall covers x from 3 to 5, inside the row, so its loss leaves a gap but does not move
    // the ends.
    w.tw->Destroy(walls[2]);
    w.tw.Step();
    const RenderFrame& f = w.render->BuildFrame(w.tw.world());
    EXPECT_EQ(f.draws.size(), 3u);
    // The batch has dropped its source without a second call to RebuildStaticBatches.
    EXPECT_EQ(w.render->staticBatches()[0].sources.size(), 5u);
    // The merged mesh lost the destroyed wall's 24 vertices.
    auto bounds = w.renderer.MeshBounds(w.render->staticBatches()[0].mesh);
    ASSERT_TRUE(bounds);
    // The end walls still reach from -1 to 11, so the width stays 12 and shows that the other
    // walls kept their places.
    EXPECT_NEAR(bounds->size().x, 12.0f, 1e-4f);
}

TEST(RenderWorld, CameraComponentMathsMatchesThePureFunctions) {
    RenderWorld w;
    GameObject& go = w.Add("Cam", {1, 2, 3});
    go.transform().SetRotation(Quat::Euler(10, 30, 0));
    Camera* cam = go.AddComponent<Camera>();
    const Vec3 p{4, 1, 12};
    // The z of the result matters as well: x and y on the screen name only a ray, and
    // ScreenToWorldPoint below needs the depth to get back to p.
    Vec3 s = cam->WorldToScreenPoint(p);
    Vec3 expect = WorldToScreenPoint(cam->View(), {800, 600}, p);
    EXPECT_NEAR(s.x, expect.x, 1e-3f);
    EXPECT_NEAR(s.y, expect.y, 1e-3f);
    EXPECT_EQ(cam->pixelWidth(), 800);
    Ray centre = cam->ViewportPointToRay({0.5f, 0.5f});
    // Both vectors have unit length, so a dot product of 1 means that the ray through the middle
    // of the view runs along the camera's forward axis.
    EXPECT_NEAR(Vec3::Dot(centre.direction, go.transform().forward()), 1.0f, 1e-5f);
    Vec3 back = cam->ScreenToWorldPoint(s);
    EXPECT_NEAR((back - p).Magnitude(), 0.0f, 2e-3f);
    // A texture target sizes the maths instead of the screen.
    RenderTargetDesc td;
    td.width = 64;
    td.height = 32;
    cam->desc.target = w.renderer.CreateRenderTarget(td);
    EXPECT_EQ(cam->pixelWidth(), 64);
    // 64 / 32 gives 2, where the 800 x 600 screen would give about 1.33.
    EXPECT_NEAR(cam->aspect(), 2.0f, 1e-5f);
}

TEST(RenderWorld, TheGreyboxSceneLoadsAndReadsAsARoom) {
    RenderWorld w;
    // The scene also uses effect components, so their types must be registered before it is
    // loaded.
    RegisterFxTypes(w.tw.types());
    auto r = w.tw.LoadScene(std::string("Greybox"));
    ASSERT_TRUE(r.ok()) << r.FirstError();
    w.tw.Step(3);
    const RenderFrame& f = w.render->BuildFrame(w.tw.world());
    ASSERT_EQ(f.cameras.size(), 1u);
    EXPECT_EQ(f.lights.size(), 4u); // sun, two lamps, the door spot
    EXPECT_EQ(f.texts.size(), 2u);
    EXPECT_EQ(f.lines.size(), 1u);
    EXPECT_FALSE(f.particles.empty());
    // Walls, floors and frames merged; props and markers one by one.
    EXPECT_GE(w.render->staticBatches().size(), 4u);
    // An upper bound rather than an exact count: it fails if the static geometry stops merging,
    // yet leaves room for small changes to the scene.
    EXPECT_LT(f.draws.size(), 40u);
    EXPECT_GT(CountMaterial(f, *w.render, "crate"), 0u);
    // Glass is transparent and stays out of the batches, so it must show up as draws of its own.
    EXPECT_GT(CountMaterial(f, *w.render, "glass"), 0u);
    EXPECT_GT(CountMaterial(f, *w.render, "door"), 0u);
}

TEST(RenderWorld, AnEffectPrewarmedWhileTheMapLoadsShowsWhatAnUnwarmedOneShows) {
    // Two worlds built alike, so the emitters share their creation ids and seeds; only one of them
    // sets its effect up before it first wakes, as a pooled copy does.
    auto showings = [](bool prewarm) {
        // A fresh world for each call gives both runs the same creation order, which the ids and
        // seeds depend on.
        TestWorld tw;
        RegisterRenderTypes(tw.types());
        GameObject* go = tw->CreateGameObject("Sparks");
        // Deactivated before the component is added, so that the system does not wake until the
        // first showing and Prewarm really comes first.
        go->SetActive(false);
        auto* ps = go->AddComponent<ParticleSystem>();
        ps->burstCount = 10;
        ps->rateOverTime = 20.0f;
        // A range of speeds makes the positions depend on the random numbers drawn, so a seed or a
        // draw out of step shows up in the comparison.
        ps->startSpeed = {2, 6};
        // The cap is close to the burst of 10 plus what the rate adds, so the run stays small.
        ps->maxParticles = 16;
        if (prewarm) ps->Prewarm();
        std::vector<Vec3> seen;
        // The second showing reuses the same component, which catches state that the first one or
        // the prewarm leaves behind.
        for (int showing = 0; showing < 2; ++showing) {
            go->SetActive(true);
            tw.Step(10);
            EXPECT_GT(ps->particleCount(), 0u);
            for (const Particle& p : ps->simulation().Particles()) seen.push_back(p.position);
            go->SetActive(false);
            // Passing true also clears the live particles, so the next showing starts empty.
            ps->Stop(true);
        }
        return seen;
    };
    const std::vector<Vec3> cold = showings(false), warm = showings(true);
    ASSERT_EQ(warm.size(), cold.size());
    // Compared exactly, with no tolerance: equal seeds and equal steps must run the same
    // arithmetic.
    for (size_t i = 0; i < cold.size(); ++i) EXPECT_EQ(warm[i], cold[i]) << i;
}
