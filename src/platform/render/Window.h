#pragma once
// The SDL2 window with its GL context. Opening fails cleanly (null plus a reason) when there is no
// display, so callers can fall back to the null renderer instead of crashing.
#include <functional>
#include <memory>
#include <string>

#include "platform/input/PlatformEvent.h"
#include "platform/render/CameraMath.h"

namespace kestrel {

struct WindowOptions {
    std::string title = "Kestrel";
    int width = 1280, height = 720; ///< pixels
    bool resizable = true;
    bool fullscreen = false;        ///< desktop-sized borderless full screen
    bool vsync = true;
    bool hidden = false;            ///< never shown (screenshots, tests)
    /// Accept SDL's offscreen driver when no display server is reachable; only wanted when nobody
    /// needs to see the window (screenshots).
    bool allowOffscreen = false;
    bool preferEs = false;          ///< try an OpenGL ES 3.0 context before GL 3.3 core
};

struct WindowEvents {
    bool quit = false;
    bool resized = false;
    bool focusLost = false;
    bool focusGained = false;
};

class Window {
public:
    /// Null with `error` set ("no display", "no OpenGL 3.3 or ES 3.0 context: ...").
    static std::unique_ptr<Window> Open(const WindowOptions& options, std::string* error);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    /// Drains the event queue: F11 toggles full screen here, every event also goes to `forward`
    /// (input backends, the UI).
    WindowEvents Poll(const std::function<void(const PlatformEvent&)>& forward = {});
    /// Waits up to `ms` for an event; used while paused so an unfocused game sleeps.
    void WaitForEvent(int ms);
    void Swap();

    PixelSize DrawableSize() const;
    /// Size in window pixels, the space of mouse positions (smaller than the drawable on a high-DPI screen).
    PixelSize Size() const;
    /// Size of the desktop the window is on.
    PixelSize NativeSize() const;
    void SetFullscreen(bool on);
    /// Full screen at the desktop's own mode (`exclusive`) or as a desktop-sized borderless window.
    void SetFullscreen(bool on, bool exclusive);
    bool IsExclusive() const { return exclusive_; }
    /// Resizes a window that is not full screen; pixels.
    void SetSize(PixelSize size);
    bool IsFullscreen() const { return fullscreen_; }
    void SetVsync(bool on);
    /// Hides the cursor and reports relative motion (mouse look).
    void SetMouseCaptured(bool captured);
    const char* VideoDriver() const;
    bool IsEs() const { return es_; }
    /// The SDL window, for the platform's back ends (the ImGui layer).
    void* NativeHandle() const { return window_; }
    void* GlContext() const { return context_; }

private:
    Window() = default;
    void* window_ = nullptr; ///< SDL_Window*
    void* context_ = nullptr;
    bool fullscreen_ = false;
    bool exclusive_ = false;
    bool es_ = false;
};

} // namespace kestrel
