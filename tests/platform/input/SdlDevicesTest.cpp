/*
 * Drives the SDL input devices with synthetic events and reads the outcome from an InputState.
 * Events go through PlatformEventFromNative into HandleEvent, and BeginFrame then opens the frame
 * in which queries such as GetKeyDown see them. The tests cover the key tables, cursor capture,
 * the controller, the touch controls, the mouse standing in for a finger, and a machine without a
 * gyroscope.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include "platform/input/SdlInputDevices.h"
#include "platform/input/SdlKeyMap.h"
#include "support/TestWorld.h"

using namespace kestrel;
using namespace kestrel::test;

TEST(SdlKeyMap, TranslatesSdlKeysMouseAndPadButtons) {
    struct Case {
        SDL_Keycode sdl;
        KeyCode key;
    };
    // CapsLock, PrintScreen and the unknown key have no engine key and must give None rather than
    // some neighbour in the table.
    for (Case c : {Case{SDLK_a, KeyCode::A}, {SDLK_z, KeyCode::Z}, {SDLK_w, KeyCode::W}, {SDLK_0, KeyCode::Alpha0},
                   {SDLK_9, KeyCode::Alpha9}, {SDLK_SPACE, KeyCode::Space}, {SDLK_RETURN, KeyCode::Return},
                   {SDLK_ESCAPE, KeyCode::Escape}, {SDLK_BACKSPACE, KeyCode::Backspace}, {SDLK_TAB, KeyCode::Tab},
                   {SDLK_LSHIFT, KeyCode::LeftShift}, {SDLK_RCTRL, KeyCode::RightControl},
                   {SDLK_LALT, KeyCode::LeftAlt}, {SDLK_UP, KeyCode::UpArrow}, {SDLK_LEFT, KeyCode::LeftArrow},
                   {SDLK_F1, KeyCode::F1}, {SDLK_F12, KeyCode::F12}, {SDLK_KP_0, KeyCode::Keypad0},
                   {SDLK_KP_9, KeyCode::Keypad9}, {SDLK_KP_ENTER, KeyCode::KeypadEnter},
                   {SDLK_BACKQUOTE, KeyCode::BackQuote}, {SDLK_DELETE, KeyCode::Delete},
                   {SDLK_PAGEDOWN, KeyCode::PageDown}, {SDLK_CAPSLOCK, KeyCode::None},
                   {SDLK_PRINTSCREEN, KeyCode::None}, {SDLK_UNKNOWN, KeyCode::None}})
        EXPECT_EQ(KeyFromSdlKeycode(c.sdl), c.key) << SDL_GetKeyName(c.sdl);
    // Every key the table produces has a name, so it can be bound in data.
    for (SDL_Keycode k = 0; k < 0x40000200; k = k < 128 ? k + 1 : k == 128 ? SDLK_CAPSLOCK : k + 1) {
        // SDL keycodes are characters at the low end, while keys without a character are scancodes
        // with bit 30 set. The loop covers 0 to 128, then jumps to SDLK_CAPSLOCK and goes on from
        // there, which skips the huge empty gap between the two ranges.
        KeyCode key = KeyFromSdlKeycode(k);
        if (key == KeyCode::None) continue;
        // Going from key to name and back must give the same key, which also catches two keys
        // sharing a name.
        EXPECT_EQ(KeyFromName(KeyName(key)), key) << "SDL key " << k;
    }
    EXPECT_EQ(KeyFromSdlMouseButton(SDL_BUTTON_LEFT), KeyCode::Mouse0);
    EXPECT_EQ(KeyFromSdlMouseButton(SDL_BUTTON_RIGHT), KeyCode::Mouse1);
    EXPECT_EQ(KeyFromSdlMouseButton(SDL_BUTTON_MIDDLE), KeyCode::Mouse2);
    EXPECT_EQ(KeyFromSdlMouseButton(9), KeyCode::None);
    EXPECT_EQ(KeyFromControllerButton(SDL_CONTROLLER_BUTTON_A), KeyCode::JoystickButton0);
    EXPECT_EQ(KeyFromControllerButton(SDL_CONTROLLER_BUTTON_START), KeyCode::JoystickButton6);
    EXPECT_EQ(KeyFromControllerButton(-1), KeyCode::None);
    // BUTTON_MAX is one past the last real button and -1 is SDL's invalid button, so these two
    // check both ends of the range.
    EXPECT_EQ(KeyFromControllerButton(SDL_CONTROLLER_BUTTON_MAX), KeyCode::None);
}

namespace {

/// The devices read events as the window hands them on: through the engine's view of the SDL event.
bool Feed(SdlInputDevices& dev, const SDL_Event& e, InputState& in) { return dev.HandleEvent(PlatformEventFromNative(&e), in); }

SDL_Event Key(SDL_Keycode k, bool down, bool repeat = false) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.sym = k;
    e.key.repeat = repeat;
    return e;
}

SDL_Event Click(bool down) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = SDL_BUTTON_LEFT;
    return e;
}

// The absolute position is always 10, 20 whatever the deltas are, so a test can check pointer
// position and relative motion apart from each other.
SDL_Event Motion(int dx, int dy) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.xrel = dx;
    e.motion.yrel = dy;
    e.motion.x = 10;
    e.motion.y = 20;
    return e;
}

// SDL sends one event per axis, with values from -32768 to 32767.
SDL_Event Axis(SDL_GameControllerAxis axis, int16_t value) {
    SDL_Event e{};
    e.type = SDL_CONTROLLERAXISMOTION;
    e.caxis.axis = static_cast<uint8_t>(axis);
    e.caxis.value = value;
    return e;
}

} // namespace

TEST(SdlInputDevices, KeyboardAndMouseWithCursorCapture) {
    SdlInputDevices dev;
    InputState in;
    // Playing locks the cursor, and only a locked cursor lets mouse motion turn the view.
    dev.cursor().SetPlaying(true);
    ASSERT_TRUE(dev.cursor().locked());

    Feed(dev, Key(SDLK_w, true), in);
    Feed(dev, Motion(5, -3), in);
    in.BeginFrame(0.02f);
    EXPECT_TRUE(in.GetKeyDown(KeyCode::W));
    // Mouse axes scale motion by 0.1, so 5 gives 0.5. SDL's y grows downward, so -3 is turned
    // round and gives +0.3.
    EXPECT_FLOAT_EQ(in.GetAxis("Mouse X"), 0.5f);
    EXPECT_FLOAT_EQ(in.GetAxis("Mouse Y"), 0.3f) << "moving the mouse forward looks up";
    EXPECT_EQ(in.mousePosition().x, 10.0f);
    // With a height of 720 the rows run from 0 to 719, so row 20 from the top is 699 from the
    // bottom.
    EXPECT_EQ(in.mousePosition().y, 720.0f - 1 - 20) << "pointer origin is bottom left";

    // Esc frees the pointer: motion no longer turns the view.
    Feed(dev, Key(SDLK_ESCAPE, true), in);
    EXPECT_FALSE(dev.cursor().locked());
    Feed(dev, Motion(50, 0), in);
    in.BeginFrame(0.02f);
    EXPECT_EQ(in.GetAxis("Mouse X"), 0.0f);
    // The click that takes the pointer back is not a shot; the next one is.
    Feed(dev, Click(true), in);
    Feed(dev, Click(false), in);
    in.BeginFrame(0.02f);
    EXPECT_TRUE(dev.cursor().locked());
    // Press and release were both fed before this frame. The press takes the lock back and is
    // swallowed, so the game sees no shot.
    EXPECT_FALSE(in.GetKeyDown(KeyCode::Mouse0));
    Feed(dev, Click(true), in);
    in.BeginFrame(0.02f);
    EXPECT_TRUE(in.GetButtonDown("Fire1"));
    // Auto-repeat is not a new press.
    Feed(dev, Key(SDLK_w, true, true), in);
    in.BeginFrame(0.02f);
    // W has been down since the start of the test, so a repeat must not make a second down edge.
    EXPECT_FALSE(in.GetKeyDown(KeyCode::W));
    // Typed text is collected for the UI, once.
    SDL_Event typed{};
    typed.type = SDL_TEXTINPUT;
    SDL_strlcpy(typed.text.text, "gö", sizeof typed.text.text);
    Feed(dev, typed, in);
    Feed(dev, typed, in);
    // Text from several events is joined in order until someone takes it, and taking it empties
    // the buffer.
    EXPECT_EQ(dev.TakeText(), "gögö");
    EXPECT_EQ(dev.TakeText(), "");
    // Losing focus lets go of everything.
    SDL_Event focus{};
    focus.type = SDL_WINDOWEVENT;
    focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    Feed(dev, focus, in);
    in.BeginFrame(0.02f);
    // Neither W nor the second click was ever released by an event, so losing focus must be what
    // lets go of them. Otherwise they would stay held after the user switches windows.
    EXPECT_FALSE(in.GetKey(KeyCode::W));
    EXPECT_FALSE(in.GetKey(KeyCode::Mouse0));
    EXPECT_FALSE(dev.cursor().locked());
}

TEST(SdlInputDevices, ControllerSticksTriggersAndButtons) {
    SdlInputDevices dev;
    InputState in;
    dev.gamepad.deadZone = 0.2f;
    // 3000 of 32767 is about 0.09, well inside the dead zone of 0.2.
    Feed(dev, Axis(SDL_CONTROLLER_AXIS_LEFTX, 3000), in); // under 10 %: drift
    in.BeginFrame(0.02f);
    EXPECT_EQ(in.GetAxisRaw("Horizontal"), 0.0f);
    Feed(dev, Axis(SDL_CONTROLLER_AXIS_LEFTX, 32767), in);
    Feed(dev, Axis(SDL_CONTROLLER_AXIS_LEFTY, 0), in);
    in.BeginFrame(0.02f);
    EXPECT_FLOAT_EQ(in.GetAxisRaw("Horizontal"), 1.0f);
    Feed(dev, Axis(SDL_CONTROLLER_AXIS_LEFTX, 0), in);
    // The negative side reaches one step further than the positive one. Plain division by 32767
    // would give about 1.00003, but the axis must come out as 1. SDL counts up as negative, hence
    // the change of sign.
    Feed(dev, Axis(SDL_CONTROLLER_AXIS_LEFTY, -32768), in);
    in.BeginFrame(0.02f);
    EXPECT_FLOAT_EQ(in.GetAxisRaw("Vertical"), 1.0f) << "stick pushed away is forward";

    // A trigger is an analogue axis used as a button: 30000 is about 0.92 of its travel and
    // presses Fire1, while 1000, about 0.03, releases it further down.
    Feed(dev, Axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 30000), in);
    SDL_Event a{};
    a.type = SDL_CONTROLLERBUTTONDOWN;
    a.cbutton.button = SDL_CONTROLLER_BUTTON_A;
    Feed(dev, a, in);
    Feed(dev, Axis(SDL_CONTROLLER_AXIS_RIGHTX, 32767), in);
    // A held stick sends no further events, so its look motion is added here, as speed times the
    // time passed. 600 * 0.5 s * 0.1 gives 30; the 0.02 passed to BeginFrame plays no part.
    dev.Update(0.5f, in);
    in.BeginFrame(0.02f);
    EXPECT_TRUE(in.GetButtonDown("Fire1"));
    EXPECT_TRUE(in.GetKeyDown(KeyCode::JoystickButton0));
    EXPECT_FLOAT_EQ(in.GetAxis("Mouse X"), 600.0f * 0.5f * 0.1f) << "right stick looks at lookSpeed";
    Feed(dev, Axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 1000), in);
    in.BeginFrame(0.02f);
    EXPECT_TRUE(in.GetButtonUp("Fire1"));
}

TEST(SdlInputDevices, FingersDriveTheTouchControls) {
    SdlInputDevices dev;
    InputState in;
    // The screen size must match the layout's size, because finger events arrive as shares of the
    // window and are scaled back to pixels with it.
    dev.screenSize = {1280, 720};
    dev.touch() = TouchControls::Default(1280, 720);
    Vec2 fire = dev.touch().buttons[0].position;
    SDL_Event f{};
    f.type = SDL_FINGERDOWN;
    f.tfinger.fingerId = 4;
    f.tfinger.x = fire.x / 1280.0f;
    f.tfinger.y = fire.y / 720.0f;
    Feed(dev, f, in);
    in.BeginFrame(0.02f); // no Update needed: a tap counts in the frame it was read before
    EXPECT_TRUE(dev.touchSeen());
    EXPECT_TRUE(in.GetButtonDown("Fire1"));
}

TEST(Gyroscope, WithoutASensorItIsUnavailableAndQuiet) {
    // Turns off SDL's HIDAPI controller drivers before Open looks for a sensor.
    SDL_SetHint(SDL_HINT_JOYSTICK_HIDAPI, "0");
    LogCapture log;
    Gyroscope g;
    if (g.Open()) GTEST_SKIP() << "this machine has a gyro";
    EXPECT_FALSE(g.available());
    // Without a sensor each call must be a harmless no-op: enabling is refused, the rate stays
    // zero, and closing something never opened is fine. None of it is logged, since lacking a gyro
    // is normal.
    EXPECT_FALSE(g.SetEnabled(true));
    EXPECT_FALSE(g.enabled());
    g.Update();
    EXPECT_EQ(g.rotationRate().SqrMagnitude(), 0.0f);
    g.UseController(nullptr);
    g.Close();
    EXPECT_TRUE(log.messages().empty());
}

namespace {

SDL_Event ClickAt(Vec2 at, bool down) {
    SDL_Event e = Click(down);
    e.button.x = static_cast<int>(at.x);
    e.button.y = static_cast<int>(at.y);
    return e;
}

// The relative motion is zero, so whatever drag the controls see must come from the change in
// position.
SDL_Event MoveTo(Vec2 at) {
    SDL_Event e = Motion(0, 0);
    e.motion.x = static_cast<int>(at.x);
    e.motion.y = static_cast<int>(at.y);
    return e;
}

} // namespace

TEST(SdlInputDevices, TheMouseIsAFingerOnTheTouchControlsAndAClickEverywhereElse) {
    SdlInputDevices dev;
    InputState in;
    dev.screenSize = {1280, 720};
    dev.touch() = TouchControls::Default(1280, 720);
    dev.mouseAsTouch = true;
    // A UI panel over part of the look area (engine pixels, y up).
    dev.pointerOverUi = [](Vec2 p) { return p.x >= 700 && p.x < 800 && p.y >= 300 && p.y < 400; };
    const TouchControls& touch = dev.touch();
    // Copied by value, so the tests below have a fixed point to press. FindButton gives an index
    // into `buttons`.
    Vec2 reload = touch.buttons[static_cast<size_t>(touch.FindButton("Reload"))].position;
    // Feeds the event and then begins a frame, so the checks after a call see its effect as the
    // newest one.
    auto press = [&](Vec2 at) {
        Feed(dev, ClickAt(at, true), in);
        in.BeginFrame(0.02f);
    };
    auto release = [&](Vec2 at) {
        Feed(dev, ClickAt(at, false), in);
        in.BeginFrame(0.02f);
    };

    struct Case {
        Vec2 at;
        bool click; ///< a plain Mouse0 click rather than a finger on a control
        const char* what;
    };
    // Events count y from the top, the UI callback from the bottom. The point 750, 369 becomes 719
    // - 369 = 350 there, which is inside the panel's 300 to 400, so the UI wins over the look area
    // below it.
    for (Case c : {Case{reload, false, "on a button"},
                   {touch.joystick.position, false, "on the stick"},
                   {{900, 200}, false, "in the look area"},
                   {{750, 369}, true, "on the UI over the look area"},
                   {{400, 150}, true, "on bare screen"}}) {
        press(c.at);
        EXPECT_EQ(in.GetKey(KeyCode::Mouse0), c.click) << c.what;
        release(c.at);
        EXPECT_FALSE(in.GetKey(KeyCode::Mouse0)) << c.what;
    }

    // Held on a button it presses its key, and keeps it while sliding off, until released.
    press(reload);
    EXPECT_TRUE(in.GetKeyDown(KeyCode::R));
    Feed(dev, MoveTo(reload + Vec2{-200, 0}), in);
    in.BeginFrame(0.02f);
    EXPECT_TRUE(in.GetKey(KeyCode::R));
    // The lift happens away from the button, yet must release R: the control is tied to the
    // finger, not to the place.
    release(reload + Vec2{-200, 0});
    EXPECT_TRUE(in.GetKeyUp(KeyCode::R));

    // Dragged on the stick it steers.
    press(touch.joystick.position);
    // Radius times scale is the distance to the rim, so the stick is at full deflection.
    Feed(dev, MoveTo(touch.joystick.position + Vec2{touch.joystick.radius * touch.joystick.scale, 0}), in);
    in.BeginFrame(0.02f);
    EXPECT_FLOAT_EQ(in.GetAxisRaw("Horizontal"), 1.0f);
    release(touch.joystick.position);
    EXPECT_FLOAT_EQ(in.GetAxisRaw("Horizontal"), 0.0f);

    // Opening the layout editor lets go of what the controls held; while it is open the mouse and
    // fingers are the pointer, even over the controls.
    press(reload);
    // The button is still down here, so suspending has to release R itself, which is why it gets
    // the input state.
    dev.SuspendTouch(true, in);
    in.BeginFrame(0.02f);
    EXPECT_FALSE(in.GetKey(KeyCode::R));
    // Ends the press begun before the suspension, so that the next one is a fresh press handled by
    // the new rule.
    release(reload);
    press(reload);
    EXPECT_TRUE(in.GetKey(KeyCode::Mouse0));
    EXPECT_FALSE(in.GetKey(KeyCode::R));
    release(reload);
    SDL_Event f{};
    f.type = SDL_FINGERDOWN;
    f.tfinger.fingerId = 7;
    f.tfinger.x = reload.x / 1280.0f;
    f.tfinger.y = reload.y / 720.0f;
    Feed(dev, f, in);
    in.BeginFrame(0.02f);
    EXPECT_TRUE(in.GetKey(KeyCode::Mouse0));
    EXPECT_FALSE(in.GetKey(KeyCode::R));
    // The finger's position was divided by 720 and multiplied back, so it is compared with a small
    // tolerance.
    EXPECT_NEAR(in.mousePosition().y, 719 - reload.y, 1e-3f);
}
