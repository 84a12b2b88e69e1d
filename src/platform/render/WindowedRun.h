#pragma once
// `kestrel play` with a window: opens it (or falls back to the null renderer when there is no display),
// installs a RenderService in the world, and runs frames until quit. The simulation steps with the
// world's fixed step inside World::Frame; drawing happens once a frame with interpolated poses.
#include <functional>
#include <string>

#include "platform/render/FrameLoop.h"
#include "platform/render/Window.h"

namespace kestrel {

class World;
class RenderService;

struct WindowedOptions {
    WindowOptions window;
    /// Frame limit and screenshot (`--screenshot FILE --frames N`).
    LoopOptions loop;
    /// No window at all (`--headless`): the null renderer.
    bool headless = false;
    /// Simulated seconds for a headless run, or a screenshot run, without a frame limit.
    float headlessSeconds = 10.0f;
    /// Called once the renderer exists (UI set-up); the window is null when headless.
    std::function<void(Window*, RenderService&)> onReady;
    /// Every event of the window, after the input devices had it (the UI).
    std::function<void(const PlatformEvent&)> onPlatformEvent;
    /// Sees each event first; true keeps it from the devices and onPlatformEvent (an open console
    /// takes the keys it is typed with).
    std::function<bool(const PlatformEvent&)> takeEvent;
    /// Drawn over the scene each frame (the UI).
    std::function<void()> drawOverlay;
};

/// Runs the world until it asks to quit, the window closes or the frame limit is reached. Returns
/// the process exit code: 0, or 1 when a requested screenshot could not be made.
int RunWindowed(World& world, const WindowedOptions& options);

} // namespace kestrel
