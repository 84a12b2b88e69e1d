#pragma once
// The developer console over the game window: the pane across the top of the screen, the line being
// typed under it and, after a Tab with several fits, the candidates. `~` opens and closes it (Escape
// closes it too). While open it takes the keyboard, the mouse and fingers from the game, frees the
// pointer and lets go of every held key, so nothing typed moves the operator; the game keeps running.
#include <cstdint>
#include <vector>

#include "platform/console/ConsoleLine.h"
#include "platform/console/ConsolePane.h"
#include "platform/input/PlatformEvent.h"

namespace kestrel {

class Console;

class ConsoleView {
public:
    /// Share of the window's height the console covers.
    static constexpr float kHeightShare = 0.45f;

    explicit ConsoleView(Console& console);
    bool open() const { return open_; }
    void SetOpen(bool open);
    /// Takes a window event: the toggle key always, everything but window events while open. True
    /// when the game must not see it.
    bool HandleEvent(const PlatformEvent& event);
    /// Draws over everything else, inside the current ImGui frame; nothing while closed.
    void Draw();
    ConsoleLine& line() { return line_; }

private:
    void Key(const PlatformEvent& event);
    Console& console_;
    ConsoleLine line_;
    bool open_ = false;
    /// The toggle key's own character follows its key press as text: it is not typed.
    bool swallowToggleText_ = false;
    bool pointerWasPlaying_ = false;
    /// Lines scrolled back from the newest.
    int scroll_ = 0;
    std::vector<ConsolePaneLine> lines_;
};

} // namespace kestrel
