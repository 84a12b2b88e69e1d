#pragma once
// Hosts Dear ImGui over the game window and draws the world's UI (canvases, HUD, menus) with it.
#include <functional>
#include <memory>

namespace kestrel {

class World;
struct WindowedOptions;

/// Fills the window hooks (ready, events, overlay) so the world's UI is drawn and gets text and
/// resize events. The overlay lives as long as the returned object.
///
/// It also shows the touch controls, when `touch` is set (`--touch`), the scene has a visible
/// TouchHud, or (in a scene without one) once a finger touched the screen: drawn over the scene,
/// worked by fingers or, on a desktop, by the mouse, where the UI service's touch layout puts them.
/// The game's settings load that layout and edit it (F2); while they do, the controls are not drawn.
class UiOverlay {
public:
    explicit UiOverlay(World& world, bool touch = false);
    ~UiOverlay();
    void Install(WindowedOptions& options);
    /// Also drawn each frame, inside the same ImGui frame and over the world's UI.
    void AddPanel(std::function<void()> draw);
    /// Called each frame once the overlay is drawn, before the picture is shown (reading it back).
    void AddAfterFrame(std::function<void()> after);
    /// Drawn each frame under the world's UI (the F3 numbers): the report, the pause menu and every
    /// other panel of the game cover it.
    void AddUnderPanel(std::function<void()> draw);

private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace kestrel
