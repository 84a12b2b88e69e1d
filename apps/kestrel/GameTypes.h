#pragma once
#include "platform/core/TypeRegistry.h"

namespace kestrel {

/// Every component and record type the game's data may name.
void RegisterGameTypes(TypeRegistry& types);

} // namespace kestrel
