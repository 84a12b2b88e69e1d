#include "platform/render/WindowedRun.h"

#include <cstdio>

#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/input/InputService.h"
#include "platform/render/GlRenderer.h"
#include "platform/render/NullRenderer.h"
#include "platform/render/RenderService.h"

namespace kestrel {

int RunWindowed(World& world, const WindowedOptions& options) {
    WindowOptions wo = options.window;
    const bool screenshot = !options.loop.screenshotPath.empty();
    if (screenshot) {
        // Nobody watches a screenshot run: SDL's offscreen driver will do when there is no display.
        wo.allowOffscreen = true;
        wo.hidden = true;
    }
    std::unique_ptr<Window> window;
    std::unique_ptr<Renderer> renderer;
    std::string why = "--headless given";
    if (!options.headless) {
        window = Window::Open(wo, &why);
        if (window) {
            std::unique_ptr<GlRenderer> gl = GlRenderer::Create(&why);
            if (gl) {
                log::Info("render: {} ({}, {})", gl->DeviceName(), gl->IsEs() ? "GLSL 300 es" : "GLSL 330",
                          window->VideoDriver());
                renderer = std::move(gl);
            } else {
                window.reset();
            }
        }
    }
    if (!renderer) {
        std::fprintf(stderr, "kestrel: %s; running headless with the null renderer\n", why.c_str());
        if (screenshot) return 1;
        renderer = std::make_unique<NullRenderer>();
    }

    Display display;
    display.SetTargetFrameRate(world.time().targetFrameRate());
    display.SetVsync(wo.vsync);
    display.SetHasWindow(window != nullptr && !screenshot);
    RenderService& render = world.AddService<RenderService>(*renderer, display);
    render.Attach(world);
    render.RebuildStaticBatches(world);
    InputService* input = world.GetService<InputService>();
    if (!input && window) input = &AttachInput(world);
    if (options.onReady) options.onReady(window.get(), render);

    LoopHooks hooks;
    hooks.onPlatformEvent = [&](const PlatformEvent& e) {
        if (options.takeEvent && options.takeEvent(e)) return;
        if (input) input->devices().HandleEvent(e, world.input());
        if (e.kind == PlatformEvent::Kind::FocusLost) world.input().ReleaseAll();
        if (options.onPlatformEvent) options.onPlatformEvent(e);
    };
    hooks.update = [&](double dt) {
        world.Frame(float(dt));
        // Game code sets the rate through the world's clock; the loop paces by the display's.
        display.SetTargetFrameRate(world.time().targetFrameRate());
    };
    hooks.draw = [&](Renderer&) { render.Draw(world); };
    hooks.drawOverlay = options.drawOverlay;
    hooks.shouldQuit = [&] { return world.quitRequested(); };

    LoopOptions lo = options.loop;
    if ((!window || screenshot) && lo.frames <= 0) {
        // Headless, or a picture with no frame count: a fixed span of simulated time, so the run ends.
        const float fps = float(display.TargetFrameRate() > 0 ? display.TargetFrameRate() : 60);
        lo.frames = std::max(1, int(options.headlessSeconds * fps + 0.5f));
        lo.fixedFrameTime = true;
    }
    const int rc = RunFrameLoop(window.get(), *renderer, display, hooks, lo);
    if (display.QuitRequested()) world.RequestQuit();
    // The world outlives this call; its render service must not keep the GL renderer's objects.
    render.ReleaseRenderer();
    return rc;
}

} // namespace kestrel
