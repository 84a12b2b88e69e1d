/*
 * Collects what the operator wants to do in a frame and turns it into key and pointer events when
 * Apply() runs. Walk(), Look(), Tap() and Click() only record wishes. Apply() compares them with
 * what is already held, sends the changes, then clears the wishes, so movement, fire and aim must
 * be asked for again every frame to stay held.
 */
#include "demo/autoplay/OperatorHands.h"

#include <cmath>

#include "platform/core/InputState.h"

namespace kestrel {

namespace {
constexpr KeyCode kMoveKeys[4] = {KeyCode::W, KeyCode::S, KeyCode::D, KeyCode::A};
} // namespace

void OperatorHands::Walk(int forward, int strafe) {
    forward_ = forward > 0 ? 1 : forward < 0 ? -1 : 0;
    strafe_ = strafe > 0 ? 1 : strafe < 0 ? -1 : 0;
}

// Calls within one frame add up. Turning 9 degrees at 0.15 degrees per count adds 60 counts; a
// non-finite angle is dropped so it cannot spoil the sum.
void OperatorHands::Look(float yawDegrees, float pitchDegrees, float perCountX, float perCountY) {
    if (perCountX > 0.0f && std::isfinite(yawDegrees)) lookX_ += yawDegrees / perCountX;
    if (perCountY > 0.0f && std::isfinite(pitchDegrees)) lookY_ += pitchDegrees / perCountY;
}

// A key already queued or still waiting for its release is ignored, as is a tap beyond kMaxTaps.
void OperatorHands::Tap(KeyCode key) {
    for (int i = 0; i < releasingCount_; ++i)
        if (releasing_[i] == key) return;
    for (int i = 0; i < tapCount_; ++i)
        if (taps_[i] == key) return;
    if (tapCount_ < kMaxTaps) taps_[tapCount_++] = key;
}

void OperatorHands::Click(Vec2 screen) {
    if (clickPhase_ != 0) return;
    clickAt_ = screen;
    clickPhase_ = 1;
}

void OperatorHands::Apply(InputState& input) {
    const bool want[4] = {forward_ > 0, forward_ < 0, strafe_ > 0, strafe_ < 0};
    for (int i = 0; i < 4; ++i)
        if (want[i] != moveHeld_[i]) {
            input.SetKey(kMoveKeys[i], want[i]);
            moveHeld_[i] = want[i];
        }
    if (lookX_ != 0.0f) input.AddAxisDelta("Mouse X", lookX_);
    if (lookY_ != 0.0f) input.AddAxisDelta("Mouse Y", lookY_);

    // Last frame's taps are released before new ones are pressed, so each tap is held for one
    // frame.
    for (int i = 0; i < releasingCount_; ++i) input.SetKey(releasing_[i], false);
    releasingCount_ = 0;
    for (int i = 0; i < tapCount_; ++i) {
        input.SetKey(taps_[i], true);
        releasing_[releasingCount_++] = taps_[i];
    }
    tapCount_ = 0;

    // The pointer button is shared by shooting and clicking; a click wins for its two frames.
    bool mouse = fire_;
    if (clickPhase_ == 1) {
        input.SetMousePosition(clickAt_);
        // A press needs the button up first: when it is held for shooting, let go this frame.
        mouse = !fireHeld_;
        // If fire was held, this frame lets go and stays in phase 1, the next presses and the
        // third releases.
        if (mouse) clickPhase_ = 2;
    } else if (clickPhase_ == 2) {
        input.SetMousePosition(clickAt_);
        mouse = false;
        clickPhase_ = 0;
    }
    if (mouse != fireHeld_) {
        input.SetKey(KeyCode::Mouse0, mouse);
        fireHeld_ = mouse;
    }
    if (aim_ != aimHeld_) {
        input.SetKey(KeyCode::Mouse1, aim_);
        aimHeld_ = aim_;
    }
    forward_ = strafe_ = 0;
    lookX_ = lookY_ = 0.0f;
    fire_ = aim_ = false;
}

// Clearing the wishes first makes Apply() send a release for everything still held.
void OperatorHands::ReleaseAll(InputState& input) {
    Walk(0, 0);
    tapCount_ = 0;
    clickPhase_ = 0;
    fire_ = aim_ = false;
    Apply(input);
    for (int i = 0; i < releasingCount_; ++i) input.SetKey(releasing_[i], false);
    releasingCount_ = 0;
}

} // namespace kestrel
