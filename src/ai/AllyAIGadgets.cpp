// The teammate's gadgets: breach charges placed by walking up to the spot and detonated by the same
// order, throwables thrown from where it can see the target (walking to the player first when it
// cannot), and the riot shield carried in front.
#include "ai/AllyAI.h"
#include "common/DailyMissionProgress.h"
#include "common/MissionHub.h"
#include "common/ReflectedCalls.h"
#include "ai/EnemyAI.h"
#include "platform/anim/Animator.h"
#include "platform/core/World.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/net/RoomService.h"
#include "platform/physics/PhysicsService.h"
#include "platform/physics/Rigidbody.h"

namespace kestrel {

namespace {
/// Metres from the spot within which an arrived teammate places its charge.
constexpr float kPlaceReach = 2.0f;
/// Metres above the feet its throw line starts.
constexpr float kThrowEye = 1.5f;
} // namespace

void AllyAI::SpawnHere(const PrefabRef& what, const Vec3& position, const Quat& rotation, GameObject** out) {
    if (out) *out = nullptr;
    if (what.empty()) return;
    GameObject* made = nullptr;
    auto* rooms = world().GetService<net::RoomService>();
    if (rooms && rooms->client().InRoom()) made = rooms->Spawn(what.path, position, rotation);
    else made = world().InstantiateResource(what.path, position, rotation);
    if (out) *out = made;
}

// --- Breach charges ---

void AllyAI::PlaceBreach(const Vec3& point, const Vec3& normal, int32_t gadgetSlot) {
    if (Dead) return;
    if (IsDownedOrFlashed || IsAction) {
        Say("Ally unable to use gadget");
        return;
    }
    if (BreachPlaced) {
        PlayUpper("Detonate");
        Invoke("ExplodeBreach", 0.8f);
        Say("Breaching");
        return;
    }
    if (SlotAmount(gadgetSlot) <= 0) {
        Say("Out of breach charges");
        return;
    }
    breachSlot = gadgetSlot;
    if (point == Vec3{}) return;
    Say("Placing Breach");
    MoveTo(Ground(point, normal));
    IsWatch = false;
    InCombat = false;
    currentEnemy.Reset();
    placeBreachPoint = point;
    placeBreachNormal = normal;
    PlacingBreach = true;
}

void AllyAI::BreachUpdate() {
    if (currentState != AllyState::IsIdle) return;
    PlacingBreach = false;
    Vec3 d = placeBreachPoint - transform().position();
    d.y = 0.0f;
    // Farther away the walk ended short (no way there): the placement is dropped without a word.
    if (d.Magnitude() > kPlaceReach) return;
    WatchArea(placeBreachPoint, 1.0f);
    PlayUpper("Place");
    Invoke("PlaceBreachCharge", 1.0f);
}

void AllyAI::PlaceBreachCharge() {
    if (IsDownedOrFlashed || Dead) return;
    SlotAmount(breachSlot) -= 1;
    const Vec3 out = placeBreachNormal - gfxForward() * 0.001f;
    const Quat look = Quat::LookRotation(out.Normalized(), Vec3::Up()) * Quat::Euler(0.0f, 0.0f, 90.0f);
    GameObject* charge = nullptr;
    SpawnHere(breachTemplate, placeBreachPoint, look, &charge);
    if (!charge) return;
    CompleteDailyMission(world(), DailyMissionType::GadgetUsed);
    currentBreach = charge;
    BreachPlaced = true;
}

void AllyAI::ExplodeBreach() {
    BreachPlaced = false;
    GameObject* charge = currentBreach.get();
    currentBreach.Reset();
    if (!charge) return;
    if (Component* c = FindDeclaring(*charge, "Explode")) CallIfDeclared(*c, "Explode");
}

// --- Throwables ---

void AllyAI::ThrowFlash(const Vec3& point, const Vec3& normal, int32_t throwable, int32_t gadgetSlot) {
    if (Dead) return;
    if (IsDownedOrFlashed || IsAction) {
        Say("Ally unable to use gadget");
        return;
    }
    curThrowable = throwable;
    curThrowableSlot = gadgetSlot;
    if (SlotAmount(gadgetSlot) <= 0) {
        Say("Out of gadget");
        return;
    }
    flashPoint = point;
    flashnormal = normal;
    PhysicsService* physics = PhysicsService::Of(world());
    const MissionHub* m = manager.get();
    const bool blocked = physics && m &&
                         physics->Linecast(transform().position() + Vec3{0, kThrowEye, 0}, point + normal * 0.2f,
                                           m->WallFloorGlassAllSolids);
    if (!blocked) {
        StartThrow();
        return;
    }
    // It cannot see the spot: it throws from where the player, who aimed at it, stands.
    Say("Moving to position");
    const GameObject* p = player.get();
    MoveTo(Ground(p ? p->transform().position() : transform().position(), Vec3::Up()));
    if (NavMeshAgent* a = agent.get()) a->params.stoppingDistance = 0.0f;
    moveTimer = 0.3f;
    MovingToFlash = true;
}

void AllyAI::ThrowApproachUpdate() {
    const NavMeshAgent* a = agent.get();
    if (IsDownedOrFlashed) {
        MovingToFlash = false;
        return;
    }
    if ((a && a->velocity().SqrMagnitude() > 0.01f) || moveTimer >= 0.0f) return;
    MovingToFlash = false;
    StartThrow();
}

void AllyAI::StartThrow() {
    Say("Using Gadget");
    // The watch below clears the throw flag, as every watch does: set after it, it holds until the
    // throw animation starts.
    WatchArea(flashPoint, 2.0f);
    ThrowingFlash = true;
    Invoke("ThrowAnimation", 0.9f);
    Invoke("ThrowFlashObject", 1.0f);
}

void AllyAI::ThrowAnimation() {
    ThrowingFlash = false;
    PlayUpper("Throw");
}

void AllyAI::ThrowFlashObject() {
    if (Dead || IsDownedOrFlashed) return;
    if (curThrowable < 0 || static_cast<size_t>(curThrowable) >= throwables.size()) return;
    const GameObject* hand = left_hand.get();
    const Vec3 from = hand ? hand->transform().position() : transform().position() + Vec3{0, kThrowEye, 0};
    Random& r = world().random();
    const float x = r.Range(0.0f, 360.0f), y = r.Range(0.0f, 360.0f), z = r.Range(0.0f, 360.0f);
    GameObject* thrown = nullptr;
    SpawnHere(throwables[static_cast<size_t>(curThrowable)], from, Quat::Euler(x, y, z), &thrown);
    SlotAmount(curThrowableSlot) -= 1;
    CompleteDailyMission(world(), DailyMissionType::GadgetUsed);
    if (!thrown) return;
    if (auto* body = thrown->GetComponent<Rigidbody>()) {
        const Vec3 up = transform().up();
        if (curThrowable == static_cast<int32_t>(AllyThrowable::AmmoBag))
            body->SetVelocity((flashPoint - from).Normalized() * 2.0f + up * 2.0f);
        else
            // Farther targets are thrown harder.
            body->SetVelocity((flashPoint - from) * 2.0f + up * 5.0f);
    }
}

// --- Riot shield ---

void AllyAI::OpenShield(const Vec3& position) {
    if (Dead) return;
    if (shieldingTemp) {
        PlayUpper("CloseShield");
        Invoke("StopRiotShielding", 1.0f);
        return;
    }
    if (IsDownedOrFlashed || IsAction) {
        Say("Ally unable to use gadget");
        return;
    }
    MoveTo(position);
    Say("Using Gadget");
    PlayUpper("OpenShield");
    shieldingTemp = RiotShielding = true;
    Invoke("StartRiotShielding", 1.0f);
}

void AllyAI::StartRiotShielding() {
    if (!RiotShielding) return;
    if (GameObject* s = riotshield_Collider.get()) s->SetActive(true);
}

void AllyAI::StopRiotShielding() { DropShield(); }

void AllyAI::DropShield() {
    RiotShielding = shieldingTemp = false;
    CancelInvoke("StartRiotShielding");
    if (GameObject* s = riotshield_Collider.get()) s->SetActive(false);
}

} // namespace kestrel
