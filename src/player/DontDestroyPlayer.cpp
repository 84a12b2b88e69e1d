/*
 * Registers nothing, because the component is a marker without fields.
 */
#include "player/DontDestroyPlayer.h"

#include "platform/core/Reflect.h"

namespace kestrel {

void DontDestroyPlayer::Reflect(TypeInfo<DontDestroyPlayer>&) {}

} // namespace kestrel
