#pragma once
// Keyboard, mouse, game controller and touch screen, read from SDL events and written into the
// engine's InputState. Events come from whoever pumps SDL (the app's loop or InputService).
#include <functional>
#include <string>
#include <utility>

#include "platform/core/InputState.h"
#include "platform/input/CursorLock.h"
#include "platform/input/Gyroscope.h"
#include "platform/input/PlatformEvent.h"
#include "platform/input/TouchControls.h"
#include "platform/math/Vec2.h"

namespace kestrel {

struct GamepadSettings {
    float deadZone = 0.2f;         ///< share of stick travel ignored (worn sticks drift)
    float lookSpeed = 600.0f;      ///< mouse counts per second at full right-stick deflection
    float triggerThreshold = 0.5f; ///< share of trigger travel that counts as pulled
};

/// The player's look choices the devices apply before the game sees the pointer axes.
struct LookSettings {
    float mouse = 1.0f;    ///< factor on mouse travel
    float gamepad = 1.0f;  ///< factor on the right stick's look speed
    float gyro = 1.0f;     ///< factor on the gyroscope's rotation rate
    bool invertY = false;  ///< mouse or stick up turns the view down
};

class SdlInputDevices {
public:
    SdlInputDevices() = default;
    ~SdlInputDevices();
    SdlInputDevices(const SdlInputDevices&) = delete;
    SdlInputDevices& operator=(const SdlInputDevices&) = delete;

    /// Starts the controller and sensor side of SDL and opens a connected controller and the gyro.
    /// False when SDL's controller support is unavailable: keyboard, mouse and touch still work.
    bool Open();
    void Close();

    /// Feeds one event (read through its native SDL event); true when it was an input event.
    bool HandleEvent(const PlatformEvent& event, InputState& input);
    /// Once a frame, after the frame's events: touch controls, right-stick look, gyro and the
    /// cursor capture. `deltaTime` in seconds.
    void Update(float deltaTime, InputState& input);

    CursorLock& cursor() { return cursor_; }
    TouchControls& touch() { return touch_; }
    Gyroscope& gyro() { return gyro_; }
    GamepadSettings gamepad;
    LookSettings look;
    /// Screen size in pixels, for turning SDL's normalised touch positions into pixels.
    Vec2 screenSize{1280, 720};
    bool controllerConnected() const { return controller_ != nullptr; }
    /// UTF-8 text typed since the last call (SDL text input, with the keyboard layout and input
    /// methods applied), for the UI's text fields.
    std::string TakeText() { return std::exchange(text_, {}); }
    /// True once any finger touched the screen: the UI shows the touch controls from then on.
    bool touchSeen() const { return touchSeen_; }

    /// Desktop stand-in for a touch screen (`--touch`): a left-button press that lands on a touch
    /// control acts as a finger until it is released; anywhere else it stays a click.
    bool mouseAsTouch = false;
    /// While suspended, neither fingers nor the mouse reach the touch controls (their layout is
    /// being edited) and fingers act as the pointer. Suspending lifts whatever the controls held.
    void SuspendTouch(bool suspended, InputState& input);
    bool touchSuspended() const { return touchSuspended_; }
    /// Whether the UI has an element under a point (engine pixels, origin bottom left). A finger or
    /// touch-mouse press there goes to the UI as a pointer press rather than to the touch controls.
    std::function<bool(Vec2 pointer)> pointerOverUi;

private:
    void OpenController(int deviceIndex);
    void CloseController(InputState* input);
    void ControllerAxis(int axis, float value, InputState& input);
    bool FingerEvent(const PlatformEvent& event, InputState& input);
    /// Engine pointer position (origin bottom left) of a window position (origin top left).
    Vec2 Pointer(int x, int y, unsigned windowId) const;

    CursorLock cursor_;
    TouchControls touch_;
    Gyroscope gyro_;
    void* controller_ = nullptr; ///< SDL_GameController*
    int controllerId_ = -1;      ///< its joystick instance id
    bool subsystem_ = false;
    bool touchSeen_ = false;
    bool touchSuspended_ = false;
    bool mouseFinger_ = false;   ///< the left button is down as a finger on the touch controls
    int64_t pointerFinger_ = -1; ///< the finger acting as the UI pointer, or -1
    std::string text_;
    Vec2 leftStick_, rightStick_;
    bool leftTrigger_ = false, rightTrigger_ = false;
};

} // namespace kestrel
