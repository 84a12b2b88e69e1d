/*
 * Strips body and behaviour from props in a subtree as the scene wakes. Awake hands each direct
 * child to Freeze, which recurses through all descendants, so the object holding this component is
 * not touched itself.
 */
#include "world/PropsDisabler.h"

#include "platform/core/GameObject.h"
#include "platform/core/Reflect.h"
#include "platform/core/World.h"
#include "platform/physics/Rigidbody.h"
#include "world/Props.h"

namespace kestrel {

void PropsDisabler::Reflect(TypeInfo<PropsDisabler>& t) {
    t.field("DisableProps", &PropsDisabler::DisableProps);
    t.field("FrustumCulling", &PropsDisabler::FrustumCulling);
}

namespace {
void Freeze(World& world, Transform& t) {
    if (Props* prop = t.gameObject().GetComponent<Props>()) {
        // Only an object that carries a Props loses its body; other bodies below stay.
        if (Rigidbody* body = t.gameObject().GetComponent<Rigidbody>()) world.Destroy(body);
        // Gone before its own start, so it never makes itself a body again.
        prop->SetEnabled(false);
        world.Destroy(prop);
    }
    for (Transform* child : t.children()) Freeze(world, *child);
}
} // namespace

void PropsDisabler::Awake() {
    if (!DisableProps) return;
    for (Transform* child : transform().children()) Freeze(world(), *child);
}

} // namespace kestrel
