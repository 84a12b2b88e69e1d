/*
 * Translates one SDL event into a PlatformEvent with a single switch on the event's type. Cases
 * fill just the fields their kind uses, and the others keep their defaults. The result borrows
 * from the SDL event through `native` and `text` instead of copying, so it has to be used up
 * before the caller polls into the same SDL_Event again.
 */
#include "platform/input/PlatformEvent.h"

#include <SDL.h>

#include "platform/input/SdlKeyMap.h"

namespace kestrel {

PlatformEvent PlatformEventFromNative(const void* native) {
    PlatformEvent out;
    out.native = native;
    // A null event gives Kind::Other with a null `native`, which SdlInputDevices::HandleEvent
    // rejects.
    if (!native) return out;
    const SDL_Event& e = *static_cast<const SDL_Event*>(native);
    using Kind = PlatformEvent::Kind;
    switch (e.type) {
    case SDL_QUIT: out.kind = Kind::Quit; break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        out.kind = e.type == SDL_KEYDOWN ? Kind::KeyDown : Kind::KeyUp;
        out.key = KeyFromSdlKeycode(e.key.keysym.sym);
        out.repeat = e.key.repeat != 0;
        break;
    case SDL_TEXTINPUT:
        out.kind = Kind::Text;
        out.text = e.text.text;
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        out.kind = e.type == SDL_MOUSEBUTTONDOWN ? Kind::MouseDown : Kind::MouseUp;
        out.key = KeyFromSdlMouseButton(e.button.button);
        out.fromTouch = e.button.which == SDL_TOUCH_MOUSEID;
        out.position = {static_cast<float>(e.button.x), static_cast<float>(e.button.y)};
        break;
    case SDL_MOUSEMOTION:
        out.kind = Kind::MouseMove;
        out.fromTouch = e.motion.which == SDL_TOUCH_MOUSEID;
        out.position = {static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)};
        out.motion = {static_cast<float>(e.motion.xrel), static_cast<float>(e.motion.yrel)};
        break;
    case SDL_MOUSEWHEEL:
        out.kind = Kind::MouseWheel;
        out.fromTouch = e.wheel.which == SDL_TOUCH_MOUSEID;
        out.wheel = static_cast<float>(e.wheel.y);
        break;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP:
        out.kind = e.type == SDL_FINGERDOWN ? Kind::FingerDown : e.type == SDL_FINGERUP ? Kind::FingerUp : Kind::FingerMove;
        // Stays in SDL's 0..1 range, unlike the mouse cases, which are in pixels.
        // SdlInputDevices::FingerEvent does its own scaling from the native event.
        out.position = {e.tfinger.x, e.tfinger.y};
        break;
    case SDL_WINDOWEVENT:
        // Other window events keep Kind::Other and can still be told apart through `native`.
        if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) out.kind = Kind::Resized;
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) out.kind = Kind::FocusLost;
        break;
    default: break;
    }
    return out;
}

} // namespace kestrel
