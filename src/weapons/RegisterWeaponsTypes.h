#pragma once

namespace kestrel {

class TypeRegistry;

/// The pool, bullets, impacts and timed one-shots, the radius effects and named sounds, the heads-up
/// helpers, and the stand-ins they call until the real components land. The engine's own types they
/// use (physics, audio, UI, rendering, effects) are registered by their libraries.
void RegisterWeaponsTypes(TypeRegistry& types);

} // namespace kestrel
