#pragma once
#include <cstdint>

#include "platform/core/KeyCode.h"

namespace kestrel {

/// The engine key for an SDL key code (SDL_Keycode, layout-dependent, so "W" is the key labelled W),
/// or KeyCode::None for keys the engine has no code for.
KeyCode KeyFromSdlKeycode(int32_t sdlKeycode);

/// Mouse0 (left), Mouse1 (right), Mouse2 (middle), Mouse3/4 (side buttons) for SDL button numbers
/// 1, 3, 2, 4, 5; KeyCode::None otherwise.
KeyCode KeyFromSdlMouseButton(int sdlButton);

/// JoystickButtonN for an SDL game controller button; KeyCode::None past the last engine code.
KeyCode KeyFromControllerButton(int sdlControllerButton);

} // namespace kestrel
