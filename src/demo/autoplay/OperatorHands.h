#pragma once
// What the autoplay operator can do with its hands: the keys, axes and pointer a person at the
// keyboard and mouse would use, written into the world's input the way the devices write them. Each
// frame the operator states what it wants held; the hands turn that into presses and releases, so a
// key tapped in one frame is released in the next and a held key stays down without repeats.
#include <array>
#include <cstdint>

#include "platform/core/KeyCode.h"
#include "platform/math/Vec2.h"

namespace kestrel {

class InputState;

class OperatorHands {
public:
    /// Holds W/S and D/A for a walk: `forward` and `strafe` are -1, 0 or 1.
    void Walk(int forward, int strafe);
    /// Turns the view by this many degrees (yaw right, pitch up) through the pointer axes.
    /// `perCountX`/`perCountY` are the degrees one pointer count turns the view (binding scale
    /// times look sensitivity); an axis that does not turn is left alone.
    void Look(float yawDegrees, float pitchDegrees, float perCountX, float perCountY);
    /// Holds the left mouse button (shooting) this frame.
    void HoldFire() { fire_ = true; }
    /// Holds the right mouse button (aiming down the sights) this frame.
    void HoldAim() { aim_ = true; }
    /// Presses a key for one frame (released in the next); ignored while the key is still going up.
    void Tap(KeyCode key);
    /// Clicks the pointer at a screen position (pixels, origin bottom left): moves there, presses,
    /// and lets go in the next frame.
    void Click(Vec2 screen);
    /// True while a click is still in progress.
    bool clicking() const { return clickPhase_ != 0; }

    /// Writes this frame's wishes into the input and clears them for the next frame.
    void Apply(InputState& input);
    /// Lets go of everything it holds.
    void ReleaseAll(InputState& input);

private:
    static constexpr int kMaxTaps = 4;
    int forward_ = 0, strafe_ = 0;
    float lookX_ = 0.0f, lookY_ = 0.0f;
    bool fire_ = false, fireHeld_ = false, aim_ = false, aimHeld_ = false;
    std::array<KeyCode, kMaxTaps> taps_{}, releasing_{};
    int tapCount_ = 0, releasingCount_ = 0;
    std::array<bool, 4> moveHeld_{}; // W, S, D, A
    Vec2 clickAt_;
    int clickPhase_ = 0; // 1: press this frame, 2: release this frame
};

} // namespace kestrel
