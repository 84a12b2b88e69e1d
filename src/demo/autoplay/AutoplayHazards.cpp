#include "demo/autoplay/AutoplayHazards.h"

#include "ai/EnemyCam.h"
#include "platform/core/World.h"
#include "platform/physics/PhysicsService.h"
#include "weapons/TrapCharge.h"

namespace kestrel {

namespace {
/// Metres: traps are seen this far; cameras are shot when passed this close.
constexpr float kTrapSight = 16.0f;
constexpr float kCameraReach = 12.0f;
/// Metres kept beyond a blast trap's radius when shooting it; a flash trap blinds only at its charge.
constexpr float kBlastMargin = 1.5f;
constexpr float kFlashSafe = 2.5f;
/// The charge's middle above its origin, metres.
constexpr float kChargeRise = 0.06f;
} // namespace

void AutoplayHazards::Survey() {
    traps_.clear();
    cams_.clear();
    world_.VisitObjects([this](GameObject& go) {
        if (!go.activeInHierarchy()) return;
        if (auto* t = go.GetComponent<TrapCharge>(); t && !t->exploded) traps_.emplace_back(t);
        if (auto* c = go.GetComponent<EnemyCam>(); c && !c->Disabled) cams_.emplace_back(c);
    });
}

HazardWish AutoplayHazards::Decide(const Vec3& eye, LayerMask opaque) const {
    HazardWish wish;
    PhysicsService* physics = PhysicsService::Of(world_);
    if (!physics) return wish;
    float best = 1e30f;
    auto consider = [&](const Vec3& at, float reach, float safe) {
        const float d = Vec3::Distance(eye, at);
        if (d > reach || d >= best || physics->Linecast(eye, at, opaque)) return;
        best = d;
        wish.busy = true;
        wish.aimAt = at;
        wish.distance = d;
        wish.backOff = d < safe;
    };
    for (const Ref<TrapCharge>& ref : traps_) {
        const TrapCharge* t = ref.get();
        if (!t || t->exploded || !t->gameObject().activeInHierarchy()) continue;
        consider(t->transform().position() + Vec3{0, kChargeRise, 0}, kTrapSight,
                 t->isFlashTrap ? kFlashSafe : t->blastRadius + kBlastMargin);
    }
    if (wish.busy) return wish; // a trap first: a camera only watches
    for (const Ref<EnemyCam>& ref : cams_) {
        const EnemyCam* c = ref.get();
        if (!c || c->Disabled || !c->gameObject().activeInHierarchy()) continue;
        consider(c->transform().position(), kCameraReach, 0.0f);
    }
    return wish;
}

} // namespace kestrel
