#pragma once

namespace kestrel {

class TypeRegistry;

/// Detectors, patrol nodes and the stand-ins of the hostile and the mission controller.
void RegisterAiTypes(TypeRegistry& types);

} // namespace kestrel
