// The gun's aim: the tap and long-press input, the move into the sights, the sight models, the
// sniper scope and the point-aim laser.
#include <nlohmann/json.hpp>

#include "platform/anim/Animator.h"
#include "platform/core/RefHelpers.h"
#include "platform/core/TypeInfo.h"
#include "platform/core/World.h"
#include "platform/math/MathUtil.h"
#include "platform/physics/PhysicsService.h"
#include "platform/render/Camera.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/MeshRenderer.h"
#include "platform/ui/UiImage.h"
#include "player/Player.h"
#include "weapons/GunScript.h"

namespace kestrel {

namespace {
constexpr float kHipFov = 60.0f;
/// A press of "Fire2" longer than this enters point aim rather than toggling the sights.
constexpr float kPointAimPress = 0.2f;
constexpr float kLaserLength = 50.0f;

// Holds a pointer to a GunScript member rather than an object, so one constant table serves every
// gun; `fov` is the value before FOVmultiplier is applied.
struct Sight {
    Ref<GameObject> GunScript::*model;
    float fov;
};
/// By sight number: iron sights, ACOG, red dot, holographic.
constexpr Sight kSights[] = {{&GunScript::ironSights, 50.0f},
                             {&GunScript::scopeACOG_GO, 30.0f},
                             {&GunScript::ScopeRDS_GO, 43.0f},
                             {&GunScript::ScopeHOLO_GO, 37.0f}};

/// The operator's lean rig plays the point-aim pose when its controller has one.
void SetLeanPointAim(const Player* p, bool on) {
    Animator* lean = p ? p->LeanWeapon.get() : nullptr;
    const AnimatorController* c = lean ? lean->runtimeController() : nullptr;
    if (c && c->FindParameter("PointAim") >= 0) lean->SetBool("PointAim", on);
}

/// A flag of the operator that another step brings (night vision), read by name so the gun follows
/// it as soon as it exists; false until then. Reading a flag this way allocates nothing.
bool OperatorFlag(const Player& p, std::string_view name) {
    const FieldInfo* field = p.type().FindField(name);
    if (!field) return false;
    const nlohmann::json value = field->access->Write(&p);
    return value.is_boolean() && value.get<bool>();
}
} // namespace

// Hides all four models first, so at most one is left showing whatever was shown before.
void GunScript::UpdateSights() {
    for (const Sight& s : kSights)
        Show(this->*s.model, false);
    const auto i = static_cast<int>(aimIndex);
    // aimIndex is a float: 1.5 truncates to 1, no longer equals itself and is refused. A refused
    // index leaves every model hidden and ADS_FOV at its previous value.
    if (i < 0 || i >= static_cast<int>(std::size(kSights)) || static_cast<float>(i) != aimIndex) return;
    Show(this->*kSights[i].model, true);
    ADS_FOV = kSights[i].fov;
}

// Reached by name through Invoke in AimInput, so renaming it means changing those strings too.
// SniperClose is its exact inverse.
void GunScript::SniperOpen() {
    for (auto* list : {&rend, &rend2})
        for (const Ref<MeshRenderer>& r : *list)
            if (MeshRenderer* m = r.get()) m->SetEnabled(false);
    if (UiImage* scope = ScopeCanvas.get()) scope->color = {0, 0, 0, 1};
}

void GunScript::SniperClose() {
    for (auto* list : {&rend, &rend2})
        for (const Ref<MeshRenderer>& r : *list)
            if (MeshRenderer* m = r.get()) m->SetEnabled(true);
    if (UiImage* scope = ScopeCanvas.get()) scope->color = {0, 0, 0, 0};
}

// A tap acts on release: it clears PointAim and toggles Aiming. A long press acts while still
// held, as soon as the timer passes kPointAimPress, and `pointaiminput` then stays set so that its
// release is swallowed. `endFrame` is written only for that swallowed release.
void GunScript::AimInput(float dt, bool& endFrame) {
    const InputState& in = world().input();
    const bool held = in.GetButton("Fire2");
    const bool released = in.GetButtonUp("Fire2");
    if (held || released) {
        pointAimTimer += dt;
        // With PointAim already on, no new long press starts, so a press of any length ends as a
        // tap and leaves point aim.
        if (pointAimTimer > kPointAimPress && !PointAim) {
            pointAimTimer = 0.0f;
            pointaimTemp = pointaiminput = true;
        }
    } else {
        pointAimTimer = 0.0f;
    }

    const Player* p = player.get();
    const bool noGunAction = p && p->noGunAction;
    // While a reload or noGunAction blocks this branch, `pointaimTemp` stays set, and the request
    // is taken once the block ends.
    if ((released || pointaimTemp) && !Reloading && !noGunAction) {
        if (released && pointaiminput) {
            // The release that ends a long press changes nothing.
            pointaiminput = false;
            endFrame = true;
            return;
        }
        PointAim = pointaimTemp;
        pointaimTemp = false;
        Aiming = pointaiminput ? true : !Aiming;
        if (Aiming && !pointaiminput) {
            PlayState("Aim");
            if (IsSniper || IsSniperNormal) {
                // Dropping the pending call first keeps quick re-aiming from queuing two. With
                // ADStime 0.5 the scope opens after 0.25 seconds.
                CancelInvoke("SniperOpen");
                Invoke("SniperOpen", ADStime * 0.5f);
            }
        }
    }
    // Both flags are cleared here and raised again by AimLerp while aiming, so AimLerp has to run
    // after this.
    if (Animator* animator = anim.get()) animator->SetBool("Aim", false);
    SetLeanPointAim(p, false);
}

void GunScript::AimLerp(float dt) {
    Camera* c = Cam();
    const float hipFov = kHipFov * FOVmultiplier;
    // ADStime 0.25 with dt 0.05 gives 0.2, five frames for the full move; a zero or negative
    // ADStime completes it in one.
    const float step = ADStime > 0.0f ? dt / ADStime : 1.0f;
    Transform& tr = transform();
    if (Aiming) {
        t = Clamp01(t + step);
        if (PointAim) {
            SetLeanPointAim(player.get(), true);
            // Point aim leaves the gun's position alone and only eases the view back to the hip
            // value.
            if (c) c->desc.fieldOfView = Lerp(c->desc.fieldOfView, hipFov, Clamp01(5.0f * dt));
        } else {
            if (Animator* animator = anim.get()) animator->SetBool("Aim", true);
            const Vec3 target = aimIndex == 1.0f ? ADSposACOG : ADSpos;
            tr.SetLocalPosition(Vec3::Lerp(inipos, target, t));
            // With ADS_FOV 50, a multiplier of 1 and the move half done: 60 + 0.5 * (50 - 60) =
            // 55.
            if (c) c->desc.fieldOfView = hipFov + t * (FOVmultiplier * ADS_FOV - hipFov);
        }
        return;
    }
    // The way back blends from the current pose, not from the sights, so the steps compound: at
    // 0.2 per frame, `k` runs 0.2, 0.4, 0.6 of what remains. It ends at 1, which lands exactly on
    // the rest pose.
    t = Clamp01(t - step);
    const float k = Clamp01(1.0f - t);
    tr.SetLocalPositionAndRotation(Vec3::Lerp(tr.localPosition(), inipos, k),
                                   Quat::Slerp(tr.localRotation(), inirot, k));
    if (c) c->desc.fieldOfView = Lerp(c->desc.fieldOfView, hipFov, k);
}

void GunScript::LateUpdate() {
    LineRenderer* laser = Laser.get();
    GameObject* dot = LaserEnd.get();
    if (!laser) return;
    if (laser->positionCount() < 2) laser->SetPositionCount(2);
    const Vec3 from = laser->transform().position();
    // Collapsing and hiding the beam first means that no early return below leaves last frame's
    // line or dot on screen.
    laser->SetPosition(0, from);
    laser->SetPosition(1, from);
    laser->SetEnabled(false);
    if (dot) dot->SetActive(false);
    if (!PointAim || !Aiming) return;

    laser->SetEnabled(true);
    const Player* p = player.get();
    if (p && laser->startColor != Color::White() && OperatorFlag(*p, "NVEnabled")) {
        laser->startColor = laser->endColor = Color::White();
        if (dot)
            if (auto* mesh = dot->GetComponent<MeshRenderer>()) mesh->color = Color::White();
    }
    auto* physics = world().GetService<PhysicsService>();
    Camera* c = Cam();
    if (!physics || !c) return;
    RaycastHit hit;
    const Ray centre = c->ViewportPointToRay({0.5f, 0.5f});
    Vec3 camPoint;
    if (physics->Raycast(centre.origin, centre.direction, hit, kLaserLength, enemylayer)) {
        camPoint = hit.point;
        if (dot) dot->SetActive(true);
    } else {
        camPoint = c->ViewportToWorldPoint({0.5f, 0.5f, kLaserLength});
    }
    // Without a muzzle both points coincide, and the blend below has no effect.
    Vec3 muzzlePoint = camPoint;
    if (const Transform* muzzle = muzzlePos.get()) {
        muzzlePoint = physics->Raycast(muzzle->position(), muzzle->forward(), hit, kLaserLength, enemylayer)
                          ? hit.point
                          : muzzle->position() + muzzle->forward() * kLaserLength;
    }
    // Fire sets `lerpToShot` to 1 in point aim, so the beam jumps to where the barrel points, then
    // slides back to the view centre. At 0.25 it ends a quarter of the way from the centre point
    // to the muzzle's.
    const Vec3 end = camPoint + (muzzlePoint - camPoint) * Clamp01(lerpToShot);
    laser->SetPosition(1, end);
    if (dot) dot->transform().SetPosition(end);
    // Fades over FireRate seconds: at 0.1 with a 0.02 frame it loses 0.2 per frame. The FireRate
    // test prevents a division by zero.
    if (lerpToShot > 0.0f && FireRate > 0.0f)
        lerpToShot = Clamp01(lerpToShot - world().time().deltaTime() / FireRate);
}

} // namespace kestrel
