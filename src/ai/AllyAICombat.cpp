// The teammate's fighting: which hostile it engages, its bursts with their pauses and spread by
// range, each round's hit, and its reloads.
#include <algorithm>

#include "ai/AllyAI.h"
#include "ai/EnemyAI.h"
#include "ai/EnemyHealth.h"
#include "common/MissionHub.h"
#include "platform/anim/Animator.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/World.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsService.h"

namespace kestrel {

namespace {
/// Metres above the teammate's feet its sight lines to a hostile's head start.
constexpr float kChest = 1.3f;
/// Metres a round or the burst's warning cast reaches.
constexpr float kRange = 100.0f;
/// Metres: a player this close to the line of a shot is in the way.
constexpr float kPlayerClearance = 0.6f;
} // namespace

// Aims at the hostile's head object when it has one, otherwise at a point 1.6 m above its own
// position, so callers get a usable target either way.
Vec3 AllyAI::HeadOf(const EnemyAI& enemy) const {
    if (const GameObject* h = enemy.head.get()) return h->transform().position();
    return enemy.transform().position() + Vec3{0, 1.6f, 0};
}

// Only hits on the manager's WallFloorOpaqueOnly mask block the line. With no physics service or
// no manager there is nothing to test against, and the line counts as clear.
bool AllyAI::LineClear(const Vec3& from, const Vec3& to) const {
    PhysicsService* physics = PhysicsService::Of(const_cast<World&>(world()));
    const MissionHub* m = manager.get();
    if (!physics || !m) return true;
    return !physics->Linecast(from, to, m->WallFloorOpaqueOnly);
}

// Keeps the current target while it stays visible and searches for a new one otherwise. Each path
// that drops the target also clears InCombat, which ReloadUpdate relies on to know that the fight
// is over.
void AllyAI::EnemySeeCheck() {
    if (IsDownedOrFlashed || Dead) return;
    EnemyAI* enemy = currentEnemy.get();
    // Tells a target that was set but no longer resolves, or is disabled, from never having had
    // one.
    if (!currentEnemy.empty() && (!enemy || !enemy->isActiveAndEnabled())) {
        currentEnemy.Reset();
        InCombat = false;
        enemy = nullptr;
    }
    const Vec3 chest = transform().position() + Vec3{0, kChest, 0};
    if (enemy) {
        const bool clear = LineClear(chest, HeadOf(*enemy));
        if (enemy->IsSurrender) {
            currentEnemy.Reset();
            InCombat = false;
        }
        // A surrendered hostile still in plain view ends this check here, so the search for
        // another waits for the next call.
        if (clear) return;
        currentEnemy.Reset();
        InCombat = false;
    }
    const GameObject* box = detectEnemyBox.get();
    PhysicsService* physics = PhysicsService::Of(world());
    if (!box || !physics) return;
    const Transform& bt = box->transform();
    found_.clear();
    // The box is a unit cube, so half its world scale gives the half extents: a scale of 4 reaches
    // 2 m each way. Hits beyond the capacity of found_ are dropped so that the list never grows
    // here.
    for (Collider* c : physics->OverlapBox(bt.position(), bt.lossyScale() * 0.5f, bt.rotation(), EnemyLayer))
        if (found_.size() < found_.capacity()) found_.push_back(c);
    const Vec3 me = transform().position();
    // Nearest first. The loop below depends on this order, since each hostile that passes replaces
    // the one before it.
    std::sort(found_.begin(), found_.end(), [&](const Collider* a, const Collider* b) {
        return (a->transform().position() - me).SqrMagnitude() < (b->transform().position() - me).SqrMagnitude();
    });
    const GameObject* eye = head.get();
    const Vec3 eyePos = eye ? eye->transform().position() : chest;
    // The walk goes on past the first that passes: the farthest visible hostile is engaged.
    for (Collider* c : found_) {
        EnemyAI* candidate = c->gameObject().GetComponentInParent<EnemyAI>();
        if (!candidate || candidate->IsSurrender || !candidate->isActiveAndEnabled()) continue;
        if (const EnemyHealth* hp = candidate->hp.get(); hp && hp->Dead) continue;
        if (!LineClear(eyePos, c->transform().position() + Vec3{0, 1.5f, 0})) continue;
        // The same chest-to-head test decides above whether a target is kept, so a hostile that
        // fails it is not picked only to be dropped at the next check.
        if (!LineClear(chest, HeadOf(*candidate))) continue;
        InCombat = true;
        currentEnemy = candidate;
        shoottimer = gun.initialShootTimer;
    }
}

void AllyAI::CombatUpdate() {
    EnemyAI* enemy = currentEnemy.get();
    if (IsDownedOrFlashed || IsAction || !enemy) return;
    // While watching an area the body keeps its direction; the muzzle is still aimed for each
    // round. Height is removed so that the body turns only horizontally.
    if (!IsWatch) {
        Vec3 d = HeadOf(*enemy) - transform().position();
        d.y = 0.0f;
        rot_dir = d;
    }
    if (shoottimer < 0.0f && ammo > 0 && !Reloading) {
        // The pause is set again by the first round; until then no second burst starts.
        shoottimer = 10.0f;
        StartRoutine(Burst());
    }
    if (shoottimer < 0.0f && ammo <= 0 && !Reloading) StartReload(2.0f);
}

// The magazine counts as full at once, and Reloading is what holds fire until FinishReload runs
// two seconds later. That call goes by name, so the string must match the method.
void AllyAI::StartReload(float pause) {
    PlayUpper("Reload");
    Reloading = true;
    Invoke("FinishReload", 2.0f);
    shoottimer = pause;
    ammo = gun.magSize;
    ++reloads;
    if (InCombat) Say("Reloading");
    if (AudioSource* s = gunSound.get(); s && !gun.reloadClips.empty()) s->PlayOneShot(gun.reloadClips);
}

void AllyAI::ReloadUpdate() {
    if (Dead || IsDownedOrFlashed || ammo >= gun.magSize || IsAction || InCombat || Reloading) return;
    StartReload(3.0f);
}

void AllyAI::FinishReload() { Reloading = false; }

Routine AllyAI::Burst() {
    ++bursts;
    EnemyAI* enemy = currentEnemy.get();
    PhysicsService* physics = PhysicsService::Of(world());
    const MissionHub* m = manager.get();
    if (GameObject* mz = muzzle.get(); mz && physics && m) {
        RaycastHit hit;
        const Transform& t = mz->transform();
        if (physics->SphereCast(t.position(), 1.0f, t.forward(), hit, kRange, m->EnemyMainLayer))
            if (hit.collider->gameObject().CompareTag("enemy"))
                if (EnemyAI* seen = hit.collider->gameObject().GetComponentInParent<EnemyAI>())
                    seen->LookAt(transform().position(), 1);
    }
    enemyDist = enemy ? (HeadOf(*enemy) - transform().position()).Magnitude() : 0.0f;
    Random& r = world().random();
    // The upper bound is at least one above the lower, so equal settings such as 3 and 3 still
    // give a valid range, 3 to 4.
    const int32_t lo = gun.bulletPerburst_Min, hi = std::max(gun.bulletPerburst_Min + 1, gun.bulletPerburst_Max);
    const int32_t shots = r.Range(lo, hi);
    const float tb = gun.timeBetweenBursts, a = gun.gunAccuracy;
    float pause = 0.0f;
    // Longer range means longer pauses and tighter spread. With tb 0.4 and a 3, a target at 25 m
    // gives a pause of 0.4 to 1.2 s and 1.5 degrees; at 15 m, 0.4 to 0.8 s and 2 degrees.
    if (enemyDist > 20.0f) {
        pause = r.Range(tb, 3.0f * tb);
        accuuracy = a * 0.5f;
    } else if (enemyDist > 10.0f) {
        pause = r.Range(tb, 2.0f * tb);
        accuuracy = a / 1.5f;
    } else {
        pause = r.Range(tb, 1.5f * tb);
        accuuracy = a;
    }
    // A shotgun keeps its full spread at every range and sounds once for the whole burst;
    // ShootOnce skips the sound for it.
    if (gun.Shotgun) {
        accuuracy = a;
        if (AudioSource* s = gunSound.get(); s && !gun.shootSound.empty()) s->PlayOneShot(gun.shootSound);
    }
    recoverTime = pause;
    for (int32_t i = 0; i < shots; ++i) {
        ShootOnce(pause);
        // The target, a reload or a flash can change during this wait, so ShootOnce checks its
        // state and reads currentEnemy afresh for every round.
        co_await Wait(gun.timeBetweenShots);
    }
    // A burst that fired nothing (the player stepped into the line) tries again soon.
    if (shoottimer > pause) shoottimer = pause;
}

// Finds the nearest point on the shot's line to three heights of the player. From 0 to 10 m ahead,
// a player 4 m along and 0.5 m aside gives t 0.4 and distance 0.5, under 0.6, so the shot is
// blocked. A t outside 0 to 1 means behind the muzzle or past the target.
bool AllyAI::PlayerInLineOfFire(const Vec3& from, const Vec3& to) const {
    const GameObject* p = player.get();
    if (!p) return false;
    // The player's body as a vertical segment from the feet to the head.
    const Vec3 centre = p->transform().position();
    const Vec3 d = to - from;
    const float len2 = d.SqrMagnitude();
    if (len2 < 1e-6f) return false;
    for (float dy : {-0.6f, 0.0f, 0.6f}) {
        const Vec3 q = centre + Vec3{0, dy, 0};
        const float t = Vec3::Dot(q - from, d) / len2;
        if (t <= 0.0f || t >= 1.0f) continue;
        if ((from + d * t - q).Magnitude() < kPlayerClearance) return true;
    }
    return false;
}

void AllyAI::ShootOnce(float pause) {
    if (IsDownedOrFlashed || IsAction || Reloading || Dead) return;
    EnemyAI* enemy = currentEnemy.get();
    GameObject* mz = muzzle.get();
    if (!mz) return;
    Transform& t = mz->transform();
    const Vec3 from = t.position();
    if (enemy) {
        const Vec3 target = HeadOf(*enemy);
        // Never through the player: the round is held, not wasted.
        if (PlayerInLineOfFire(from, target)) return;
        // Without a target, rot keeps its last aim and the rest of the burst goes that way.
        rot = Quat::LookRotation((target - from).Normalized(), Vec3::Up());
    }
    // Every round restarts the pause, so it runs from the last round fired.
    shoottimer = pause;
    if (!gun.Shotgun)
        if (AudioSource* s = gunSound.get(); s && !gun.shootSound.empty()) s->PlayOneShot(gun.shootSound);
    ammo -= 1;
    ++shotsFired;
    PlayUpper("Shoot");
    Random& r = world().random();
    const float e = accuuracy;
    // Spread goes into a separate rotation and rot stays true, so errors do not add up from round
    // to round.
    const Quat aim = rot * Quat::Euler(r.Range(-e, e), r.Range(-e, e), r.Range(-e, e));
    t.SetRotation(aim);
    SpawnHere(bulletPrefabAlly, from, aim, nullptr);

    PhysicsService* physics = PhysicsService::Of(world());
    const MissionHub* m = manager.get();
    if (!physics || !m) return;
    RaycastHit hit;
    // This ray decides the damage, along the same aim as the visible bullet spawned above.
    if (!physics->Raycast(from, aim * Vec3::Forward(), hit, kRange, m->WallFloorEnemyCollider)) return;
    GameObject& go = hit.collider->gameObject();
    const bool body = go.CompareTag("EnemyCollider"), headShot = go.CompareTag("EnemyHeadCollider");
    if (!body && !headShot) return;
    if (const EnemyAI* struck = go.GetComponentInParent<EnemyAI>(); struck && struck->IsSurrender) return;
    // A head hit counts double: 20 per bullet becomes 40.
    if (EnemyHealth* hp = go.GetComponentInParent<EnemyHealth>())
        hp->GetDamage(static_cast<float>(headShot ? 2 * gun.damagePerBullet : gun.damagePerBullet));
}

} // namespace kestrel
