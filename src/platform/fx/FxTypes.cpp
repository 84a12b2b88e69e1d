/*
 * Hands this folder's component types to the type registry, one Register call each; a new
 * component needs its own line here to be registered with them.
 */
#include "platform/fx/FxTypes.h"

#include "platform/core/TypeRegistry.h"
#include "platform/fx/CameraShake.h"
#include "platform/fx/FractureMarker.h"
#include "platform/fx/MeshCombiner.h"
#include "platform/fx/MeshDestroy.h"
#include "platform/fx/ShatterPieces.h"

namespace kestrel {

void RegisterFxTypes(TypeRegistry& types) {
    types.Register<CameraShake>();
    types.Register<MeshDestroy>();
    types.Register<ShatterPieces>();
    types.Register<FractureMarker>();
    types.Register<MeshCombiner>();
}

} // namespace kestrel
