#include "platform/fx/FractureMarker.h"

#include "platform/core/GameObject.h"
#include "platform/core/Reflect.h"
#include "platform/core/World.h"

namespace kestrel {

void FractureMarker::Reflect(TypeInfo<FractureMarker>& t) { t.invokable("Fracture", &FractureMarker::Fracture); }

FractureMarker* FractureMarker::InParents(GameObject& object) { return object.GetComponentInParent<FractureMarker>(); }

void FractureMarker::Awake() {
    // What blasts remove is what charges are stuck to (a door): room for them, taken at load.
    transform().ReserveChildren(2);
}

void FractureMarker::Fracture() {
    // An object already waiting to be destroyed is not handed over again.
    if (!gameObject().destroyPending()) world().Destroy(&gameObject());
}

} // namespace kestrel
