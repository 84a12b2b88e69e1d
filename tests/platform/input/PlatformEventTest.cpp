/*
 * Checks how a native SDL event becomes the engine's PlatformEvent. Small builders make synthetic
 * events. A table then compares kind, key, repeat flag and touch origin, and a second test covers
 * the values an event carries: positions, motion, wheel and text.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include "platform/input/PlatformEvent.h"

namespace kestrel {
namespace {

using Kind = PlatformEvent::Kind;

// SDL_Event is a union whose `type` tells which member is valid, so each builder sets the type
// together with the fields of the matching member.
SDL_Event Key(Uint32 type, SDL_Keycode sym, bool repeat) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = sym;
    e.key.repeat = repeat;
    return e;
}

// `which` names the mouse the click came from. SDL puts SDL_TOUCH_MOUSEID there for clicks it
// makes out of touches, and that is what fromTouch is derived from.
SDL_Event Button(Uint32 type, Uint8 button, Uint32 which, int x, int y) {
    SDL_Event e{};
    e.type = type;
    e.button.button = button;
    e.button.which = which;
    e.button.x = x;
    e.button.y = y;
    return e;
}

// SDL2 reports window changes under one event type; the actual change is in window.event.
SDL_Event Window(Uint8 event) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = event;
    return e;
}

TEST(PlatformEvent, NamesKeysButtonsAndWindowChangesAsTheEngineDoes) {
    struct Row {
        const char* what;
        SDL_Event native;
        Kind kind;
        KeyCode key;
        bool repeat;
        bool fromTouch;
    };
    const Row rows[] = {
        {"a key goes by its label", Key(SDL_KEYDOWN, SDLK_F2, false), Kind::KeyDown, KeyCode::F2, false, false},
        {"a held key says it repeats", Key(SDL_KEYDOWN, SDLK_r, true), Kind::KeyDown, KeyCode::R, true, false},
        {"a release", Key(SDL_KEYUP, SDLK_e, false), Kind::KeyUp, KeyCode::E, false, false},
        {"SDL's right button is the engine's Mouse1", Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 0, 3, 4),
         Kind::MouseDown, KeyCode::Mouse1, false, false},
        {"a tap the system turned into a click", Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID, 3, 4),
         Kind::MouseUp, KeyCode::Mouse0, false, true},
        {"a resize", Window(SDL_WINDOWEVENT_SIZE_CHANGED), Kind::Resized, KeyCode::None, false, false},
        {"the window going to the background", Window(SDL_WINDOWEVENT_FOCUS_LOST), Kind::FocusLost, KeyCode::None,
         false, false},
        {"a window event the engine has no name for", Window(SDL_WINDOWEVENT_MOVED), Kind::Other, KeyCode::None, false,
         false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        PlatformEvent e = PlatformEventFromNative(&row.native);
        EXPECT_EQ(e.kind, row.kind);
        EXPECT_EQ(e.key, row.key);
        EXPECT_EQ(e.repeat, row.repeat);
        EXPECT_EQ(e.fromTouch, row.fromTouch);
        // The converted event points at the caller's SDL event instead of a copy, so the native
        // event has to outlive it.
        EXPECT_EQ(e.native, &row.native) << "the back ends read the native event through it";
    }
}

TEST(PlatformEvent, CarriesPointerPositionsMotionWheelAndText) {
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    // The y axis is not flipped at this stage. 20 stays 20 here, and becomes a bottom-left
    // position only in the input state.
    motion.motion.x = 640;
    motion.motion.y = 20;
    motion.motion.xrel = -7;
    motion.motion.yrel = 2;
    PlatformEvent m = PlatformEventFromNative(&motion);
    EXPECT_EQ(m.kind, Kind::MouseMove);
    EXPECT_FLOAT_EQ(m.position.x, 640.0f); // window pixels, top left origin, as SDL gives them
    EXPECT_FLOAT_EQ(m.position.y, 20.0f);
    EXPECT_FLOAT_EQ(m.motion.x, -7.0f);
    EXPECT_FLOAT_EQ(m.motion.y, 2.0f);

    SDL_Event finger{};
    finger.type = SDL_FINGERMOTION;
    // SDL gives finger positions from 0 to 1 across the window, so turning them into pixels is
    // left to code that knows the window size.
    finger.tfinger.x = 0.25f;
    finger.tfinger.y = 0.75f;
    PlatformEvent f = PlatformEventFromNative(&finger);
    EXPECT_EQ(f.kind, Kind::FingerMove);
    EXPECT_FLOAT_EQ(f.position.x, 0.25f); // fingers stay a share of the window
    EXPECT_FLOAT_EQ(f.position.y, 0.75f);

    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    // The sign has to survive, since it carries the scroll direction.
    wheel.wheel.y = -2;
    EXPECT_FLOAT_EQ(PlatformEventFromNative(&wheel).wheel, -2.0f);

    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    // In UTF-8 this letter takes two bytes, so the check fails if text is cut or handled one byte
    // at a time.
    SDL_strlcpy(text.text.text, "é", sizeof text.text.text);
    PlatformEvent t = PlatformEventFromNative(&text);
    EXPECT_EQ(t.kind, Kind::Text);
    EXPECT_STREQ(t.text, "é");

    // A null event is allowed and gives Other, so callers need no check of their own.
    EXPECT_EQ(PlatformEventFromNative(nullptr).kind, Kind::Other);
}

} // namespace
} // namespace kestrel
