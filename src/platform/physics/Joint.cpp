/*
 * Makes the engine joint on Start and on later enables, and removes it on disable; started_ keeps
 * an OnEnable that comes before Start from making it too early.
 */
#include "platform/physics/Joint.h"

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/physics/PhysicsService.h"

namespace kestrel {

void Joint::Create() {
    auto* service = PhysicsService::Of(world());
    if (!service || id_.valid()) return;
    auto* body = GetComponent<Rigidbody>();
    if (!body || !body->bodyId().valid()) {
        log::Warning("physics: {} on '{}' needs an active Rigidbody on the same object", JointName(),
                     gameObject().name);
        return;
    }
    Rigidbody* other = connectedBody.get();
    id_ = CreateJoint(*service, body->bodyId(), other ? other->bodyId() : physics::BodyId{});
}

void Joint::Start() {
    started_ = true;
    Create();
}

void Joint::OnEnable() {
    if (started_) Create();
}

void Joint::OnDisable() {
    auto* service = world().GetService<PhysicsService>();
    // DestroyJoint warns about an id that is already gone, so ask IsAlive first.
    if (service && service->engine().IsAlive(id_)) service->engine().DestroyJoint(id_);
    // An empty id lets the next Create pass its valid() check.
    id_ = {};
}

} // namespace kestrel
