#pragma once
// On-screen controls for touch screens, as a model: where each control sits, which finger holds it,
// and what it writes into the InputState. Drawing them is the UI's business. Positions are screen
// pixels, origin top-left, y down (as touch screens report them); every control can be moved and
// resized by the player, so each has a position and a scale.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/core/InputState.h"
#include "platform/math/Vec2.h"

namespace kestrel {

enum class TouchPhase { Began, Moved, Ended };

struct TouchPoint {
    int64_t id = 0; ///< stable while the finger stays down
    Vec2 position;  ///< pixels
    TouchPhase phase = TouchPhase::Began;
};

/// A thumb stick: emits "Horizontal" (right +) and "Vertical" (up +) in [-1, 1].
struct TouchJoystick {
    Vec2 position{160, 560}; ///< centre, pixels
    float scale = 1.0f;
    float radius = 100.0f;  ///< pixels at scale 1: full deflection
    float deadZone = 0.15f; ///< share of the radius that reads as centred
    std::string horizontalAxis = "Horizontal";
    std::string verticalAxis = "Vertical";

    /// Stick value for a finger at `finger`: zero inside the dead zone, rising from zero at its edge
    /// to length 1 at the rim, and clamped to 1 beyond it.
    Vec2 ValueAt(Vec2 finger) const;
};

/// A screen area where dragging turns the view: emits "Mouse X" / "Mouse Y" deltas (right, up +).
struct TouchLookArea {
    Vec2 position{640, 0}; ///< top-left corner, pixels
    Vec2 size{640, 720};   ///< pixels at scale 1
    float scale = 1.0f;
    float sensitivity = 1.0f; ///< mouse counts per pixel dragged

    bool Contains(Vec2 p) const;
};

/// A round button: holds a key and/or a named button while a finger is on it.
struct TouchButton {
    std::string label; ///< what the UI prints on it ("Fire")
    Vec2 position;     ///< centre, pixels
    float scale = 1.0f;
    float radius = 48.0f; ///< pixels at scale 1
    KeyCode key = KeyCode::None;
    std::string button; ///< virtual button ("Fire1"), or ""
    std::string icon;   ///< sprite drawn instead of the label; "" prints the label

    bool Contains(Vec2 p) const;
};

class TouchControls {
public:
    TouchJoystick joystick;
    TouchLookArea look;
    std::vector<TouchButton> buttons;

    /// The stock layout for a `width` x `height` screen: stick bottom left, look area on the right
    /// half, the operator's buttons bottom right (attack, aim, reload, grapple, knife and the two
    /// ability slots around the thumb), leans above them and pause in the top corner.
    /// Each button is labelled with the control's name ("Attack", "Knife", "Ability1").
    static TouchControls Default(float width = 1280, float height = 720);

    /// Feeds this frame's touch changes. A finger belongs to the control it went down on (buttons
    /// first, then the stick, then the look area) until it lifts, wherever it slides meanwhile.
    void Touch(std::span<const TouchPoint> points);
    /// Writes what changed into `input`: axes and keys only on change, so the controls do not fight a
    /// keyboard or gamepad used at the same time. Look deltas are sent every frame they move. A tap on
    /// the look area (a finger lifted within `kTapTravel` pixels of where it went down) moves the
    /// pointer there and presses "Interact" for one frame: furniture under it opens or closes.
    void Apply(InputState& input);
    /// Lifts every finger (app paused, layout being edited).
    void ReleaseAll();
    /// True when a finger going down at `p` would land on a control (a button, the stick or the look
    /// area): a desktop mouse press there acts as a finger, anywhere else it stays a click.
    bool Claims(Vec2 p) const;
    /// Index of the button labelled `label`, or -1.
    int FindButton(std::string_view label) const;

    /// The player's arrangement: each control's position and scale (buttons by label), for saving.
    nlohmann::json SaveLayout() const;
    /// Applies a saved arrangement; controls it does not mention keep theirs, entries for controls
    /// that no longer exist or with unreadable values are skipped.
    void LoadLayout(const nlohmann::json& layout);

    static constexpr float kTapTravel = 12.0f;

    Vec2 stick() const { return stick_; }
    bool held(size_t button) const;

private:
    enum class Owner { None, Stick, Look, Button };
    struct Finger {
        int64_t id;
        Owner owner;
        size_t button;
        Vec2 last;
        /// Pixels the finger has slid since it went down: a look finger that lifts having barely
        /// moved was a tap on the world.
        float travel = 0.0f;
    };
    Finger* FindFinger(int64_t id);
    void Lift(int64_t id);

    std::vector<Finger> fingers_;
    Vec2 stick_, sentStick_;
    Vec2 lookDelta_;
    std::vector<bool> sentHeld_;
    /// A tap on the look area waiting to be sent, where it landed; and one sent last frame, to let go.
    bool tapPending_ = false, tapSent_ = false;
    Vec2 tapAt_;
};

} // namespace kestrel
