// Draws small scenes through the GL backend and checks the picture where the camera maths says
// things should be. Skipped, with the reason, on machines with no way to get a GL context.
#include <gtest/gtest.h>

#include "GlTestWindow.h"
#include "platform/render/FrameLoop.h"
#include "platform/render/GreyboxRoom.h"
#include "platform/render/MeshGen.h"
#include "platform/render/PostProfile.h"
#include "platform/fx/FxTypes.h"
#include "platform/render/RenderService.h"
#include "platform/render/RenderTypes.h"
#include "platform/render/WindowedRun.h"
#include "support/TempDir.h"
#include "support/TestWorld.h"

using namespace kestrel;

#define REQUIRE_GL(gl)                                 \
    do {                                               \
        if (!(gl)) GTEST_SKIP() << (gl).why;           \
    } while (0)

namespace {

struct TestScene {
    Renderer& r;
    RenderFrame frame;
    MeshHandle box, plane;

    explicit TestScene(Renderer& renderer) : r(renderer) {
        box = r.CreateMesh(meshgen::Box());
        plane = r.CreateMesh(meshgen::Plane(20, 20));
        CameraView cam;
        cam.position = {0, 0, -6};
        cam.desc.fieldOfView = 60;
        cam.desc.clear = ClearMode::SolidColor;
        cam.desc.background = {0, 0, 1, 1};
        frame.cameras.push_back(cam);
        frame.environment.ambient = {0.3f, 0.3f, 0.3f, 1};
    }
    MaterialHandle Material(Color c, bool unlit = false) {
        MaterialDesc m;
        m.color = c;
        m.unlit = unlit;
        m.smoothness = 0.0f;
        return r.CreateMaterial(m);
    }
    void Add(MeshHandle mesh, MaterialHandle mat, const Matrix4& world, uint32_t layer = 0) {
        DrawItem d;
        d.mesh = mesh;
        d.material = mat;
        d.world = world;
        d.bounds = TransformBounds(*r.MeshBounds(mesh), world);
        d.layer = layer;
        frame.draws.push_back(d);
    }
    Image Draw() {
        r.Render(frame);
        Image img;
        EXPECT_TRUE(r.ReadPixels(img));
        return img;
    }
    // Colour at the pixel where `world` lands through the first camera (image rows run from the top).
    Color At(const Image& img, const Vec3& world) const {
        Vec3 s = WorldToScreenPoint(frame.cameras[0], r.OutputSize(), world);
        int x = int(s.x), y = img.height - 1 - int(s.y);
        return img.Average(x - 1, y - 1, x + 2, y + 2);
    }
};

bool Near(const Color& c, const Color& want, float eps = 0.08f) {
    return std::fabs(c.r - want.r) < eps && std::fabs(c.g - want.g) < eps && std::fabs(c.b - want.b) < eps;
}

std::string Str(const Color& c) { return std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b); }

} // namespace

TEST(GlRender, ObjectsLandWhereTheCameraMathPutsThem) {
    test::GlTestWindow gl;
    REQUIRE_GL(gl);
    TestScene s(*gl.renderer);
    s.Add(s.box, s.Material(Color::Red(), true), Matrix4::Translate({-1.5f, 0.5f, 0}));
    s.Add(s.box, s.Material(Color::Green(), true), Matrix4::Translate({1.5f, -0.5f, 0}));
    s.Add(s.box, s.Material(Color::White(), true), Matrix4::Translate({0, 0, 0}), 5);
    s.frame.cameras[0].desc.cullingMask = ~(1u << 5);
    Image img = s.Draw();
    // Left of the screen is -x in the left-handed world, up is +y.
    EXPECT_TRUE(Near(s.At(img, {-1.5f, 0.5f, -0.5f}), Color::Red())) << Str(s.At(img, {-1.5f, 0.5f, -0.5f}));
    EXPECT_TRUE(Near(s.At(img, {1.5f, -0.5f, -0.5f}), Color::Green())) << Str(s.At(img, {1.5f, -0.5f, -0.5f}));
    // The white box is on a masked layer and the corners show the background.
    EXPECT_TRUE(Near(s.At(img, {0, 0, -0.5f}), Color::Blue()));
    EXPECT_TRUE(Near(img.Average(0, 0, 4, 4), Color::Blue()));
    EXPECT_TRUE(Near(img.Average(img.width - 4, img.height - 4, img.width, img.height), Color::Blue()));
    // Same mesh, two materials: two instanced calls.
    EXPECT_EQ(gl.renderer->LastStats().drawCalls, 2);
}

TEST(GlRender, SunShadowsFogAndLightsChangeWhatTheyShould) {
    test::GlTestWindow gl;
    REQUIRE_GL(gl);
    TestScene s(*gl.renderer);
    CameraView& cam = s.frame.cameras[0];
    cam.position = {0, 5, -5};
    cam.rotation = Quat::LookRotation(Vec3{0, -5, 5}.Normalized());
    s.Add(s.plane, s.Material({0.8f, 0.8f, 0.8f, 1}), Matrix4::Identity());
    s.Add(s.box, s.Material({0.8f, 0.8f, 0.8f, 1}), Matrix4::TRS({0, 1.5f, 0}, Quat::Identity(), {0.8f, 0.2f, 0.8f}));
    LightDesc sun;
    sun.type = LightType::Directional;
    sun.direction = Vec3::Down();
    sun.intensity = 0.5f; // keeps the lit floor below white so added light shows
    sun.shadows = true;
    s.frame.lights.push_back(sun);
    const Vec3 under{0, 0, 0}, open{2.5f, 0, 0};

    gl.renderer->SetQuality(QualityLevel::Defaults()[1]);
    Image shadowed = s.Draw();
    gl.renderer->SetQuality(QualityLevel::Defaults()[0]);
    Image flat = s.Draw();
    // The floor under the slab darkens only when the quality level has shadows.
    EXPECT_LT(s.At(shadowed, under).r, s.At(shadowed, open).r - 0.3f);
    EXPECT_NEAR(s.At(flat, under).r, s.At(flat, open).r, 0.02f);

    // A red point light brightens red on the floor next to it and nowhere far away.
    LightDesc lamp;
    lamp.position = {2.5f, 0.5f, 0};
    lamp.range = 2.0f;
    lamp.color = Color::Red();
    s.frame.lights.push_back(lamp);
    Image lit = s.Draw();
    EXPECT_GT(s.At(lit, open).r, s.At(flat, open).r + 0.1f);
    EXPECT_NEAR(s.At(lit, open).g, s.At(flat, open).g, 0.02f);
    EXPECT_NEAR(s.At(lit, {-2.5f, 0, 0}).r, s.At(flat, {-2.5f, 0, 0}).r, 0.02f);

    // Linear fog that ends before the floor turns it into the fog colour.
    s.frame.environment.fog = {FogMode::Linear, {1, 0, 1, 1}, 0.5f, 2.0f, 0.0f};
    Image fogged = s.Draw();
    EXPECT_TRUE(Near(s.At(fogged, open), {1, 0, 1, 1})) << Str(s.At(fogged, open));
}

TEST(GlRender, PostProfilesSwapAtRunTime) {
    test::GlTestWindow gl;
    REQUIRE_GL(gl);
    TestScene s(*gl.renderer);
    s.Add(s.box, s.Material(Color::Red(), true), Matrix4::Scale({3, 3, 1}));
    const Vec3 centre{0, 0, -0.5f};
    Image plain = s.Draw();
    ASSERT_TRUE(Near(s.At(plain, centre), Color::Red()));

    PostProfile greenOnly;
    greenOnly.colorGrading.enabled = true;
    greenOnly.colorGrading.filter = {0, 1, 0, 1};
    PostProfile vignette;
    vignette.vignette.enabled = true;
    vignette.vignette.intensity = 1.0f;
    vignette.vignette.color = Color::White();
    s.frame.cameras[0].post = &greenOnly;
    Image graded = s.Draw();
    EXPECT_TRUE(Near(s.At(graded, centre), Color::Black())) << Str(s.At(graded, centre));
    EXPECT_TRUE(Near(graded.Average(0, 0, 4, 4), Color::Black())); // blue background filtered out too
    s.frame.cameras[0].post = &vignette;
    Image vig = s.Draw();
    EXPECT_TRUE(Near(s.At(vig, centre), Color::Red()));
    EXPECT_TRUE(Near(vig.Average(0, 0, 3, 3), Color::White(), 0.15f)) << Str(vig.Average(0, 0, 3, 3));
    // The same profile edited in place, then dropped: back to the plain picture.
    vignette.vignette.enabled = false;
    Image none = s.Draw();
    EXPECT_TRUE(Near(none.Average(0, 0, 4, 4), Color::Blue()));

    // Every effect at once still produces a picture (the passes chain without feedback loops).
    PostProfile all;
    all.colorGrading.enabled = all.vignette.enabled = all.bloom.enabled = true;
    all.lensDistortion.enabled = all.glitch.enabled = all.blur.enabled = true;
    all.lensDistortion.intensity = 40.0f;
    all.glitch.scanLineJitter = 0.5f;
    s.frame.cameras[0].post = &all;
    Image busy = s.Draw();
    EXPECT_GT(s.At(busy, centre).r, 0.5f);
}

TEST(GlRender, ACameraRendersIntoATextureThatAMaterialShows) {
    test::GlTestWindow gl;
    REQUIRE_GL(gl);
    TestScene s(*gl.renderer);
    RenderTargetDesc td;
    td.width = td.height = 64;
    RenderTargetHandle rt = gl.renderer->CreateRenderTarget(td);
    ASSERT_TRUE(rt.valid());
    // The remote camera sees only layer 3, a green box filling its view.
    CameraView remote = s.frame.cameras[0];
    remote.desc.target = rt;
    remote.desc.cullingMask = 1u << 3;
    remote.desc.depth = -1;
    s.frame.cameras.push_back(remote);
    s.Add(s.box, s.Material(Color::Green(), true), Matrix4::TRS({0, 0, 0}, Quat::Identity(), {8, 8, 1}), 3);
    // The screen camera sees a quad on layer 0 showing that texture.
    MaterialDesc screen;
    screen.unlit = true;
    screen.texture = gl.renderer->RenderTargetColor(rt);
    MeshHandle quad = gl.renderer->CreateMesh(meshgen::Quad(2, 2));
    s.frame.cameras[0].desc.cullingMask = 1u << 0;
    s.Add(quad, gl.renderer->CreateMaterial(screen), Matrix4::Translate({0, 0, -2}));
    Image img = s.Draw();
    EXPECT_TRUE(Near(s.At(img, {0, 0, -2}), Color::Green())) << Str(s.At(img, {0, 0, -2}));
    EXPECT_TRUE(Near(img.Average(0, 0, 4, 4), Color::Blue()));
    EXPECT_EQ(gl.renderer->LastStats().cameras, 2);
}

TEST(GlRender, SpritesTextAndLinesReachThePicture) {
    test::GlTestWindow gl;
    REQUIRE_GL(gl);
    TestScene s(*gl.renderer);
    s.frame.environment.fog.mode = FogMode::Off;
    LineItem style;
    style.startWidth = style.endWidth = 0.5f;
    style.startColor = style.endColor = Color::Red();
    const Vec3 line[] = {{-3, 1.2f, 0}, {3, 1.2f, 0}};
    s.frame.AddLine(line, style);
    ParticleSettings ps;
    ps.shape = EmitterShape::Point;
    ps.startSpeed = {0.0f};
    ps.startSize = {1.5f};
    ps.startColor = Color::Green();
    ps.blend = BlendMode::Transparent;
    ParticleSimulation sim(ps);
    sim.Emit(1, Matrix4::Translate({-1.5f, -1, 0}));
    s.frame.AddParticles(sim, Matrix4::Identity(), 0);
    TextItem t;
    t.text = "II";
    t.world = Matrix4::Translate({1.5f, -1, 0});
    t.characterSize = 1.5f;
    t.color = Color::White();
    s.frame.texts.push_back(t);
    DebugLine d;
    d.from = {-3, -2.2f, 0};
    d.to = {3, -2.2f, 0};
    d.color = Color::White();
    s.frame.debugLines.push_back(d);
    Image img = s.Draw();
    EXPECT_TRUE(Near(s.At(img, {0, 1.2f, 0}), Color::Red())) << Str(s.At(img, {0, 1.2f, 0}));
    EXPECT_TRUE(Near(s.At(img, {-1.5f, -1, 0}), Color::Green(), 0.2f)) << Str(s.At(img, {-1.5f, -1, 0}));
    // Text: some white pixels near the label, none in the empty middle.
    Vec3 p = WorldToScreenPoint(s.frame.cameras[0], gl.renderer->OutputSize(), {1.5f, -1, 0});
    int cx = int(p.x), cy = img.height - 1 - int(p.y);
    EXPECT_GT(img.Average(cx - 12, cy - 12, cx + 12, cy + 12).r, 0.15f);
    EXPECT_TRUE(Near(s.At(img, {0, -0.2f, 0}), Color::Blue()));
    EXPECT_GT(s.At(img, {0, -2.2f, 0}).g, 0.3f);
}

TEST(GlRender, BothShaderDialectsBuild) {
    for (bool es : {false, true}) {
        test::GlTestWindow gl(64, 64, es);
        REQUIRE_GL(gl);
        if (gl.window->IsEs() != es) continue; // the driver had only the other kind
        EXPECT_EQ(gl.renderer->IsEs(), es);
        TestScene s(*gl.renderer);
        s.Add(s.box, s.Material(Color::Red(), true), Matrix4::Scale({4, 4, 1}));
        Image img = s.Draw();
        EXPECT_TRUE(Near(s.At(img, {0, 0, -0.5f}), Color::Red())) << (es ? "GLSL 300 es" : "GLSL 330");
    }
}

TEST(GlRender, TheLoopWritesAScreenshotOfTheGreyboxRoom) {
    test::GlTestWindow gl(320, 180);
    REQUIRE_GL(gl);
    test::TempDir dir;
    GreyboxScene room = BuildGreyboxRoom(*gl.renderer);
    Display display;
    RenderFrame frame;
    int updates = 0;
    LoopHooks hooks;
    hooks.update = [&](double dt) {
        room.Simulate(float(dt));
        ++updates;
    };
    hooks.draw = [&](Renderer& r) {
        frame.Clear();
        room.AppendTo(frame);
        r.Render(frame);
    };
    LoopOptions lo;
    lo.frames = 3;
    lo.fixedFrameTime = true;
    lo.screenshotPath = dir.str() + "/shot.png";
    ASSERT_EQ(RunFrameLoop(gl.window.get(), *gl.renderer, display, hooks, lo), 0);
    EXPECT_EQ(updates, 3);
    Image shot;
    ASSERT_TRUE(ReadPng(lo.screenshotPath, shot));
    EXPECT_EQ(shot.width, 320);
    // Not blank: the picture holds many distinct colours, a sky at the top and a floor below.
    std::set<uint32_t> colours;
    for (size_t i = 0; i + 3 < shot.pixels.size(); i += 4 * 7)
        colours.insert(uint32_t(shot.pixels[i]) << 16 | uint32_t(shot.pixels[i + 1]) << 8 | shot.pixels[i + 2]);
    EXPECT_GT(colours.size(), 200u);
    Color top = shot.Average(0, 0, shot.width, 6), bottom = shot.Average(0, shot.height - 20, shot.width, shot.height);
    EXPECT_NE(top.b, bottom.b);
    // Static batching keeps the room to a few dozen draw calls.
    EXPECT_LT(gl.renderer->LastStats().drawCalls, 80);
}

TEST(GlRender, TheGreyboxSceneRunsWindowedToAScreenshot) {
    // Probe first: the run itself cannot tell "no display" from a real failure.
    test::GlTestWindow probe(64, 64);
    REQUIRE_GL(probe);
    probe.renderer.reset();
    probe.window.reset(); // an Xvfb it started stays up for the run
    test::TempDir tmp;
    test::TestWorld tw{test::TestWorld::Options{1, true}};
    RegisterRenderTypes(tw.types());
    RegisterFxTypes(tw.types());
    auto loaded = tw.LoadScene(std::string("Greybox"));
    ASSERT_TRUE(loaded.ok()) << loaded.FirstError();
    WindowedOptions o;
    o.window.width = 320;
    o.window.height = 180;
    o.loop.frames = 4;
    o.loop.fixedFrameTime = true;
    o.loop.screenshotPath = tmp.str() + "/greybox.png";
    ASSERT_EQ(RunWindowed(tw.world(), o), 0);
    Image shot;
    ASSERT_TRUE(ReadPng(o.loop.screenshotPath, shot));
    EXPECT_EQ(shot.width, 320);
    // The sky shows above the open ceiling and the floor below; they differ clearly.
    Color top = shot.Average(0, 0, shot.width, 8), bottom = shot.Average(0, shot.height - 30, shot.width, shot.height);
    EXPECT_GT(top.b, top.r);
    EXPECT_GT(std::fabs(top.b - bottom.b) + std::fabs(top.r - bottom.r), 0.1f);
    // The world lives on after the window closed, drawing to nothing.
    tw.Step(2);
    EXPECT_TRUE(tw->GetService<RenderService>()->renderer().IsNull());
}
