/*
 * Turns SDL events into writes to InputState and keeps what must outlast a single event: stick
 * positions, trigger states, and which finger or mouse press belongs to the touch controls or to
 * the UI. HandleEvent writes keys, buttons and mouse travel as they arrive. Update runs once a
 * frame after the events and adds what depends on time or on a held position, such as right-stick
 * look. Touch input is routed either to TouchControls or to the pointer, and that choice holds
 * until the finger lifts, touch is suspended or focus is lost.
 */
#include "platform/input/SdlInputDevices.h"

#include <SDL.h>

#include "platform/core/Log.h"
#include "platform/input/DeadZone.h"
#include "platform/input/SdlKeyMap.h"

namespace kestrel {
namespace {

// The 16-bit range is lopsided, -32768 to 32767, so each side has its own divisor and both ends
// land exactly on -1 and 1.
float AxisValue(int16_t raw) { return raw < 0 ? raw / 32768.0f : raw / 32767.0f; }

/// Finger id of the desktop mouse when it stands in for a finger; SDL's own ids are never negative.
constexpr int64_t kMouseFinger = -2;

} // namespace

SdlInputDevices::~SdlInputDevices() { Close(); }

// Can be called again: `subsystem_` prevents a second SDL init, and the scan is skipped while a
// controller is held. The gyro is opened even when controller support fails, since the device may
// have one built in.
bool SdlInputDevices::Open() {
    if (!subsystem_) {
        if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
            log::Info("Input: no game controller support ({})", SDL_GetError());
            gyro_.Open();
            return false;
        }
        subsystem_ = true;
    }
    for (int i = 0; i < SDL_NumJoysticks() && !controller_; ++i)
        if (SDL_IsGameController(i)) OpenController(i);
    gyro_.Open();
    return true;
}

// Runs from the service's OnQuit and again from the destructor; by then the controller and
// subsystem steps find nothing left to do. The controller has to be closed before its SDL
// subsystem shuts down. There is no InputState here, so held pad buttons are not released.
void SdlInputDevices::Close() {
    gyro_.Close();
    CloseController(nullptr);
    if (subsystem_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    subsystem_ = false;
}

void SdlInputDevices::OpenController(int deviceIndex) {
    SDL_GameController* gc = SDL_GameControllerOpen(deviceIndex);
    if (!gc) return;
    controller_ = gc;
    // SDL's removal event names the joystick instance id, while the added event carries a device
    // index, so the id is kept to recognise this pad when it is unplugged.
    controllerId_ = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(gc));
    gyro_.UseController(gc);
    log::Info("Input: controller \"{}\"", SDL_GameControllerName(gc) ? SDL_GameControllerName(gc) : "?");
}

void SdlInputDevices::CloseController(InputState* input) {
    if (!controller_) return;
    // The gyro holds this controller without owning it, so it must let go before SDL frees the
    // handle.
    gyro_.UseController(nullptr);
    SDL_GameControllerClose(static_cast<SDL_GameController*>(controller_));
    controller_ = nullptr;
    controllerId_ = -1;
    leftStick_ = rightStick_ = {};
    if (input) {
        // Whatever the pad held when it was unplugged must not stay held.
        input->SetAxis("Horizontal", 0);
        input->SetAxis("Vertical", 0);
        if (leftTrigger_) input->SetButton("Fire2", false);
        if (rightTrigger_) input->SetButton("Fire1", false);
        for (int b = 0; b < SDL_CONTROLLER_BUTTON_MAX; ++b)
            if (KeyCode k = KeyFromControllerButton(b); k != KeyCode::None && input->GetKey(k)) input->SetKey(k, false);
    }
    leftTrigger_ = rightTrigger_ = false;
}

void SdlInputDevices::ControllerAxis(int axis, float value, InputState& input) {
    switch (axis) {
    case SDL_CONTROLLER_AXIS_LEFTX:
    case SDL_CONTROLLER_AXIS_LEFTY: {
        (axis == SDL_CONTROLLER_AXIS_LEFTX ? leftStick_.x : leftStick_.y) = value;
        // The dead zone works on the stick's length, so a change in one axis alters both results
        // and both are written. With a zone of 0.2, a stick at (0.6, 0) gives (0.6 - 0.2) / 0.8 =
        // 0.5.
        Vec2 v = ApplyDeadZone(leftStick_, gamepad.deadZone);
        input.SetAxis("Horizontal", v.x);
        input.SetAxis("Vertical", -v.y); // SDL's stick y points down
        break;
    }
    // Stored only. SDL sends nothing while a stick is held still, so Update turns the stored
    // position into look movement every frame.
    case SDL_CONTROLLER_AXIS_RIGHTX: rightStick_.x = value; break;
    case SDL_CONTROLLER_AXIS_RIGHTY: rightStick_.y = value; break;
    case SDL_CONTROLLER_AXIS_TRIGGERLEFT:
    case SDL_CONTROLLER_AXIS_TRIGGERRIGHT: {
        bool& held = axis == SDL_CONTROLLER_AXIS_TRIGGERLEFT ? leftTrigger_ : rightTrigger_;
        // The analog pull becomes a press or release only when it crosses the threshold. At 0.5,
        // going from 0.4 to 0.6 presses once, and going on to 0.9 sends nothing more.
        bool now = value >= gamepad.triggerThreshold;
        if (now != held) input.SetButton(axis == SDL_CONTROLLER_AXIS_TRIGGERLEFT ? "Fire2" : "Fire1", now);
        held = now;
        break;
    }
    default: break;
    }
}

bool SdlInputDevices::HandleEvent(const PlatformEvent& event, InputState& input) {
    if (!event.native) return false;
    const SDL_Event& e = *static_cast<const SDL_Event*>(event.native);
    switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        // Repeats from a held key are consumed as input but do not press it again.
        if (e.key.repeat) return true;
        KeyCode key = KeyFromSdlKeycode(e.key.keysym.sym);
        bool down = e.type == SDL_KEYDOWN;
        // Escape frees the pointer and is still passed on as a key below, so the game can react to
        // it as well.
        if (down && key == KeyCode::Escape) cursor_.OnEscape();
        if (key != KeyCode::None) input.SetKey(key, down);
        return true;
    }
    case SDL_TEXTINPUT:
        text_ += e.text.text;
        return true;
    case SDL_MOUSEMOTION: {
        if (e.motion.which == SDL_TOUCH_MOUSEID) return true; // the touch events already said it
        // Mouse travel turns the view only while the pointer is captured; the pointer position is
        // updated either way.
        if (cursor_.locked()) {
            const float up = look.invertY ? 1.0f : -1.0f;
            input.AddAxisDelta("Mouse X", static_cast<float>(e.motion.xrel) * look.mouse);
            input.AddAxisDelta("Mouse Y", static_cast<float>(e.motion.yrel) * up * look.mouse);
        }
        input.SetMousePosition(Pointer(e.motion.x, e.motion.y, e.motion.windowID));
        if (mouseFinger_) {
            // Touch points use window pixels with y down, so the raw event position goes in here
            // and not the flipped one from Pointer.
            TouchPoint p{kMouseFinger, {static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)}, TouchPhase::Moved};
            touch_.Touch({&p, 1});
            touch_.Apply(input);
        }
        return true;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        if (e.button.which == SDL_TOUCH_MOUSEID) return true;
        bool down = e.type == SDL_MOUSEBUTTONDOWN;
        // The click that recaptures the pointer is not also a shot. A click on the interface (a report's
        // button, EXTRACT) is not a recapture: it goes on to press what it landed on.
        if (down && cursor_.playing() && !cursor_.locked()) {
            const bool overUi = pointerOverUi && pointerOverUi(Pointer(e.button.x, e.button.y, e.button.windowID));
            if (!overUi) {
                cursor_.OnClick();
                return true;
            }
        }
        // Once a press has become a finger, its release must end that finger wherever it happens,
        // so `mouseFinger_` skips the UI and Claims tests. Otherwise a control could stay held
        // after the pointer slid off it.
        if (e.button.button == SDL_BUTTON_LEFT && (mouseFinger_ || (down && mouseAsTouch && !touchSuspended_))) {
            Vec2 at{static_cast<float>(e.button.x), static_cast<float>(e.button.y)};
            bool overUi = pointerOverUi && pointerOverUi(Pointer(e.button.x, e.button.y, e.button.windowID));
            if (mouseFinger_ || (!overUi && touch_.Claims(at))) {
                TouchPoint p{kMouseFinger, at, down ? TouchPhase::Began : TouchPhase::Ended};
                touch_.Touch({&p, 1});
                touch_.Apply(input);
                mouseFinger_ = down;
                return true;
            }
        }
        if (KeyCode k = KeyFromSdlMouseButton(e.button.button); k != KeyCode::None) input.SetKey(k, down);
        return true;
    }
    case SDL_MOUSEWHEEL:
        if (e.wheel.which == SDL_TOUCH_MOUSEID) return true;
        input.AddAxisDelta("Mouse ScrollWheel", static_cast<float>(e.wheel.y));
        return true;
    case SDL_CONTROLLERDEVICEADDED:
        if (!controller_) OpenController(e.cdevice.which);
        return true;
    case SDL_CONTROLLERDEVICEREMOVED:
        if (e.cdevice.which == controllerId_) CloseController(&input);
        return true;
    case SDL_CONTROLLERAXISMOTION:
        ControllerAxis(e.caxis.axis, AxisValue(e.caxis.value), input);
        return true;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
        if (KeyCode k = KeyFromControllerButton(e.cbutton.button); k != KeyCode::None)
            input.SetKey(k, e.type == SDL_CONTROLLERBUTTONDOWN);
        return true;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: return FingerEvent(event, input);
    case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
            // Keys released while another window has focus would otherwise stay held.
            input.ReleaseAll();
            // This only forgets the fingers; the controls send their own releases at the next
            // Apply, in Update.
            touch_.ReleaseAll();
            mouseFinger_ = false;
            pointerFinger_ = -1;
            cursor_.OnFocusLost();
        }
        // Window events report false even after the cleanup above, because they are not input.
        return false;
    default: return false;
    }
}

void SdlInputDevices::SuspendTouch(bool suspended, InputState& input) {
    // Repeating the current state must not lift fingers that are in use.
    if (suspended == touchSuspended_) return;
    touchSuspended_ = suspended;
    touch_.ReleaseAll();
    touch_.Apply(input);
    mouseFinger_ = false;
}

Vec2 SdlInputDevices::Pointer(int x, int y, unsigned windowId) const {
    // `screenSize` supplies the height only when SDL does not know the window. In a window 720
    // high, y 0 becomes 719 and y 719 becomes 0.
    int h = static_cast<int>(screenSize.y);
    if (SDL_Window* w = SDL_GetWindowFromID(windowId)) SDL_GetWindowSize(w, nullptr, &h);
    // The engine's pointer position has its origin bottom left.
    return {static_cast<float>(x), static_cast<float>(h - 1 - y)};
}

bool SdlInputDevices::FingerEvent(const PlatformEvent& event, InputState& input) {
    const SDL_Event& e = *static_cast<const SDL_Event*>(event.native);
    touchSeen_ = true;
    TouchPoint p;
    p.id = e.tfinger.fingerId;
    p.position = {e.tfinger.x * screenSize.x, e.tfinger.y * screenSize.y};
    p.phase = e.type == SDL_FINGERDOWN ? TouchPhase::Began
              : e.type == SDL_FINGERUP ? TouchPhase::Ended
                                       : TouchPhase::Moved;
    Vec2 pointer{p.position.x, screenSize.y - 1.0f - p.position.y};
    // A finger that lands on the UI (or any finger while the layout is edited) is the pointer: SDL's
    // mouse events made from touches are ignored above, so this is the UI's only way to hear it.
    if (p.phase == TouchPhase::Began && pointerFinger_ < 0 &&
        (touchSuspended_ || (pointerOverUi && pointerOverUi(pointer))))
        pointerFinger_ = p.id;
    // The pointer finger keeps its role after sliding off the UI, until it lifts. Landing and
    // lifting press and release Mouse0; moving only updates the position.
    if (p.id == pointerFinger_) {
        input.SetMousePosition(pointer);
        if (p.phase != TouchPhase::Moved) input.SetKey(KeyCode::Mouse0, p.phase == TouchPhase::Began);
        if (p.phase == TouchPhase::Ended) pointerFinger_ = -1;
        return true;
    }
    if (touchSuspended_) return true;
    touch_.Touch({&p, 1});
    // Written at once, so a tap read before the world's frame counts in that frame.
    touch_.Apply(input);
    return true;
}

void SdlInputDevices::Update(float deltaTime, InputState& input) {
    // Needed even without new touch events, because it ends an Interact press sent by an earlier
    // Apply and sends releases left by ReleaseAll.
    touch_.Apply(input);
    Vec2 look = ApplyDeadZone(rightStick_, gamepad.deadZone);
    if (look.x != 0.0f || look.y != 0.0f) {
        // Scaling by frame time makes the turn rate independent of the frame rate. At 600 counts
        // per second, a factor of 1 and a 1/60 s frame, full deflection adds 10 counts.
        const float speed = gamepad.lookSpeed * this->look.gamepad * deltaTime;
        input.AddAxisDelta("Mouse X", look.x * speed);
        input.AddAxisDelta("Mouse Y", (this->look.invertY ? look.y : -look.y) * speed);
    }
    gyro_.scale = this->look.gyro;
    gyro_.Update();
    // Without a window there is no pointer to capture.
    if (SDL_WasInit(SDL_INIT_VIDEO) && cursor_.TakeChange()) SDL_SetRelativeMouseMode(cursor_.locked() ? SDL_TRUE : SDL_FALSE);
}

} // namespace kestrel
