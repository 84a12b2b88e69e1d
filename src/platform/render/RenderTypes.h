#pragma once

namespace kestrel {

class TypeRegistry;

/// Registers the rendering components (Camera, MeshRenderer, Light, LineRenderer, ParticleSystem,
/// TextMesh, RenderSettings, PostEffects, FreeFlyCamera) for scene data.
void RegisterRenderTypes(TypeRegistry& types);

} // namespace kestrel
