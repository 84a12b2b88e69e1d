/*
 * Runs a tripwire charge through its life: Start ties the anchor and measures the wire, PlaceWire
 * lays the trigger box along it, and Update and UpdateTempPos watch for a reason to go off.
 * Explode and Disable are the requests; they send ExplodeRPC and DisableRPC to all peers, or call
 * them directly without a network view, and those two do the actual work. The flags exploded,
 * disabled, explodeSent_ and disarmCounted_ keep repeated requests and reports from acting twice.
 */
#include "weapons/TrapCharge.h"

#include "common/DailyMissionProgress.h"
#include "common/DetectObstruction.h"
#include "common/MissionHub.h"
#include "platform/core/Reflect.h"
#include "platform/core/World.h"
#include "platform/math/MathUtil.h"
#include "platform/net/NetworkView.h"
#include "platform/physics/PhysicsService.h"
#include "platform/render/LineRenderer.h"
#include "player/SoundCamshakeRadius.h"
#include "weapons/GadgetReach.h"
#include "weapons/Mine.h"
#include "weapons/WireTrap.h"

namespace kestrel {

namespace {
/// How far the anchor looks for something to be tied to, metres.
constexpr float kAnchorReach = 2.0f;
/// Squared metres the anchor must move before the wire is laid again; below it is float noise.
constexpr float kAnchorMoved = 0.0000000001f;
/// The wire's trigger is a box this wide and high, metres.
constexpr float kWireThickness = 0.1f;
/// A flash trap blinds within this many metres, for this many seconds.
constexpr float kFlashReach = 1.0f;
constexpr float kFlashTime = 2.0f;
/// The burst shows a little above the charge, metres.
constexpr float kFlashRise = 0.2f;
} // namespace

// Lists the shared members once for both trap types. The body is visible in this source file
// alone, so the Reflect methods that instantiate it have to stay here too.
template <class T> void TrapCharge::Declare(TypeInfo<T>& t) {
    t.field("DestroyParent", &TrapCharge::DestroyParent);
    t.field("PlayerDetect", &TrapCharge::PlayerDetect);
    t.field("blastRadius", &TrapCharge::blastRadius).doc("metres");
    t.field("Damage", &TrapCharge::Damage).doc("whole points within blastRadius, through walls");
    t.field("sound_radius", &TrapCharge::sound_radius).doc("metres within which hostiles hear it");
    t.field("explosionFX", &TrapCharge::explosionFX).doc("slot of the scene's effect pool");
    t.field("exploded", &TrapCharge::exploded);
    t.field("isFlashTrap", &TrapCharge::isFlashTrap);
    t.field("flashParticle", &TrapCharge::flashParticle).doc("slot of the scene's effect pool");
    t.field("flashbangModel", &TrapCharge::flashbangModel);
    t.field("grenadeModel", &TrapCharge::grenadeModel);
    t.field("rend", &TrapCharge::rend);
    t.field("endwire", &TrapCharge::endwire);
    t.field("startwire", &TrapCharge::startwire);
    t.field("layer", &TrapCharge::layer).doc("what the anchor may be tied to");
    t.field("temp_endwire", &TrapCharge::temp_endwire);
    t.field("iniWireDist", &TrapCharge::iniWireDist).doc("metres");
    t.field("wireLerp_t", &TrapCharge::wireLerp_t);
    t.field("disabled", &TrapCharge::disabled);
    t.field("manager", &TrapCharge::manager);
    t.field("pv", &TrapCharge::pv);
    t.field("radiusEffects", &TrapCharge::radiusEffects);
    t.invokable("Explode", &TrapCharge::Explode);
    t.invokable("Disable", &TrapCharge::Disable);
    t.invokable("UpdateTempPos", &TrapCharge::UpdateTempPos);
    t.invokable("PlaceWire", &TrapCharge::PlaceWire);
    t.rpc("ExplodeRPC", &TrapCharge::ExplodeRPC);
    t.rpc("DisableRPC", &TrapCharge::DisableRPC);
}

void Mine::Reflect(TypeInfo<Mine>& t) { Declare(t); }
void WireTrap::Reflect(TypeInfo<WireTrap>& t) { Declare(t); }

// References already set are kept; the lookups fill in just the unset ones.
void TrapCharge::Start() {
    if (!manager) manager = world().FindObjectOfType<MissionHub>(true);
    if (!pv) pv = GetComponent<net::NetworkView>();
    if (!radiusEffects) radiusEffects = GetComponent<SoundCamshakeRadius>();
    GameObject* anchor = endwire.get();
    GameObject* start = startwire.get();
    if (anchor) {
        // The wire is tied to what lies just ahead of the anchor, so a door it is tied to pulls it.
        Transform& a = anchor->transform();
        RaycastHit hit;
        if (PhysicsService* physics = PhysicsService::Of(world());
            physics && physics->Raycast(a.position(), a.forward(), hit, kAnchorReach, layer) && hit.collider) {
            a.SetParent(&hit.collider->transform(), true);
            a.SetPosition(hit.point);
        }
        temp_endwire = a.position();
    }
    // Measured after the anchor has been moved to the hit point. Measured before, an anchor that
    // moved 1 m farther out would count as 1 m of stretch, over the 0.8 m limit, and set the trap
    // off at once.
    if (anchor && start) iniWireDist = Vec3::Distance(start->transform().position(), anchor->transform().position());
    PlaceWire();
    // The first look comes without delay, then one each second.
    InvokeRepeating("UpdateTempPos", 0.0f, 1.0f);
    ShowKind();
}

void TrapCharge::ShowKind() {
    if (GameObject* g = grenadeModel.get()) g->SetActive(!isFlashTrap);
    if (GameObject* f = flashbangModel.get()) f->SetActive(isFlashTrap);
}

void TrapCharge::PlaceWire() {
    GameObject* anchor = endwire.get();
    GameObject* start = startwire.get();
    if (!anchor || !start) return;
    const Vec3 end = anchor->transform().position();
    const float length = Vec3::Distance(start->transform().position(), end);
    // A wire laid at 3.0 m sets the trap off once it is longer than 3.8 m. The call from Start
    // sees no stretch, as iniWireDist was taken from the same two positions just before.
    if (length - iniWireDist > kStretchLimit) Explode();
    const Vec3 origin = rend ? rend->transform().position() : start->transform().position();
    Vec3 along = origin - end;
    along = along.Magnitude() < 0.00001f ? Vec3{} : along.Normalized();
    DetectObstruction* volume = PlayerDetect.get();
    if (!volume) return;
    Transform& box = volume->transform();
    // The box is centred halfway along the wire and its z scale is the full length, so a 3 m wire
    // puts the centre 1.5 m from the anchor.
    box.SetPosition(end + along * (length * 0.5f));
    // With both ends at one point there is no direction to look along, so the old rotation stays.
    if (along.SqrMagnitude() > 0.0f) box.SetRotation(Quat::LookRotation(along, Vec3::Up()));
    box.SetLocalScale({kWireThickness, kWireThickness, length});
}

void TrapCharge::UpdateTempPos() {
    // A trap the mission took out at the start, or one already gone off, watches nothing.
    if (!gameObject().activeInHierarchy() || exploded) return;
    GameObject* anchor = endwire.get();
    // A door blown away with the anchor on it, or the anchor's prop taken down, pulls the pin.
    if (!anchor || !anchor->activeInHierarchy()) {
        Explode();
        return;
    }
    // Update compares against this position, so after a move the wire is laid again on each frame
    // until the next look stores the new place.
    temp_endwire = anchor->transform().position();
}

void TrapCharge::Update() {
    // The limit is squared: 1e-10 stands for a move of 0.01 mm. A disarmed trap is left out,
    // because reeling in moves the anchor itself.
    if (GameObject* anchor = endwire.get(); anchor && !disabled &&
        (anchor->transform().position() - temp_endwire).SqrMagnitude() >= kAnchorMoved)
        PlaceWire();
    if (DetectObstruction* volume = PlayerDetect.get(); volume && volume->Obstruction && !exploded && !disabled)
        Explode();
    if (disabled && wireLerp_t < 1.0f) {
        // Each step starts from the anchor's present position while the fraction grows, so the
        // wire comes in faster than linearly: after five frames of 0.1 s about 15 percent of the
        // distance is left, not half. The clamped last step lands exactly on the start.
        wireLerp_t += world().time().deltaTime();
        GameObject* anchor = endwire.get();
        GameObject* start = startwire.get();
        if (anchor && start) {
            Transform& a = anchor->transform();
            a.SetPosition(Vec3::Lerp(a.position(), start->transform().position(), Clamp01(wireLerp_t)));
        }
        if (wireLerp_t >= 1.0f)
            if (LineRenderer* line = rend.get()) line->SetEnabled(false);
    }
}

// Drawn after Update has moved the anchor, so the line shows this frame's end points.
void TrapCharge::LateUpdate() {
    LineRenderer* line = rend.get();
    GameObject* anchor = endwire.get();
    if (!line || !anchor) return;
    if (line->positionCount() != 2) line->SetPositionCount(2);
    line->SetPosition(0, line->transform().position());
    line->SetPosition(1, anchor->transform().position());
}

void TrapCharge::Explode() {
    if (SoundCamshakeRadius* fx = radiusEffects.get()) fx->SoundAlert(sound_radius);
    if (explodeSent_) return;
    // Set before sending, as exploded changes only when ExplodeRPC runs here; until then Update
    // may call Explode again.
    explodeSent_ = true;
    if (net::NetworkView* view = pv.get()) view->RPC("ExplodeRPC", net::RpcTarget::All);
    else ExplodeRPC();
}

void TrapCharge::Disable() {
    if (disabled) return;
    disabled = true;
    if (net::NetworkView* view = pv.get()) view->RPC("DisableRPC", net::RpcTarget::All);
    else DisableRPC();
}

void TrapCharge::ExplodeRPC() {
    // Reports from several peers can arrive for one trap; the first does the work and counts the
    // daily mission, later ones stop here.
    if (exploded) return;
    CompleteDailyMission(world(), DailyMissionType::TrapHandled);
    exploded = true;
    const Vec3 here = transform().position();
    SoundCamshakeRadius* fx = radiusEffects.get();
    // The two kinds exclude each other: a flash trap deals no damage and a blast does not blind.
    if (isFlashTrap) {
        SpawnEffect(world(), flashParticle, here + Vec3::Up() * kFlashRise);
        if (fx) fx->PlayerFlash(kFlashReach, kFlashTime, true);
    } else {
        SpawnEffect(world(), explosionFX, here);
        if (fx) {
            fx->CamShake(5.0f, 10.0f, 0.1f, 1.0f, 10.0f);
            fx->PlayerDamage(static_cast<float>(Damage), blastRadius, true);
        }
    }
    // The map's copy on each peer goes with its own explosion; inactive, it still answers a late report.
    GameObject* gone = &gameObject();
    // A trap without a parent falls back to its own object even when DestroyParent is set.
    if (DestroyParent)
        if (Transform* parent = transform().parent()) gone = &parent->gameObject();
    gone->SetActive(false);
}

void TrapCharge::DisableRPC() {
    disabled = true;
    if (DetectObstruction* volume = PlayerDetect.get()) volume->gameObject().SetActive(false);
    // The flag disabled can't serve as the guard, because Disable has already set it on the
    // sending peer before this runs.
    if (disarmCounted_) return;
    disarmCounted_ = true;
    CompleteDailyMission(world(), DailyMissionType::TrapHandled);
}

} // namespace kestrel
