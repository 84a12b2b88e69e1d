#include "platform/render/FrameLoop.h"

#include <chrono>
#include <thread>

#include "platform/core/Log.h"

namespace kestrel {
namespace {

using Clock = std::chrono::steady_clock;

/// What the loop last asked of the window, so a change the player made to it (F11, dragging its
/// edge) is kept instead of being undone the next frame.
struct Applied {
    bool vsync = true;
    bool fullscreen = false;
    PixelSize size{0, 0};
};

void ApplyDisplay(Window* window, Renderer& renderer, Display& display, Applied& applied) {
    if (window) {
        if (window->IsFullscreen() != applied.fullscreen) display.SetFullscreenState(window->IsFullscreen());
        const bool exclusive = display.Fullscreen() && display.Exclusive();
        if (display.Fullscreen() != window->IsFullscreen() || exclusive != window->IsExclusive())
            window->SetFullscreen(display.Fullscreen(), display.Exclusive());
        display.SetFullscreenState(window->IsFullscreen());
        applied.fullscreen = window->IsFullscreen();
        if (!window->IsFullscreen() && !(display.RequestedWindowSize() == applied.size)) {
            applied.size = display.RequestedWindowSize();
            window->SetSize(applied.size);
        }
        if (display.Vsync() != applied.vsync) {
            applied.vsync = display.Vsync();
            window->SetVsync(applied.vsync);
        }
        display.SetScreenSize(window->DrawableSize(), window->NativeSize());
    }
    renderer.SetQuality(display.CurrentQuality());
    renderer.SetOutputSize({display.ScreenWidth(), display.ScreenHeight()}, display.RenderResolution());
}

} // namespace

int RunFrameLoop(Window* window, Renderer& renderer, Display& display, const LoopHooks& hooks, const LoopOptions& options) {
    Applied applied{display.Vsync(), window && window->IsFullscreen(), {0, 0}};
    bool paused = false;
    int frame = 0;
    auto last = Clock::now();
    auto nextFrame = last;
    ApplyDisplay(window, renderer, display, applied);

    while (true) {
        if (window) {
            WindowEvents ev = window->Poll(hooks.onPlatformEvent);
            if (ev.quit) break;
            if (options.pauseOnFocusLoss && options.frames == 0) {
                if (ev.focusLost) paused = true;
                if (ev.focusGained) paused = false;
            }
            if (paused) {
                // Nothing moves while the game is in the background, and it costs no CPU.
                window->WaitForEvent(100);
                last = Clock::now();
                nextFrame = last;
                continue;
            }
        }
        ApplyDisplay(window, renderer, display, applied);

        const int fps = display.TargetFrameRate();
        auto now = Clock::now();
        double dt = std::chrono::duration<double>(now - last).count();
        last = now;
        if (options.fixedFrameTime || frame == 0) dt = 1.0 / double(fps > 0 ? fps : 60);
        // A debugger stop or a long load must not turn into one huge simulation step.
        dt = std::min(dt, 0.25);

        if (hooks.update) hooks.update(dt);
        if (hooks.draw) hooks.draw(renderer);
        if (hooks.drawOverlay && window) hooks.drawOverlay();
        ++frame;

        const bool lastFrame = options.frames > 0 && frame >= options.frames;
        // A run that ends before its last frame (the mission ended, the game quit) still leaves its picture.
        const bool ending = lastFrame || display.QuitRequested() || (hooks.shouldQuit && hooks.shouldQuit());
        if (ending && !options.screenshotPath.empty()) {
            Image img;
            std::string error;
            if (!window || !renderer.ReadPixels(img)) {
                log::Error("screenshot: nothing was drawn (the {} renderer has no picture)", renderer.Name());
                return 1;
            }
            if (!WritePng(options.screenshotPath, img, &error)) {
                log::Error("screenshot: {}", error);
                return 1;
            }
            log::Info("screenshot: wrote {} ({}x{}, frame {})", options.screenshotPath, img.width, img.height, frame);
        }
        if (window) window->Swap();
        if (ending) break;

        // Pace to the target rate; with a frame limit and no window there is nobody to pace for.
        const bool pace = fps > 0 && !(options.frames > 0 && !window) && !options.fixedFrameTime;
        if (pace) {
            nextFrame += std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / fps));
            auto t = Clock::now();
            if (nextFrame > t) std::this_thread::sleep_until(nextFrame);
            else if (t - nextFrame > std::chrono::milliseconds(100)) nextFrame = t; // fell behind: do not sprint
        }
    }
    return 0;
}

} // namespace kestrel
