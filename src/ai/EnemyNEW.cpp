/*
 * Each Update on the host takes the head held by the detector, casts its own line to it from 1.5 m
 * above the origin, and lets SeeTimer grow while the line is clear. SeePlayer follows from that
 * timer and gates the turn.
 */
#include "ai/EnemyNEW.h"

#include <cmath>

#include "ai/DetectObsParent.h"
#include "platform/core/Reflect.h"
#include "platform/core/World.h"
#include "platform/physics/PhysicsService.h"
#include "common/PeerAuthority.h"

namespace kestrel {

void EnemyNEW::Reflect(TypeInfo<EnemyNEW>& t) {
    t.field("PlayerDetect", &EnemyNEW::PlayerDetect);
    t.field("WallFloorMask", &EnemyNEW::WallFloorMask);
    t.field("SeeTimer", &EnemyNEW::SeeTimer).doc("seconds");
    t.field("SeePlayer", &EnemyNEW::SeePlayer);
    t.field("RotateSpeed", &EnemyNEW::RotateSpeed).doc("fraction of the remaining turn per second");
}

void EnemyNEW::Update() {
    if (!IsHostPeer(world())) return;
    const DetectObsParent* detect = PlayerDetect.get();
    const GameObject* head = detect ? detect->Object.get() : nullptr;
    PhysicsService* physics = PhysicsService::Of(world());
    Transform& t = transform();
    const bool clear = head && physics &&
                       !physics->Linecast(t.position() + Vec3{0, 1.5f, 0}, head->transform().position(), WallFloorMask);
    if (!clear) {
        // One blocked frame, or a lost head, restarts the wait from zero.
        SeeTimer = 0.0f;
        SeePlayer = false;
        return;
    }
    const float dt = world().time().deltaTime();
    SeeTimer += dt;
    // At 0.06 s per frame the fourth clear frame passes, with 0.24.
    SeePlayer = SeeTimer > 0.2f;
    if (!SeePlayer) return;
    const Vec3 d = head->transform().position() - t.position();
    // A head straight above or below gives no heading.
    if (d.x == 0.0f && d.z == 0.0f) return;
    const Quat target = Quat::Euler(0, std::atan2(d.x, d.z) * 57.29578f, 0);
    t.SetRotation(Quat::Slerp(t.rotation(), target, dt * RotateSpeed));
}

} // namespace kestrel
