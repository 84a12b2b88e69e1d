#pragma once
// A hidden GL window for tests: the display if there is one, else SDL's offscreen driver, else an
// Xvfb of our own. Tests skip with the reason when none of them works.
#include <memory>
#include <string>

#include "platform/render/GlRenderer.h"
#include "platform/render/Window.h"

namespace kestrel::test {

struct GlTestWindow {
    std::unique_ptr<Window> window;
    std::unique_ptr<GlRenderer> renderer;
    std::string why; ///< set when there is no GL

    explicit GlTestWindow(int width = 160, int height = 120, bool preferEs = false);
    ~GlTestWindow();
    explicit operator bool() const { return renderer != nullptr; }
};

} // namespace kestrel::test
