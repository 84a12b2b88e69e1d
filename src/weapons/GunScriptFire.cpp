// The gun's shot: its pooled effects, recoil, the alert it raises, the spread of the next shot and
// the hit ray that passes through at most one penetrable surface.
#include "ai/EnemyAI.h"
#include "ai/EnemyDecoy.h"
#include "ai/EnemyHealth.h"
#include "common/MissionHub.h"
#include "common/RemoteCamera.h"
#include "platform/anim/Animator.h"
#include "platform/core/TypeRegistry.h"
#include "platform/core/World.h"
#include "platform/fx/CameraShake.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsService.h"
#include "platform/render/Camera.h"
#include "player/FirstPersonBody.h"
#include "player/Player.h"
#include "world/BreakableWall.h"
#include "weapons/GunScript.h"

#include "common/GunSoundManager.h"
#include "common/SimplePool.h"
#include "player/SoundCamshakeRadius.h"

namespace kestrel {

namespace {
constexpr int32_t kSlotGunSound = 0, kSlotMuzzleFlash = 1, kSlotWallImpact = 2, kSlotTracer = 3;
/// A pool with a fifth slot lends blood marks too, so body hits create nothing during a fire fight.
constexpr int32_t kSlotBlood = 4;
constexpr int kPellets = 9;
constexpr float kRayLength = 100.0f;
/// Half-width of the alert's swept volume, metres.
constexpr float kAlertRadius = 3.0f;
/// How far behind the muzzle a tracer starts.
constexpr float kTracerBack = 0.2f;
/// A continuation ray starts this far past the surface it went through, so it does not meet it again.
constexpr float kPastSurface = 0.001f;

/// Activates a pooled copy at a pose; nothing when the slot has run dry.
GameObject* TakeFromPool(World& world, int32_t slot, const Vec3& at, const Quat& rotation) {
    GameObject* go = SimplePool::GiveObj(world, slot);
    if (!go) return nullptr;
    go->transform().SetPositionAndRotation(at, rotation);
    go->SetActive(true);
    return go;
}

/// Calls a declared method of a component found by its type name, so the hit ray reaches cameras,
/// traps and wall cameras whichever folder brings them. True when the object had one.
bool CallOn(GameObject& go, std::string_view typeName, std::string_view method) {
    const TypeInfoBase* type = go.world().types().Find(typeName);
    Component* c = type ? go.GetComponent(*type) : nullptr;
    if (!c || !type->FindMethod(method)) return false;
    c->CallMethod(method);
    return true;
}
} // namespace

float GunScript::Spread(float error, float speed) {
    Random& random = world().random();
    return 0.5f + random.Range(-error, error) + speed * random.Range(-move_error, move_error);
}

void GunScript::ShakeCamera(float magnitude, float roughness) {
    if (CameraShake* shake = camshake.get()) shake->ShakeOnce(magnitude, roughness, 0.0f, Length);
}

void GunScript::Fire() {
    CancelReload();
    IsShootingLocal = true;
    fire_timer = FireRate;
    if (Player* p = player.get()) p->UpdateCamshake();
    currentammo -= 1.0f;
    if (IsSniper) Aiming = false;

    if (!IsShotgun) {
        if (Aiming) {
            a = b = 0.5f;
            // The aimed shot kicks half as hard.
            ShakeCamera(Shake * 0.5f, Frequency * 0.5f);
            if (PointAim) {
                PlayState("fire");
                lerpToShot = 1.0f;
            } else if (PlayShootAnimation) {
                PlayState("fire_aim");
            }
        } else {
            PlayState("fire");
            ShakeCamera(Shake, Frequency);
        }
        Shoot();
    } else {
        ShakeCamera(Shake, Frequency);
        if (!Aiming) PlayState("fire");
        if (PointAim) {
            PlayState("fire");
            lerpToShot = 1.0f;
        }
        CancelReload();
        for (int i = 0; i < kPellets; ++i)
            Shoot();
    }

    if (const Transform* muzzle = muzzlePos.get())
        TakeFromPool(world(), kSlotMuzzleFlash, muzzle->position(), muzzle->rotation());
    if (GameObject* sound = SimplePool::GiveObj(world(), kSlotGunSound)) {
        sound->transform().SetPositionAndRotation(transform().position(), Quat::Identity());
        if (auto* player = sound->GetComponent<GunSoundManager>()) player->soundIndex = GunSoundIndex;
        sound->SetActive(true);
    }

    if (verticalRecoil < Recoil_Vertical_Max) verticalRecoil += Recoil_Vertical_Buildup;
    if (horizontalRecoil < Recoil_Horizontal_Max) horizontalRecoil += Recoil_Horizontal_Buildup;
    if (FirstPersonBody* fps = rbfps.get()) {
        fps->mouseLook.m_CameraTargetRot.x -= verticalRecoil;
        fps->mouseLook.m_CharTargetRot.y += world().random().Range(-horizontalRecoil, horizontalRecoil);
    }

    if (SoundAlert_timer < 0.0f) {
        SoundAlert_timer = 0.5f;
        if (SoundCamshakeRadius* emit = soundEmit.get()) emit->SoundAlert(soundRange);
        AlertHostiles(kRayLength);
    }
}

void GunScript::Shoot() {
    const float speed = newVel.Magnitude();
    if (IsShotgun) {
        const float e = Aiming ? hipfire_error * 0.5f : hipfire_error;
        a = Spread(e, speed);
        b = Spread(e, speed);
    }
    ShootRaycast(true, Vec3{}, Vec3{});
    if (const Transform* muzzle = muzzlePos.get())
        TakeFromPool(world(), kSlotTracer, muzzle->position() - muzzle->forward() * kTracerBack, muzzle->rotation());
    if (!IsShotgun) {
        // The offset is rolled after a shot, for the next one: the first shot after drawing and every
        // aimed shot go to the screen centre.
        if (Aiming) {
            a = b = 0.5f;
        } else {
            a = Spread(hipfire_error, speed);
            b = Spread(hipfire_error, speed);
        }
    }
}

void GunScript::ShootRaycast(bool first, const Vec3& origin, const Vec3& direction) {
    auto* physics = world().GetService<PhysicsService>();
    if (!physics) return;
    RaycastHit hit;
    Vec3 dir = direction;
    bool found = false;
    if (first) {
        numberPenetrated = 0.0f;
        Camera* c = Cam();
        if (!c) return;
        const Ray ray = c->ViewportPointToRay({a, b});
        dir = ray.direction;
        found = physics->Raycast(ray.origin, ray.direction, hit, kRayLength, enemylayer);
        if (Transform* muzzle = muzzlePos.get())
            muzzle->LookAt(found ? hit.point : c->ViewportToWorldPoint({0.5f, 0.5f, kRayLength}));
    } else {
        found = physics->Raycast(origin + direction * kPastSurface, direction, hit, kRayLength, enemylayer);
    }
    if (!found || !hit.collider) return;
    const bool goesOn = ResolveHit(hit);
    // A shot passes through one surface at most: what lies behind the second takes nothing.
    if (goesOn && first) ShootRaycast(false, hit.point, dir);
}

bool GunScript::ResolveHit(const RaycastHit& hit) {
    GameObject& go = hit.collider->gameObject();
    if (go.CompareTag("Minicam")) {
        // Only the owner's own copy goes: a shot at someone else's camera changes nothing.
        if (auto* gadget = go.GetComponentInParent<RemoteCamera>()) gadget->Remove();
        return false;
    }
    if (go.CompareTag("Wall") || go.CompareTag("UnPenetrable")) {
        if (auto* wall = go.GetComponentInParent<BreakableWall>(); wall && wall->IsGlass) {
            wall->FragmentNow();
            return true;
        }
        TakeFromPool(world(), kSlotWallImpact, hit.point, Quat::LookRotation(hit.normal));
        return false;
    }
    if (go.CompareTag("Penetrable")) {
        // A practice target tips over and lets the shot through, as a board would.
        if (auto* decoy = go.GetComponentInParent<EnemyDecoy>()) decoy->GetShotFrom(transform().position());
        numberPenetrated += 0.1f;
        return true;
    }
    if (go.CompareTag("EnemyShield")) {
        numberPenetrated += 4.0f;
        return true;
    }
    const bool head = go.CompareTag("EnemyHeadCollider");
    if (head || go.CompareTag("EnemyCollider")) {
        const Quat facing = Quat::LookRotation(hit.normal);
        SimplePool* pool = SimplePool::Of(world());
        if (pool && pool->numObjectsList > kSlotBlood)
            TakeFromPool(world(), kSlotBlood, hit.point, facing);
        else if (const GameObject* blood = BloodImpact.get())
            world().Instantiate(*blood, hit.point, facing);
        const float damage = (head ? GunDamage * 15.0f : GunDamage) / (numberPenetrated + 1.0f);
        if (auto* health = go.GetComponentInParent<EnemyHealth>()) health->GetDamage(damage);
        return false;
    }
    if (go.CompareTag("EnemyCam")) {
        CallOn(go, "EnemyCam", "Disable");
    } else if (go.CompareTag("Mine")) {
        if (!CallOn(go, "Mine", "Explode")) CallOn(go, "WireTrap", "Explode");
    } else if (go.CompareTag("Minicam")) {
        CallOn(go, "MiniCam", "DestroyMinicam");
    }
    return false;
}

void GunScript::AlertHostiles(float length) {
    auto* physics = world().GetService<PhysicsService>();
    const Camera* c = Cam();
    const MissionHub* m = manager.get();
    if (!physics || !c || !m) return;
    // The swept sphere of the alert, as the box that holds it: a little generous at the corners.
    const Transform& view = c->transform();
    const Vec3 centre = view.position() + view.forward() * (length * 0.5f);
    alerted_.clear();
    for (Collider* col : physics->OverlapBox(centre, {kAlertRadius, kAlertRadius, length * 0.5f}, view.rotation(),
                                             m->EnemyMainLayer))
        alerted_.push_back(col);
    const Vec3 here = transform().position();
    for (Collider* col : alerted_) {
        GameObject& go = col->gameObject();
        if (!go.CompareTag("enemy")) continue;
        if (auto* hostile = go.GetComponentInParent<EnemyAI>()) hostile->LookAt(here, 1);
    }
}

void GunScript::PointAimAlert() {
    if (PointAim) AlertHostiles(50.0f);
}

} // namespace kestrel
