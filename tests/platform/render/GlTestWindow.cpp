/*
 * Opens a hidden window with a GL renderer on it and, when the first attempt to open one fails,
 * starts an Xvfb and tries once more. Construction ends with either a working renderer or a reason
 * in why, so callers test the object before drawing. The id of the started server is shared by all
 * the windows of the process, and the destructor of whichever window goes first ends that server.
 */
#include "GlTestWindow.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

extern char** environ;

namespace kestrel::test {
namespace {

pid_t g_xvfb = 0;

// Starts Xvfb on the first free display number and points DISPLAY at it.
bool StartXvfb() {
    // A server that is already running is reused, so a second window does not start another.
    if (g_xvfb) return true;
    std::error_code ec;
    const char* candidates[] = {"/usr/bin/Xvfb", "/usr/local/bin/Xvfb"};
    const char* exe = nullptr;
    for (const char* c : candidates)
        if (std::filesystem::exists(c, ec)) exe = c;
    if (!exe) return false;
    for (int n = 87; n < 120; ++n) {
        const std::string lock = "/tmp/.X" + std::to_string(n) + "-lock";
        // An X server holds this lock file while it owns the number, so a number with a lock is
        // passed over.
        if (std::filesystem::exists(lock, ec)) continue;
        const std::string display = ":" + std::to_string(n);
        const char* argv[] = {exe, display.c_str(), "-screen", "0", "640x480x24", "-nolisten", "tcp", nullptr};
        pid_t pid = 0;
        if (posix_spawn(&pid, exe, nullptr, nullptr, const_cast<char**>(argv), environ) != 0) return false;
        const std::string socket = "/tmp/.X11-unix/X" + std::to_string(n);
        // Waits up to 60 x 50 ms, three seconds, for the socket, since a client can connect only
        // once it exists.
        for (int i = 0; i < 60; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            if (std::filesystem::exists(socket, ec)) {
                g_xvfb = pid;
                setenv("DISPLAY", display.c_str(), 1);
                return true;
            }
            int status = 0;
            if (waitpid(pid, &status, WNOHANG) == pid) break; // it died (display taken): next number
        }
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
    }
    return false;
}

} // namespace

GlTestWindow::GlTestWindow(int width, int height, bool preferEs) {
    WindowOptions o;
    o.width = width;
    o.height = height;
    o.hidden = true;
    o.resizable = false;
    o.vsync = false;
    o.allowOffscreen = true;
    o.preferEs = preferEs;
    std::string error;
    window = Window::Open(o, &error);
    // The second attempt reuses error, so why reports the last failure.
    if (!window && StartXvfb()) window = Window::Open(o, &error);
    if (!window) {
        why = "no GL window (" + error + ") and no Xvfb";
        return;
    }
    renderer = GlRenderer::Create(&error);
    if (!renderer) {
        why = "GL renderer failed: " + error;
        window.reset();
        return;
    }
    PixelSize size = window->DrawableSize();
    renderer->SetOutputSize(size, size);
}

GlTestWindow::~GlTestWindow() {
    // The renderer goes before the window, as its GL objects belong to that window's context.
    renderer.reset();
    window.reset();
    if (g_xvfb) {
        kill(g_xvfb, SIGTERM);
        waitpid(g_xvfb, nullptr, 0);
        g_xvfb = 0;
        unsetenv("DISPLAY");
    }
}

} // namespace kestrel::test
