/*
 * Opens an SDL window with an OpenGL context and wraps its events, sizes, full-screen state and
 * buffer swaps. Opening first settles which video driver is acceptable, then tries two context
 * profiles, and hands out a window only once a context exists. Polling and the full-screen setters
 * share the stored mode flags, so the F11 toggle and calls from code work from the same state.
 */
#include "platform/render/Window.h"

#include <SDL2/SDL.h>

#include <cstdlib>
#include <cstring>

namespace kestrel {
namespace {

// A variable that is set but empty counts as unset.
bool EnvSet(const char* name) {
    const char* v = std::getenv(name);
    return v && *v;
}

SDL_Window* Sdl(void* window) { return static_cast<SDL_Window*>(window); }

} // namespace

std::unique_ptr<Window> Window::Open(const WindowOptions& options, std::string* error) {
    auto fail = [&](std::string why) {
        if (error) *error = std::move(why);
        return nullptr;
    };
    const bool driverChosen = EnvSet("SDL_VIDEODRIVER");
    const bool displayKnown = EnvSet("DISPLAY") || EnvSet("WAYLAND_DISPLAY");
    if (!driverChosen && !displayKnown) {
        if (!options.allowOffscreen) return fail("no display (DISPLAY and WAYLAND_DISPLAY are unset)");
        // The hint has to come before the video subsystem starts, since SDL picks its driver
        // there.
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return fail(std::string("no display: ") + SDL_GetError());
    const char* driver = SDL_GetCurrentVideoDriver();
    // SDL quietly falls back to its offscreen driver; a player would then stare at nothing.
    if (driver && std::strcmp(driver, "offscreen") == 0 && !options.allowOffscreen &&
        !(driverChosen && std::strcmp(std::getenv("SDL_VIDEODRIVER"), "offscreen") == 0)) {
        // No Window object exists yet to undo the initialisation, so it is balanced here.
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return fail("no display (only SDL's offscreen driver is available)");
    }

    // The constructor is private, so std::make_unique cannot be used.
    std::unique_ptr<Window> w(new Window());
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.resizable) flags |= SDL_WINDOW_RESIZABLE;
    if (options.hidden) flags |= SDL_WINDOW_HIDDEN;
    // Hidden wins over full screen.
    if (options.fullscreen && !options.hidden) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;

    for (int attempt = 0; attempt < 2 && !w->context_; ++attempt) {
        // The preferred profile goes first and the other is the fallback: with preferEs false,
        // attempt 0 asks for GL 3.3 core and attempt 1 for ES 3.0; with it true the order swaps.
        const bool es = (attempt == 0) == options.preferEs;
        // Attributes must be set before the window is created, because SDL uses them to choose its
        // pixel format. That is also why a second attempt needs a new window and not just another
        // context.
        SDL_GL_ResetAttributes();
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, es ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, es ? 0 : 3);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
        if (w->window_) SDL_DestroyWindow(Sdl(w->window_));
        w->window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                      std::max(64, options.width), std::max(64, options.height), flags);
        if (!w->window_) continue;
        w->context_ = SDL_GL_CreateContext(Sdl(w->window_));
        w->es_ = es;
    }
    if (!w->window_) {
        // The error text is copied before the teardown, whose own SDL calls could replace it.
        std::string why = std::string("cannot create a window: ") + SDL_GetError();
        w.reset();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return fail(why);
    }
    if (!w->context_) {
        std::string why = std::string("no OpenGL 3.3 or ES 3.0 context: ") + SDL_GetError();
        w.reset();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return fail(why);
    }
    SDL_GL_MakeCurrent(Sdl(w->window_), w->context_);
    w->fullscreen_ = (flags & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    // The swap interval applies to the current context, so this must follow SDL_GL_MakeCurrent.
    w->SetVsync(options.vsync);
    return w;
}

// The context goes before the window it was made for, and the video subsystem last.
Window::~Window() {
    if (context_) SDL_GL_DeleteContext(context_);
    if (window_) {
        SDL_DestroyWindow(Sdl(window_));
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
}

// Window state is updated before an event is forwarded, so a receiver of the F11 key already sees
// the new mode. F11 itself is forwarded too.
WindowEvents Window::Poll(const std::function<void(const PlatformEvent&)>& forward) {
    WindowEvents out;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
        case SDL_QUIT: out.quit = true; break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_RESIZED)
                out.resized = true;
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) out.focusLost = true;
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) out.focusGained = true;
            if (e.window.event == SDL_WINDOWEVENT_CLOSE) out.quit = true;
            break;
        case SDL_KEYDOWN:
            // Key repeats are ignored, or holding F11 would flip the mode again and again.
            if (e.key.keysym.scancode == SDL_SCANCODE_F11 && !e.key.repeat) {
                SetFullscreen(!fullscreen_);
                out.resized = true;
            }
            break;
        default: break;
        }
        if (forward) forward(PlatformEventFromNative(&e));
    }
    return out;
}

// With a null event pointer SDL leaves the event in the queue, so the next Poll still receives it.
void Window::WaitForEvent(int ms) { SDL_WaitEventTimeout(nullptr, ms); }

void Window::Swap() { SDL_GL_SwapWindow(Sdl(window_)); }

PixelSize Window::DrawableSize() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(Sdl(window_), &w, &h);
    // Never below 1 by 1, so an aspect ratio can be computed without dividing by zero.
    return {std::max(1, w), std::max(1, h)};
}

PixelSize Window::Size() const {
    int w = 0, h = 0;
    SDL_GetWindowSize(Sdl(window_), &w, &h);
    return {std::max(1, w), std::max(1, h)};
}

PixelSize Window::NativeSize() const {
    SDL_DisplayMode mode;
    int index = SDL_GetWindowDisplayIndex(Sdl(window_));
    // If the display or its mode cannot be queried, the drawable size stands in for the desktop's.
    if (index >= 0 && SDL_GetDesktopDisplayMode(index, &mode) == 0) return {mode.w, mode.h};
    return DrawableSize();
}

void Window::SetFullscreen(bool on) { SetFullscreen(on, exclusive_); }

void Window::SetFullscreen(bool on, bool exclusive) {
    const Uint32 flags = !on ? 0u : exclusive ? Uint32(SDL_WINDOW_FULLSCREEN) : Uint32(SDL_WINDOW_FULLSCREEN_DESKTOP);
    // The flags change only when SDL accepts the switch; after a failure they still describe the
    // earlier mode.
    if (SDL_SetWindowFullscreen(Sdl(window_), flags) == 0) {
        fullscreen_ = on;
        exclusive_ = on && exclusive;
    }
}

void Window::SetSize(PixelSize size) {
    // Ignored in full screen and for sizes that are not positive.
    if (fullscreen_ || size.width <= 0 || size.height <= 0) return;
    int w = 0, h = 0;
    SDL_GetWindowSize(Sdl(window_), &w, &h);
    if (w != size.width || h != size.height) SDL_SetWindowSize(Sdl(window_), size.width, size.height);
}

void Window::SetVsync(bool on) {
    // Adaptive vsync first where the driver has it, so a late frame tears instead of halving the rate.
    if (on && SDL_GL_SetSwapInterval(-1) == 0) return;
    // Reached when vsync is off or the driver refuses the adaptive mode; 1 waits for each vertical
    // refresh, 0 does not wait.
    SDL_GL_SetSwapInterval(on ? 1 : 0);
}

void Window::SetMouseCaptured(bool captured) { SDL_SetRelativeMouseMode(captured ? SDL_TRUE : SDL_FALSE); }

const char* Window::VideoDriver() const { return SDL_GetCurrentVideoDriver(); }

} // namespace kestrel
