#pragma once
// Dear ImGui over the game window: its context, the font bakes, the window and GL back ends, and one
// frame at a time. The app draws the world's UI and its panels through here and UiImGui.h, so only
// the platform includes ImGui; a layer that was never opened (headless) ignores every call.
#include <vector>

#include "platform/input/PlatformEvent.h"
#include "platform/ui/UiPainter.h"

namespace kestrel {

class Window;

class ImGuiLayer {
public:
    ImGuiLayer() = default;
    /// Frees the CPU side only: by then the window, and with it the GL context, has closed.
    ~ImGuiLayer();
    ImGuiLayer(const ImGuiLayer&) = delete;
    ImGuiLayer& operator=(const ImGuiLayer&) = delete;

    /// Creates the context over the window's GL context, with DejaVu Sans baked at 18, 36 and 72 px
    /// when it is installed (else ImGui's own font). A second call does nothing.
    void Open(Window& window);
    bool IsOpen() const { return open_; }

    /// Hands one window event to ImGui (pointer, keys, text).
    void HandleEvent(const PlatformEvent& event);
    /// Starts a frame; drawing (Draw, DrawTextPanel, ...) goes between this and EndFrame.
    void BeginFrame();
    /// Draws UI commands over the frame, as DrawUiWithImGui does on the foreground list.
    void Draw(const std::vector<UiDrawCommand>& commands, float screenHeight, void* icons = nullptr);
    /// Renders the frame into the window's GL context.
    void EndFrame();

private:
    bool open_ = false;
};

} // namespace kestrel
