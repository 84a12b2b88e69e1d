#pragma once
// `kestrel play`'s developer console: the game's commands on the world's console, the app's own
// (screenshot, console open|close), `--exec FILE` at the start, and in a window the view that `~`
// opens over the game.
#include <filesystem>
#include <memory>
#include <string>

namespace kestrel {

class Console;
class UiOverlay;
class World;
struct WindowedOptions;

class ConsoleOverlay {
public:
    /// Adds the console to `world` with the engine's and the game's commands. A headless run writes
    /// each line and its answer to the log, as there is no pane to read them in.
    ConsoleOverlay(World& world, bool windowed);
    ~ConsoleOverlay();
    Console& console();
    /// Runs FILE's lines in order, one command a line ("#" starts a comment); false (after printing
    /// why) when the file cannot be read.
    bool Exec(const std::filesystem::path& file);
    /// The view over the window: `~` and the drawing, and the screenshots taken after a frame is drawn.
    void Install(UiOverlay& overlay, WindowedOptions& options);

private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace kestrel
