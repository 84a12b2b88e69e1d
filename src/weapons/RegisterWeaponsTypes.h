#pragma once

namespace kestrel {

class TypeRegistry;

/// The pool, bullets, impacts and timed one-shots, the radius effects and named sounds, the heads-up
/// helpers, and the stand-ins they call until the real components land.
void RegisterWeaponsTypes(TypeRegistry& types);

} // namespace kestrel
