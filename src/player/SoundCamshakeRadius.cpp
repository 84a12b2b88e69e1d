#include "player/SoundCamshakeRadius.h"

#include <algorithm>
#include <array>
#include <span>

#include "ai/EnemyAI.h"
#include "common/MissionHub.h"
#include "platform/core/Reflect.h"
#include "platform/core/World.h"
#include "platform/fx/CameraShake.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsService.h"
#include "player/Player.h"
#include "ai/AllyAI.h"

namespace kestrel {

namespace {
/// Where a teammate's sight line ends: its head, or its body without one.
Vec3 HeadOf(const AllyAI& ally) {
    const GameObject* head = ally.head.get();
    return head ? head->transform().position() : ally.transform().position();
}

/// The operator this peer plays, on the collider's own object. Each peer raises its own copy of a blast
/// or a flash, so another player's object here is left to that player's peer.
Player* LocalOperatorOn(GameObject& go) {
    Player* op = go.GetComponent<Player>();
    return op && op->IsLocalOperator() ? op : nullptr;
}
} // namespace

void SoundCamshakeRadius::Reflect(TypeInfo<SoundCamshakeRadius>& t) {
    t.field("m", &SoundCamshakeRadius::m);
    t.invokable("SoundAlert", &SoundCamshakeRadius::SoundAlert);
    t.invokable("SoundAlertPosition", &SoundCamshakeRadius::SoundAlertPosition);
}

void SoundCamshakeRadius::Awake() {
    if (!m.get()) m = world().FindObjectOfType<MissionHub>();
}

MissionHub* SoundCamshakeRadius::Hub() {
    if (!m.get()) m = world().FindObjectOfType<MissionHub>();
    return m.get();
}

template <class F> void SoundCamshakeRadius::ForEachHostileIn(const Vec3& center, float radius, F&& fn) {
    // Of all the sphere holds (mostly walls and floors) only the hostiles are kept, in the same order,
    // as references: a call on one may remove another.
    std::array<Ref<EnemyAI>, kReach> hostiles;
    size_t count = 0;
    auto* physics = world().GetService<PhysicsService>();
    if (physics && radius > 0.0f)
        for (Collider* c : physics->OverlapSphere(center, radius, LayerMask::Everything()))
            if (auto* enemy = c->gameObject().GetComponent<EnemyAI>(); enemy && count < hostiles.size())
                hostiles[count++] = enemy;
    for (size_t i = 0; i < count; ++i)
        if (EnemyAI* enemy = hostiles[i].get()) fn(*enemy);
}

template <class F>
void SoundCamshakeRadius::ForEachIn(const Vec3& center, float radius, LayerMask mask, F&& fn) {
    std::array<Collider*, kReach> found;
    size_t count = 0;
    auto* physics = world().GetService<PhysicsService>();
    if (physics && radius > 0.0f) {
        std::span<Collider* const> hits = physics->OverlapSphere(center, radius, mask);
        count = std::min(hits.size(), found.size());
        std::copy_n(hits.begin(), count, found.begin());
    }
    for (size_t i = 0; i < count; ++i)
        fn(*found[i]);
}

LayerMask SoundCamshakeRadius::PlayerLayer() const {
    const int layer = world().layers().IndexOf("Player");
    return layer < 0 ? LayerMask::Nothing() : LayerMask::Of(layer);
}

bool SoundCamshakeRadius::ClearLine(const Vec3& target) {
    auto* physics = world().GetService<PhysicsService>();
    MissionHub* manager = Hub();
    if (!physics || !manager) return true;
    return !physics->Linecast(transform().position() + Vec3::Up() * 0.2f, target,
                              manager->WallFloorOpaqueOnly);
}

float SoundCamshakeRadius::ShakeDivisor(float distance, float radius) {
    // At least 1 m, so a blast at the camera does not multiply its strength; at most the radius, for a
    // body whose collider reaches in from beyond it. A radius under 1 m keeps full strength.
    return std::max(1.0f, std::min(distance, radius));
}

void SoundCamshakeRadius::SoundAlert(float radius) {
    SoundAlertPosition(radius, transform().position());
}

void SoundCamshakeRadius::SoundAlertPosition(float radius, const Vec3& position) {
    ForEachHostileIn(transform().position(), radius, [&](EnemyAI& enemy) { enemy.LookAt_LookAround(position, 1); });
}

void SoundCamshakeRadius::SoundAlertOrigin(float radius, const Vec3& origin, float timeLook) {
    ForEachHostileIn(origin, radius, [&](EnemyAI& enemy) { enemy.LookAt(origin, static_cast<int32_t>(timeLook)); });
}

void SoundCamshakeRadius::CamShake(float magnitude, float roughness, float fadeIn, float fadeOut,
                                   float radius) {
    const Vec3 here = transform().position();
    ForEachIn(here, radius, PlayerLayer(), [&](Collider& c) {
        auto* shake = c.gameObject().GetComponentInChildren<CameraShake>();
        if (!shake) return;
        const float d = ShakeDivisor(Vec3::Distance(c.transform().position(), here), radius);
        shake->ShakeOnce(magnitude / d, roughness / d, fadeIn, fadeOut);
    });
}

void SoundCamshakeRadius::PlayerFlash(float radius, float time, bool throughwall) {
    ForEachIn(transform().position(), radius, PlayerLayer(), [&](Collider& c) {
        GameObject& go = c.gameObject();
        if (auto* op = LocalOperatorOn(go))
            if (throughwall || ClearLine(op->transform().position())) op->GetFlashedUnconditionally(time);
        if (auto* ally = go.GetComponentInParent<AllyAI>())
            if (throughwall || ClearLine(HeadOf(*ally))) ally->GetFlashed(time);
    });
}

void SoundCamshakeRadius::PlayerFlash(float radius, float time) {
    ForEachIn(transform().position(), radius, PlayerLayer(), [&](Collider& c) {
        GameObject& go = c.gameObject();
        if (auto* op = LocalOperatorOn(go))
            if (ClearLine(op->transform().position())) op->GetFlashed(time);
        if (auto* ally = go.GetComponent<AllyAI>())
            if (ClearLine(HeadOf(*ally))) ally->GetFlashed(time);
    });
}

void SoundCamshakeRadius::PlayerDamage(float damage, float radius, bool throughwall) {
    const Vec3 here = transform().position();
    const auto points = static_cast<int32_t>(damage);
    // A body is hurt once however many of its colliders (capsule, head, damage sphere) the blast
    // reaches. Few bodies are ever in one blast; beyond the room they are simply not remembered.
    std::array<const Component*, 16> hurt{};
    size_t hurtCount = 0;
    auto firstHit = [&](const Component* body) {
        for (size_t i = 0; i < hurtCount; ++i)
            if (hurt[i] == body) return false;
        if (hurtCount < hurt.size()) hurt[hurtCount++] = body;
        return true;
    };
    ForEachIn(here, radius, PlayerLayer(), [&](Collider& c) {
        GameObject& go = c.gameObject();
        if (auto* op = LocalOperatorOn(go))
            if (firstHit(op) && (throughwall || ClearLine(op->transform().position()))) op->TakeDamageFrom(points, here);
        if (auto* ally = go.GetComponentInParent<AllyAI>())
            if (firstHit(ally) && (throughwall || ClearLine(HeadOf(*ally)))) ally->TakeDamage(points, here);
    });
}

} // namespace kestrel
