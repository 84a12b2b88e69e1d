#pragma once
// The windowed (or headless) main loop: events, simulation, drawing, pacing, pausing while the
// window is in the background, screenshots. It knows nothing of worlds; callers pass hooks.
#include <functional>
#include <string>

#include "platform/render/Display.h"
#include "platform/render/Renderer.h"
#include "platform/render/Window.h"

namespace kestrel {

struct LoopOptions {
    /// Stop after this many frames (0: until quit).
    int frames = 0;
    /// Write the last frame here as PNG before stopping (needs a window).
    std::string screenshotPath;
    /// Step the simulation by exactly 1 / target frame rate each frame, whatever the clock says, so
    /// screenshots and soak runs are repeatable.
    bool fixedFrameTime = false;
    bool pauseOnFocusLoss = true;
};

struct LoopHooks {
    /// Every event of the window, after the window had it (F11, quit, focus).
    std::function<void(const PlatformEvent&)> onPlatformEvent;
    /// Simulation for `dt` seconds of real time (the world runs its fixed steps inside).
    std::function<void(double dt)> update;
    /// Builds and renders the frame.
    std::function<void(Renderer&)> draw;
    /// Drawn after the scene, before the picture is read or shown (the UI).
    std::function<void()> drawOverlay;
    /// Polled after each frame; true ends the loop.
    std::function<bool()> shouldQuit;
};

/// Runs until quit, the frame limit or the window closes. `window` may be null (headless: the null
/// renderer, paced by the target frame rate unless a frame limit is set). Returns 0, or 1 when a
/// requested screenshot could not be written.
int RunFrameLoop(Window* window, Renderer& renderer, Display& display, const LoopHooks& hooks, const LoopOptions& options);

} // namespace kestrel
