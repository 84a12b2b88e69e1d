#pragma once
// Hosts Dear ImGui over the game window and draws the world's UI (canvases, HUD, menus) with it.
#include <memory>

namespace kestrel {

class World;
struct WindowedOptions;

/// Fills the window hooks (ready, events, overlay) so the world's UI is drawn and gets text and
/// resize events. The overlay lives as long as the returned object.
class UiOverlay {
public:
    explicit UiOverlay(World& world);
    ~UiOverlay();
    void Install(WindowedOptions& options);

private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace kestrel
