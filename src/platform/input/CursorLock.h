#pragma once

namespace kestrel {

/// Whether the mouse pointer is captured. While playing, the pointer is hidden and held so mouse
/// movement only turns the view; Esc hands it back to the player (for menus or other windows) and a
/// click in the window takes it again. Pure state: the SDL side applies `locked()`.
class CursorLock {
public:
    /// Gameplay wants the pointer (true) or a menu does (false).
    void SetPlaying(bool playing);
    bool playing() const { return playing_; }
    bool locked() const { return locked_; }

    void OnEscape() { Set(false); }
    /// A click in the window while playing captures the pointer again.
    void OnClick() {
        if (playing_) Set(true);
    }
    void OnFocusLost() { Set(false); }

    /// True once after each change of `locked()`.
    bool TakeChange() {
        bool c = changed_;
        changed_ = false;
        return c;
    }

private:
    void Set(bool locked) {
        if (locked != locked_) changed_ = true;
        locked_ = locked;
    }
    bool playing_ = false;
    bool locked_ = false;
    bool changed_ = false;
};

inline void CursorLock::SetPlaying(bool playing) {
    playing_ = playing;
    Set(playing);
}

} // namespace kestrel
