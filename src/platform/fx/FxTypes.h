#pragma once

namespace kestrel {

class TypeRegistry;

/// Registers CameraShake, MeshDestroy, ShatterPieces, FractureMarker and MeshCombiner for scene data.
void RegisterFxTypes(TypeRegistry& types);

} // namespace kestrel
