#pragma once

namespace kestrel {

class TypeRegistry;

/// Makes the animation components nameable from scenes and prefabs.
void RegisterAnimTypes(TypeRegistry& registry);

} // namespace kestrel
