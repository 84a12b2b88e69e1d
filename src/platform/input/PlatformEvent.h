#pragma once
// One event of the window system and its devices, in the engine's terms: the app's overlays and tools
// read keys, pointers, text and resizes from it without the window library's headers. The native
// event rides along, untyped, for the platform's own back ends (the input devices, the ImGui layer),
// which alone know what it is.
#include <cstdint>

#include "platform/core/KeyCode.h"
#include "platform/math/Vec2.h"

namespace kestrel {

struct PlatformEvent {
    enum class Kind : uint8_t {
        Other, ///< nothing the engine names (controller and sensor events: see `native`)
        Quit,
        KeyDown,
        KeyUp,
        Text,
        MouseDown,
        MouseUp,
        MouseMove,
        MouseWheel,
        FingerDown,
        FingerMove,
        FingerUp,
        Resized,   ///< the window's size changed
        FocusLost, ///< the window went to the background
    };
    Kind kind = Kind::Other;
    /// KeyDown/KeyUp: the key by its label (layout-dependent, so W is the key marked W);
    /// MouseDown/MouseUp: Mouse0 (left), Mouse1 (right), Mouse2 (middle)...; None when unnamed.
    KeyCode key = KeyCode::None;
    bool repeat = false;    ///< KeyDown sent again by a held key
    bool fromTouch = false; ///< a mouse event the system made up from a finger
    /// Mouse events: window pixels from the top left. Finger events: share of the window, 0..1
    /// from the top left.
    Vec2 position;
    Vec2 motion;                  ///< MouseMove: pixels since the last one, also while captured
    float wheel = 0.0f;           ///< MouseWheel: notches, positive away from the user
    const char* text = nullptr;   ///< Text: UTF-8, valid as long as the native event
    const void* native = nullptr; ///< the window system's own event (an SDL_Event)
};

/// The engine's reading of a native event (an SDL_Event), which must outlive the result.
PlatformEvent PlatformEventFromNative(const void* native);

} // namespace kestrel
