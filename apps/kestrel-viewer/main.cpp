// kestrel-viewer: the greybox room through the engine's renderer, windowed or to a PNG.
//   kestrel-viewer [--screenshot FILE --frames N] [--headless] [--post NAME] [--quality N]
//   kestrel-viewer --scene NAME [--data DIR]   a data scene through the world's render components
// Keys: WASD move, mouse look (click to capture, Esc to release), Space/E up, Ctrl/Q down, Shift fast,
// 1-6 toggle grading, vignette, bloom, lens distortion, glitch, blur; N night; F11 full screen.
#include <SDL2/SDL.h>

#include <CLI/CLI.hpp>
#include <cstdio>
#include <memory>

#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/fx/FxTypes.h"
#include "platform/render/RenderTypes.h"
#include "platform/render/WindowedRun.h"
#include "platform/render/FlyCamera.h"
#include "platform/render/FrameLoop.h"
#include "platform/render/GlRenderer.h"
#include "platform/render/GreyboxRoom.h"
#include "platform/render/NullRenderer.h"
#include "platform/render/PostProfile.h"

using namespace kestrel;

namespace {

// Starts from the PostProfile defaults and sets just what the named look needs. A name that
// matches no branch, "none" included, returns those defaults with the name filled in and reports
// no error.
PostProfile NamedProfile(const std::string& name) {
    PostProfile p;
    p.name = name;
    if (name == "nightvision") {
        // Positional values follow the declaration order of the grading struct, so a member
        // inserted there would shift every value after it.
        p.colorGrading = {true, 1.0f, 20.0f, -100.0f, {0.35f, 1.0f, 0.4f, 1}, {0.0f, 0.05f, 0.0f, 0}};
        p.vignette.enabled = true;
        p.vignette.intensity = 0.5f;
        p.bloom.enabled = true;
    } else if (name == "bodycam") {
        p.lensDistortion.enabled = true;
        p.lensDistortion.intensity = 50.0f;
        p.lensDistortion.xMultiplier = p.lensDistortion.yMultiplier = 0.8f;
        p.glitch.enabled = true;
        p.glitch.scanLineJitter = 0.15f;
        p.glitch.colorDrift = 0.05f;
        p.vignette.enabled = true;
    } else if (name == "blur") {
        p.blur.enabled = true;
        p.blur.radius = 6.0f;
    } else if (name == "bloom") {
        p.bloom.enabled = true;
        p.bloom.threshold = 0.7f;
        p.bloom.intensity = 1.0f;
    }
    return p;
}

} // namespace

int main(int argc, char** argv) {
    CLI::App app{"Kestrel renderer viewer"};
    std::string screenshot, post = "none";
    int frames = 0, quality = -1, width = 1280, height = 720;
    bool headless = false, night = false, es = false;
    app.add_option("--screenshot", screenshot, "write the last frame to this PNG");
    app.add_option("--frames", frames, "stop after this many frames");
    app.add_option("--post", post, "post profile: none, nightvision, bodycam, blur, bloom");
    app.add_option("--quality", quality, "quality level (0 no shadows, 1 shadows)");
    app.add_option("--width", width);
    app.add_option("--height", height);
    app.add_flag("--night", night, "night sky");
    app.add_flag("--es", es, "prefer an OpenGL ES 3.0 context");
    app.add_flag("--headless", headless, "no window: the null renderer");
    std::string sceneName, dataDir;
    app.add_option("--scene", sceneName, "a scene of the data folder, drawn through its components");
    app.add_option("--data", dataDir, "data folder (default: KESTREL_DATA_DIR or ./data)");
    CLI11_PARSE(app, argc, argv);
    if (!screenshot.empty() && frames <= 0) frames = 3;

    if (!sceneName.empty()) {
        if (dataDir.empty()) dataDir = std::getenv("KESTREL_DATA_DIR") ? std::getenv("KESTREL_DATA_DIR") : "data";
        TypeRegistry types;
        RegisterRenderTypes(types);
        RegisterFxTypes(types);
        World world(types, WorldOptions{1, dataDir});
        auto loaded = world.LoadSceneNow(sceneName);
        if (!loaded.ok()) {
            std::fprintf(stderr, "kestrel-viewer: %s\n", loaded.FirstError().c_str());
            return 1;
        }
        WindowedOptions wo;
        wo.window.title = "Kestrel viewer: " + sceneName;
        wo.window.width = width;
        wo.window.height = height;
        wo.window.preferEs = es;
        wo.headless = headless;
        wo.loop.frames = frames;
        wo.loop.screenshotPath = screenshot;
        wo.loop.fixedFrameTime = !screenshot.empty();
        return RunWindowed(world, wo);
    }

    WindowOptions wo;
    wo.title = "Kestrel viewer";
    wo.width = width;
    wo.height = height;
    wo.hidden = !screenshot.empty();
    wo.allowOffscreen = !screenshot.empty();
    wo.preferEs = es;
    std::unique_ptr<Window> window;
    std::unique_ptr<Renderer> renderer;
    std::string error;
    if (!headless) window = Window::Open(wo, &error);
    if (window) {
        auto gl = GlRenderer::Create(&error);
        if (gl) {
            log::Info("viewer: {} on {} ({})", gl->IsEs() ? "GLSL 300 es" : "GLSL 330", gl->DeviceName(), window->VideoDriver());
            renderer = std::move(gl);
        } else {
            window.reset();
        }
    }
    if (!renderer) {
        std::fprintf(stderr, "kestrel-viewer: %s; running headless with the null renderer\n",
                     headless ? "--headless given" : error.c_str());
        if (!screenshot.empty()) return 1;
        renderer = std::make_unique<NullRenderer>();
    }

    Display display;
    if (quality >= 0) display.SetQualityLevel(quality);
    GreyboxScene scene = BuildGreyboxRoom(*renderer);
    if (night) {
        scene.environment.sky = SkySettings::NightSky();
        scene.environment.ambient = {0.1f, 0.1f, 0.12f, 1};
        scene.lights[0].intensity = 0.08f;
        scene.lights[0].color = {0.6f, 0.7f, 1.0f, 1};
        scene.environment.fog.color = scene.environment.sky.horizon;
    }
    PostProfile profile = NamedProfile(post);
    FlyCamera fly;
    fly.position = scene.camera.position;
    fly.LookAlong(scene.camera.rotation);
    FlyInput input;
    bool captured = false;
    float time = 0.0f;
    RenderFrame frame;

    LoopHooks hooks;
    hooks.onPlatformEvent = [&](const PlatformEvent& e) {
        using Kind = PlatformEvent::Kind;
        if (e.kind == Kind::MouseMove && captured) {
            input.lookX += e.motion.x;
            input.lookY += e.motion.y;
        }
        if (e.kind == Kind::MouseDown && window && !captured) {
            captured = true;
            window->SetMouseCaptured(true);
        }
        if (e.kind == Kind::KeyDown && !e.repeat) {
            switch (e.key) {
            case KeyCode::Escape:
                if (captured && window) window->SetMouseCaptured(captured = false);
                else display.Quit();
                break;
            case KeyCode::Alpha1: profile.colorGrading.enabled = !profile.colorGrading.enabled; break;
            case KeyCode::Alpha2: profile.vignette.enabled = !profile.vignette.enabled; break;
            case KeyCode::Alpha3: profile.bloom.enabled = !profile.bloom.enabled; break;
            case KeyCode::Alpha4:
                profile.lensDistortion.enabled = !profile.lensDistortion.enabled;
                profile.lensDistortion.intensity = 50.0f;
                break;
            case KeyCode::Alpha5:
                profile.glitch.enabled = !profile.glitch.enabled;
                profile.glitch.scanLineJitter = 0.3f;
                profile.glitch.colorDrift = 0.1f;
                break;
            case KeyCode::Alpha6: profile.blur.enabled = !profile.blur.enabled; break;
            case KeyCode::Alpha0: display.SetQualityLevel(display.QualityLevelIndex() == 0 ? 1 : 0); break;
            default: break;
            }
        }
    };
    hooks.update = [&](double dt) {
        const Uint8* keys = SDL_GetKeyboardState(nullptr);
        if (window && keys) {
            input.forward = float(keys[SDL_SCANCODE_W]) - float(keys[SDL_SCANCODE_S]);
            input.right = float(keys[SDL_SCANCODE_D]) - float(keys[SDL_SCANCODE_A]);
            input.up = float(keys[SDL_SCANCODE_SPACE] || keys[SDL_SCANCODE_E]) -
                       float(keys[SDL_SCANCODE_LCTRL] || keys[SDL_SCANCODE_Q]);
            input.fast = keys[SDL_SCANCODE_LSHIFT];
        }
        fly.Update(input, float(dt));
        input.lookX = input.lookY = 0.0f;
        scene.Simulate(float(dt));
        time += float(dt);
    };
    hooks.draw = [&](Renderer& r) {
        frame.Clear();
        scene.camera.position = fly.position;
        scene.camera.rotation = fly.Rotation();
        scene.camera.post = &profile;
        scene.AppendTo(frame);
        frame.time = time;
        r.Render(frame);
    };
    LoopOptions lo;
    lo.frames = frames;
    lo.screenshotPath = screenshot;
    lo.fixedFrameTime = !screenshot.empty();
    int rc = RunFrameLoop(window.get(), *renderer, display, hooks, lo);
    const RenderStats& s = renderer->LastStats();
    log::Info("viewer: {} draw calls, {} triangles, {} visible, {} culled", s.drawCalls, s.triangles, s.visibleItems, s.culledItems);
    scene.Release(*renderer);
    renderer.reset();
    window.reset();
    return rc;
}
