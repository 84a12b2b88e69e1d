// The operator's door and wall charges: a press facing a surface places one (the charge object goes
// on every peer), the next press detonates it, and the charge is counted when it goes off. Each kind
// keeps its own placed flag and its own placed charge, so a kit with both never mixes them up.
#include <algorithm>
#include <cmath>

#include "common/DailyMissionProgress.h"
#include "common/MissionHub.h"
#include "common/ReflectedCalls.h"
#include "platform/core/World.h"
#include "platform/physics/PhysicsService.h"
#include "platform/render/Camera.h"
#include "player/FirstPersonBody.h"
#include "player/Player.h"
#include "player/PlayerGFX.h"

namespace kestrel {

namespace {

/// Metres in front of the view within which a charge can be placed.
constexpr float kPlaceReach = 2.0f;
/// Metres the charge sits off the surface, so it is not drawn inside it.
constexpr float kSurfaceGap = 0.02f;

/// The rotation of a charge on a surface with normal `n`: forward out of it, rolled 90 degrees about
/// it. Straight up has no yaw of its own, so on a flat floor the operator's facing lends one.
Quat ChargeRotation(Vec3 n, const Vec3& operatorForward) {
    if (Vec3::Angle(n, Vec3::Up()) == 0.0f) n = n - operatorForward * 0.001f;
    const Vec3 e = Quat::LookRotation(n, Vec3::Up()).EulerAngles();
    const auto positive = [](float deg) {
        const float r = std::fmod(deg, 360.0f);
        return r < 0.0f ? r + 360.0f : r;
    };
    return Quat::Euler({positive(e.x), positive(e.y), 90.0f});
}

/// Sets off a placed charge, if it still exists; a charge lost meanwhile still counts as used.
void Detonate(Ref<GameObject>& placed) {
    if (GameObject* charge = placed.get())
        if (Component* c = FindDeclaring(*charge, "Explode")) CallIfDeclared(*c, "Explode");
    placed = nullptr;
}

} // namespace

void Player::UpdateWallChargeKey() { UpdateChargeKey(true); }
void Player::UpdateBreachChargeKey() { UpdateChargeKey(false); }

void Player::UpdateChargeKey(bool wall) {
    const KeyCode key = wall ? WallBreach_Key : Breach_Key;
    if (key == KeyCode::None || !world().input().GetKeyDown(key)) return;
    const GameObject* hands = Gadgets.get();
    const int32_t amount = wall ? WallBreach_Amount : Breach_Amount;
    if (GadgetsInState("Breach") || (hands && hands->activeSelf()) || amount <= 0 || IsAction) return;
    bool& placed = wall ? wallbreachplaced : breachplaced;
    if (placed) {
        placed = false;
        HolsterWeapon(wall ? 1.0f : 0.6f);
        PlayGadgetsDelayed("Detonate");
        if (PlayerGFX* avatar = playerGFX.get()) avatar->Detonate();
        Invoke(wall ? "ExplodeWallBreach" : "ExplodeBreach", wall ? 0.9f : 0.8f);
        return;
    }
    if (!grounded() && !OnRappel) return;
    const Camera* view = cam.get();
    auto* physics = world().GetService<PhysicsService>();
    if (!view || !physics) return;
    const Ray ray = view->ViewportPointToRay({0.5f, 0.5f});
    RaycastHit hit;
    if (!physics->Raycast(ray.origin, ray.direction, hit, kPlaceReach, AllSolids)) {
        if (!wall)
            if (MissionHub* m = manager.get()) m->NotificationOpen("Must face wall to place", 2.0f);
        return;
    }
    if (FirstPersonBody* fps = rbfps.get()) fps->canrotate = false;
    HolsterWeapon(1.3f);
    PlayGadgetsDelayed(wall ? "WallCharge" : "BreachCharge");
    breachpos = hit.point + hit.normal * kSurfaceGap;
    breachrot = ChargeRotation(hit.normal, transform().forward());
    Invoke(wall ? "PlaceWallBreach" : "PlaceBreach", 1.16f);
    if (PlayerGFX* avatar = playerGFX.get()) avatar->Place();
}

void Player::PlaceBreach() {
    CompleteDailyMission(world(), DailyMissionType::GadgetUsed);
    breachplaced = true;
    currentBreachPlaced = SpawnGadget(BreachTemplate, breachpos, breachrot);
}

void Player::PlaceWallBreach() {
    CompleteDailyMission(world(), DailyMissionType::GadgetUsed);
    wallbreachplaced = true;
    currentWallBreachPlaced = SpawnGadget(WallBreachTemplate, breachpos, breachrot);
}

void Player::ExplodeBreach() {
    Breach_Amount = std::max(0, Breach_Amount - 1);
    Detonate(currentBreachPlaced);
    KitChanged();
}

void Player::ExplodeWallBreach() {
    WallBreach_Amount = std::max(0, WallBreach_Amount - 1);
    Detonate(currentWallBreachPlaced);
    KitChanged();
}

} // namespace kestrel
