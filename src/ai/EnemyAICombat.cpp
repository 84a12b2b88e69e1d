// Bursts, reloads and melee swings; flashes, surrender, arrest and death; the remote calls that show
// them on every peer.
#include "common/DailyMissionProgress.h"
#include "ai/EnemyAI.h"
#include "ai/EnemyHealth.h"
#include "ai/NodeMovement.h"
#include "common/MissionHub.h"
#include "platform/anim/Animator.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/World.h"
#include "platform/net/NetworkView.h"
#include "platform/net/RoomService.h"

namespace kestrel {

namespace {
// Null-safe: a hostile with no animator, or one with no controller, skips the pose while its state
// changes still run.
bool Animated(Animator* a) {
    return a && a->runtimeController();
}
} // namespace

// An empty resource spawns nothing. In a room the spawn goes through the room service, not
// straight into this world.
void EnemyAI::SpawnNetworked(const PrefabRef& resource, const Vec3& position, const Quat& rotation) {
    if (resource.empty()) return;
    auto* rooms = world().GetService<net::RoomService>();
    if (rooms && rooms->client().InRoom()) {
        rooms->Spawn(resource.path, position, rotation);
        return;
    }
    // Without a room this peer is the whole game.
    world().InstantiateResource(resource.path, position, rotation);
}

// --- Shooting ---

void EnemyAI::ShootUpdate() {
    // The timer must have dropped below zero. Shoot() sets it above zero again, which closes this
    // condition until the next pause has run out.
    if (currentAmmo > 0.0f && shootimer < 0.0f && !TakingCoverDelay && !Chasing) {
        StartRoutine(BurstShoot());
        // A shotgun sounds once per burst, however many shots it holds; Shoot() leaves the sound
        // out for that kind.
        if (IsShotgun)
            if (net::NetworkView* view = pv.get()) view->RPC("GunSoundRPC", net::RpcTarget::All);
    }
    // Waits for the "Shoot" state to end so the reload does not cut it off. IsReload keeps later
    // frames from scheduling a second FinishReload.
    if (currentAmmo <= 0.0f && !IsReload && !InState("Shoot") && !TakingCover) {
        IsReload = true;
        if (net::NetworkView* view = pv.get()) view->RPC("ReloadAnimRPC", net::RpcTarget::All);
        Invoke("FinishReload", ReloadTime);
    }
}

Routine EnemyAI::BurstShoot() {
    IsShooting = true;
    // Neighbours are warned once per burst, not once per shot.
    if (GameObject* seen = SeenHead()) WarnLocation(seen->transform().position(), 10.0f, false);
    // A burst fires all its shots, even past an empty magazine; the reload refills it.
    for (int32_t i = 0; i < shots; ++i) {
        // Checked before each shot, so a mission that ends during a burst stops the remaining
        // shots.
        if (MissionEnded()) co_return;
        Shoot();
        co_await Wait(time_between_shots);
    }
}

void EnemyAI::Shoot() {
    // Each shot pushes FinishShoot back, so with shots less than 0.5 s apart IsShooting holds
    // until 0.5 s after the last one.
    CancelInvoke("FinishShoot");
    Invoke("FinishShoot", 0.5f);
    net::NetworkView* view = pv.get();
    if (!IsShotgun && view) view->RPC("GunSoundRPC", net::RpcTarget::All);
    Random& random = world().random();
    // The pause restarts at every shot: a fire_rate of 1 gives between 1 and 2 s.
    shootimer = fire_rate + random.Range(0.0f, fire_rate);
    currentAmmo -= 1.0f;
    GameObject* m = muzzle.get();
    if (m) {
        Transform& t = m->transform();
        if (GameObject* seen = SeenHead()) t.SetForward(seen->transform().position() + AimOffset() - t.position());
        else t.SetForward(Vec3::Forward());
    }
    // Drawn per axis in degrees and added only to the bullet's rotation, so the muzzle itself
    // keeps the exact aim. An AccuracyError of 5 turns each axis by up to 5 either way.
    const Vec3 spread{random.Range(-AccuracyError, AccuracyError), random.Range(-AccuracyError, AccuracyError),
                      random.Range(-AccuracyError, AccuracyError)};
    if (view) view->RPC("ShootAnimRPC", net::RpcTarget::All);
    // A swing has already used ammunition and reset the timer like a shot; its strike follows 0.33
    // s later in place of a bullet.
    if (IsMelee) {
        Invoke("MeleeAttack", 0.33f);
        return;
    }
    if (!m) return;
    SpawnNetworked(bulletTemplate, m->transform().position(), Quat::Euler(m->transform().eulerAngles() + spread));
}

// Uses the muzzle's pose at the moment of the strike, not of the swing, and starts one unit behind
// it.
void EnemyAI::MeleeAttack() {
    GameObject* m = muzzle.get();
    if (!m) return;
    const Transform& t = m->transform();
    SpawnNetworked(meleePrefab, t.position() - t.forward(), t.rotation());
}

void EnemyAI::FinishShoot() {
    IsShooting = false;
}

void EnemyAI::FinishReload() {
    IsReload = false;
    // Set, not added: a burst of 3 begun with 1 round leaves -2, and the reload still gives a full
    // MagSize.
    currentAmmo = MagSize;
}

void EnemyAI::GunSoundRPC() {
    if (AudioSource* source = gunSound.get()) source->Play();
}

void EnemyAI::ShootAnimRPC() {
    if (Strafing) return;
    if (Animator* a = anim.get(); Animated(a)) a->CrossFadeInFixedTime("Shoot", 0.1f);
}

void EnemyAI::ReloadAnimRPC() {
    if (Animator* a = anim.get(); Animated(a)) a->Play("Reload", 0, 0.01f);
}

// --- Flashes ---

void EnemyAI::GetFlashed(float flashtime) {
    if (IsHandCuffed || IsSurrender) return;
    if (net::NetworkView* view = pv.get()) view->RPC("FlashedRPC", net::RpcTarget::All, flashtime);
    else FlashedRPC(flashtime);
}

void EnemyAI::FlashedRPC(float flashtime) {
    Flashed = true;
    Invoke("StopFlashed", flashtime);
    UnCover();
    if (Animator* a = anim.get(); Animated(a)) {
        a->CrossFadeInFixedTime("Flashed", 0.1f);
        a->SetBool("IsFlashed", true);
    }
    Interrupt();
}

void EnemyAI::StopFlashed() {
    Flashed = false;
    if (Animator* a = anim.get(); Animated(a)) a->SetBool("IsFlashed", false);
    // Blinding replaces the template's chance: 0.3 for the next 2 s, then SurrenderReturn leaves
    // it at 0.1.
    surrenderLikelihood = 0.3f;
    // Flashed must be cleared first, since the variant's LookAroundRPC refuses while it is set.
    if (!IsMelee) LookAround();
    Invoke("SurrenderReturn", 2.0f);
}

void EnemyAI::SurrenderReturn() {
    surrenderLikelihood = 0.1f;
}

// --- Surrender and arrest ---

void EnemyAI::Surrender(int32_t time) {
    const float r = world().random().Range(0.0f, 1.0f);
    // With a likelihood of 0.3, a roll of 0.25 surrenders and 0.6 does not. StopSurrender leaves
    // HasSurrendered set, so one that got up does not give in here again.
    if (r > surrenderLikelihood || HasSurrendered) return;
    if (net::NetworkView* view = pv.get()) view->RPC("SurrenderRPC", net::RpcTarget::All, time);
    else SurrenderRPC(time);
}

void EnemyAI::SurrenderRPC(int32_t time) {
    Interrupt();
    IsSurrender = HasSurrendered = true;
    if (Animator* a = anim.get(); Animated(a)) a->SetBool("Surrender", true);
    // A time of zero or less sets no timer, so the hostile does not get up by itself.
    if (time > 0) Invoke("StopSurrender", static_cast<float>(time));
}

void EnemyAI::StopSurrender() {
    if (Animator* a = anim.get(); Animated(a)) a->SetBool("Surrender", false);
    IsSurrender = false;
    shootimer = world().random().Range(1.0f, 2.0f);
    // The timer runs on every peer and the variant's LookAround broadcasts, so without this test
    // each peer would send its own call.
    if (IsHost()) LookAround();
}

void EnemyAI::SurrenderHandCuff() {
    if (net::NetworkView* view = pv.get()) view->RPC("SurrenderHandCuffRPC", net::RpcTarget::All);
    else SurrenderHandCuffRPC();
}

void EnemyAI::SurrenderHandCuffRPC() {
    // Two operators may cuff the same hostile in one moment, each on its own peer, and a hostile may
    // die on one peer as another's arrest is on its way: it is neutralised once either way.
    if (IsHandCuffed) return;
    EnemyHealth* health = hp.get();
    if (health && health->Dead) return;
    CompleteDailyMission(world(), DailyMissionType::Arrest);
    if (Animator* a = anim.get(); Animated(a)) {
        a->SetBool("Surrender", false);
        a->SetBool("SurrenderHandCuff", true);
    }
    // Otherwise the pending timer would clear IsSurrender and the arrested hostile would get up.
    CancelInvoke("StopSurrender");
    IsSurrender = IsHandCuffed = true;
    // Each peer updates its own hub; an arrest counts both as a kill and as an arrest.
    if (MissionHub* m = manager.get()) {
        m->EnemiesKilled += 1;
        m->EnemiesArrested += 1;
    }
    if (health) health->handCuffed = true;
    ShowAll(ShotgunObjects, false);
    ShowAll(SMGObjects, false);
}

// --- Hit and death ---

void EnemyAI::TakeDamage() {
    IsHiding = false;
}

// With a player in sight the neighbours turn to that head; otherwise to a point 1.5 m above the
// body, with a look-around.
void EnemyAI::Die() {
    if (GameObject* seen = SeenHead()) WarnLocation(seen->transform().position(), 10.0f, false);
    else WarnLocation(transform().position() + Vec3{0, 1.5f, 0}, 10.0f, true);
    // The node it came from is freed, while the current one stays marked as occupied by this
    // hostile.
    if (NodeMovement* prev = prevNode.get()) prev->NodeOccupied = false;
    if (NodeMovement* cur = curNode.get()) {
        cur->NodeOccupied = true;
        cur->occpuant = &gameObject();
    }
}

} // namespace kestrel
