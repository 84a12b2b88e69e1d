/*
 * Destroys the marked object on request, whether Fracture is called directly or through its
 * reflected name.
 */
#include "platform/fx/FractureMarker.h"

#include "platform/core/GameObject.h"
#include "platform/core/Reflect.h"
#include "platform/core/World.h"

namespace kestrel {

void FractureMarker::Reflect(TypeInfo<FractureMarker>& t) { t.invokable("Fracture", &FractureMarker::Fracture); }

FractureMarker* FractureMarker::InParents(GameObject& object) { return object.GetComponentInParent<FractureMarker>(); }

void FractureMarker::Fracture() {
    // An object already waiting to be destroyed is not handed over again.
    if (!gameObject().destroyPending()) world().Destroy(&gameObject());
}

} // namespace kestrel
