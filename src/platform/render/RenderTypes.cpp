/*
 * Adds the render component types to the registry that scene data relies on, one call per type.
 */
#include "platform/render/RenderTypes.h"

#include "platform/core/TypeRegistry.h"
#include "platform/render/Camera.h"
#include "platform/render/FreeFlyCamera.h"
#include "platform/render/Light.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/PostEffects.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/TextMesh.h"

namespace kestrel {

// A new render component needs its own line here as well as its class, because nothing in this
// function discovers types by itself.
void RegisterRenderTypes(TypeRegistry& types) {
    types.Register<Camera>();
    types.Register<MeshRenderer>();
    types.Register<Light>();
    types.Register<LineRenderer>();
    types.Register<ParticleSystem>();
    types.Register<TextMesh>();
    types.Register<RenderSettings>();
    types.Register<PostEffects>();
    types.Register<FreeFlyCamera>();
}

} // namespace kestrel
