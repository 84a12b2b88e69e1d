#pragma once
// F3 shows (and hides) the numbers behind a frame at the top of the window: frame time, the
// simulation's share of it, draw calls and, online, the ping and packet loss to the room server.
#include <memory>

namespace kestrel {

class World;

class PerfOverlay {
public:
    /// Adds the world's tick timer; the overlay must not outlive the world.
    explicit PerfOverlay(World& world);
    ~PerfOverlay();
    /// Once per drawn frame, inside the ImGui frame: reads F3 and draws the panel when shown.
    void Draw();

private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace kestrel
