/*
 * While the trigger is set, every frame gives the bodies in reach a fixed velocity, up plus
 * outward from the centre. It is set and not added, so repeated frames do not build up speed.
 */
#include "weapons/Force.h"

#include "platform/core/Reflect.h"
#include "platform/core/World.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "weapons/GadgetReach.h"

namespace kestrel {

void Force::Reflect(TypeInfo<Force>& t) {
    t.field("ForceUp", &Force::ForceUp).doc("metres per second");
    t.field("ForceSphere", &Force::ForceSphere).doc("metres per second");
    t.field("ExplodeTrigger", &Force::ExplodeTrigger);
    t.field("cc", &Force::cc);
}

void Force::Update() {
    const SphereCollider* sphere = cc.get();
    if (!ExplodeTrigger || !sphere) return;
    const Vec3 here = transform().position();
    GadgetReach reach;
    reach.Sphere(world(), here, sphere->radius);
    for (Collider* c : reach.all()) {
        Rigidbody* body = c->attachedRigidbody();
        if (!body) continue;
        Vec3 away = c->gameObject().transform().position() - here;
        // A collider at the very centre has no outward direction, so its body is only thrown
        // upward.
        away = away.Magnitude() < 0.00001f ? Vec3{} : away.Normalized();
        body->SetVelocity(Vec3::Up() * ForceUp + away * ForceSphere);
    }
}

} // namespace kestrel
