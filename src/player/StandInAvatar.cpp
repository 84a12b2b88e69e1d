/*
 * Plays out a kick as two timed calls and pushes the loose bodies near the avatar. KickAnim raises
 * Kicking, ForceKick lands the push halfway through, and StopKick ends the kick at 0.5 s.
 * ForceKick needs both the physics service and a StandInManager, whose layer mask picks what can
 * be hit.
 */
#include "player/StandInAvatar.h"

#include <vector>

#include "ai/StandInManager.h"
#include "platform/core/Reflect.h"
#include "platform/core/World.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsService.h"
#include "platform/physics/Rigidbody.h"

namespace kestrel {

void StandInAvatar::Reflect(TypeInfo<StandInAvatar>& t) {
    t.invokable("StopKick", &StandInAvatar::StopKick);
    t.invokable("ForceKick", &StandInAvatar::ForceKick);
}

void StandInAvatar::KickAnim() {
    ++kicks;
    Kicking = true;
    Invoke("StopKick", 0.5f);
    Invoke("ForceKick", 0.25f);
}

void StandInAvatar::ForceKick() {
    auto* physics = PhysicsService::Of(world());
    auto* manager = world().FindObjectOfType<StandInManager>();
    if (!physics || !manager) return;
    const Vec3 self = transform().position();
    // Centre 0.6 ahead with radius 1.2 reaches 1.8 in front of the avatar and 0.6 behind it.
    const Vec3 centre = self + transform().forward() * 0.6f;
    std::vector<Ref<Collider>> found;
    for (Collider* c : physics->OverlapSphere(centre, 1.2f, manager->WallFloorOpaqueOnly)) found.emplace_back(c);
    bool banged = false;
    for (const Ref<Collider>& ref : found) {
        Collider* c = ref.get();
        if (!c || c->CompareTag("Player")) continue;
        Rigidbody* body = c->GetComponentInParent<Rigidbody>();
        if (!body || body->isKinematic) continue;
        if (!banged) {
            banged = true;
            ++doorBangs;
        }
        Vec3 away = c->transform().position() - self;
        away.y = 0;
        float len = away.Magnitude();
        // The push is level: an offset of (3, 2, 4) flattens to length 5 and gives velocity (12,
        // 5, 16). A body straight above or below has no level direction, so forward replaces a
        // division by nearly zero.
        Vec3 dir = len > 1e-4f ? away / len : transform().forward();
        body->SetVelocity(Vec3{0, 5, 0} + dir * 20.0f);
    }
}

} // namespace kestrel
