#pragma once
#include "platform/core/Component.h"

namespace kestrel {

/// Where the player's ears are: positional sounds are attenuated and panned relative to this
/// object's position and facing. Usually on the camera; the first active one counts.
class AudioListener final : public Component {};

} // namespace kestrel
