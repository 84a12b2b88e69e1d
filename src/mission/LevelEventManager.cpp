/*
 * Watches trigger volumes, kill counts and surviving hostiles, and answers with animations, camera
 * shakes, forces, progress text and the offer to extract. Update first makes sure of the mission
 * controller and the local operator, then runs the four map handlers, each of which returns at
 * once unless its own flag is set. Steps that come later are scheduled by method name and so
 * depend on the entries in Reflect. Triggers report a state, not a change, so one-time steps set a
 * latch flag as they begin. CamShakeLoop is shared: the plane, ship and subway handlers read it,
 * and the subway's timed methods switch it.
 */
#include "mission/LevelEventManager.h"

#include <algorithm>
#include <utility>

#include <fmt/format.h>

#include "common/DetectObstruction.h"
#include "common/MissionOperator.h"
#include "common/PeerAuthority.h"
#include "common/ReflectedCalls.h"
#include "mission/DetectPlayerEvent.h"
#include "mission/Manager.h"
#include "platform/anim/Animator.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/EventLog.h"
#include "platform/core/Reflect.h"
#include "platform/core/Time.h"
#include "platform/core/World.h"
#include "platform/fx/CameraShake.h"
#include "platform/net/RoomService.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/ParticleSystem.h"
#include "platform/ui/UiText.h"

namespace kestrel {

namespace {

// Every state starts a hair in, as the rest of the game's plays do.
constexpr float kStart = 0.01f;
// With 27 characters of prefix, the 128-byte buffer in SpawnOne leaves room for a template name of
// 101. Awake builds the same path for prewarming, so both must keep using this constant.
constexpr const char* kWavePath = "Spawnables/EnemySubPrefabs/";
/// Hostiles per wave, and the count at which the waves stop: 7 waves of 5.
constexpr int32_t kWaveSize = 5, kWaveLimit = 40;
/// A node floats at chest height; a hostile stands on the ground below it (metres).
constexpr float kBelowNode = 1.25f;
/// The copies of each wave template built at load, so a wave in play builds few.
constexpr int kWarmCopies = 5;

// An animator that is not set is skipped, so a map may leave out any of its animated pieces.
void PlayOn(const Ref<Animator>& animator, std::string_view state) {
    if (Animator* a = animator.get()) a->Play(state, 0, kStart);
}

// A trigger that is not set counts as empty, so its step simply does not fire on that map.
bool Occupied(const Ref<DetectObstruction>& trigger) {
    const DetectObstruction* d = trigger.get();
    return d && d->Obstruction;
}

/// What the hostiles declare and nothing else under a phase parent does.
constexpr std::string_view kHostileMethod = "UpdateLevel";

// Walks the whole subtree below `t`, so hostiles may be grouped under further nodes; `t` itself is
// not tested. An inactive object is passed over together with everything beneath it. Results are
// appended, which is why PhaseClear empties the list first.
void CollectHostiles(const Transform& t, std::vector<Ref<GameObject>>& out) {
    for (const Transform* child : t.children()) {
        GameObject& go = child->gameObject();
        // A hostile's object goes inactive at death; an arrested one stays and still counts.
        if (!go.activeInHierarchy()) continue;
        if (FindDeclaring(go, kHostileMethod)) out.emplace_back(&go);
        CollectHostiles(*child, out);
    }
}

} // namespace

// The invokable names at the end are the strings handed to Invoke and InvokeRepeating in the
// handlers. Renaming one of those methods means changing its entry here and each string that
// schedules it.
void LevelEventManager::Reflect(TypeInfo<LevelEventManager>& t) {
    t.field("CamShakeLoop", &LevelEventManager::CamShakeLoop);
    t.field("CamshakeloopPower", &LevelEventManager::CamshakeloopPower).doc("first shaker's magnitude");
    t.field("CamshakeloopFreq", &LevelEventManager::CamshakeloopFreq).doc("first shaker's roughness");
    t.field("Camshake2loopPower", &LevelEventManager::Camshake2loopPower);
    t.field("Camshake2loopFreq", &LevelEventManager::Camshake2loopFreq);
    t.field("s", &LevelEventManager::s);
    t.field("s2", &LevelEventManager::s2);
    t.field("m", &LevelEventManager::m);
    t.field("p", &LevelEventManager::p);
    t.field("IsPlane", &LevelEventManager::IsPlane);
    t.field("explosionTrigger", &LevelEventManager::explosionTrigger).doc("plane: hull breach");
    t.field("planeHullBreach", &LevelEventManager::planeHullBreach);
    t.field("planeDoorBreach", &LevelEventManager::planeDoorBreach);
    t.field("PlaneAnimator", &LevelEventManager::PlaneAnimator);
    t.field("flyTrigger", &LevelEventManager::flyTrigger).doc("plane: first lurch");
    t.field("flyTrigger2", &LevelEventManager::flyTrigger2).doc("plane: second lurch");
    t.field("endTrigger", &LevelEventManager::endTrigger).doc("plane: door breach");
    t.field("jumpOutTrigger", &LevelEventManager::jumpOutTrigger).doc("plane: the open door");
    t.field("JumpOutForce", &LevelEventManager::JumpOutForce).doc("newtons, per second in the door");
    t.field("FlyForce", &LevelEventManager::FlyForce).doc("newtons upward, per second lifted");
    t.field("JumpedOut", &LevelEventManager::JumpedOut);
    t.field("FlyTriggered", &LevelEventManager::FlyTriggered);
    t.field("IsFly", &LevelEventManager::IsFly);
    t.field("Fly2Triggered", &LevelEventManager::Fly2Triggered);
    t.field("IsShip", &LevelEventManager::IsShip);
    t.field("SwayTrigger", &LevelEventManager::SwayTrigger);
    t.field("ShipAnim", &LevelEventManager::ShipAnim);
    t.field("IsCrash", &LevelEventManager::IsCrash);
    t.field("enemiesToSpawn", &LevelEventManager::enemiesToSpawn).doc("wave templates, by name");
    t.field("spawns", &LevelEventManager::spawns).doc("wave spawn nodes");
    t.field("enemyKillsNeeded", &LevelEventManager::enemyKillsNeeded);
    t.field("IsSubway", &LevelEventManager::IsSubway);
    t.field("trainAnim", &LevelEventManager::trainAnim);
    t.field("psSubway", &LevelEventManager::psSubway);
    t.field("afterExplosionSpawns", &LevelEventManager::afterExplosionSpawns);
    t.field("enemiesParent1_A", &LevelEventManager::enemiesParent1_A);
    t.field("enemiesParent2_A", &LevelEventManager::enemiesParent2_A);
    t.field("enemiesParent3_A", &LevelEventManager::enemiesParent3_A);
    t.field("enemiesParent1", &LevelEventManager::enemiesParent1);
    t.field("enemiesParent2", &LevelEventManager::enemiesParent2);
    t.field("enemiesParent3", &LevelEventManager::enemiesParent3);
    t.field("timer", &LevelEventManager::timer).doc("seconds since creation");
    t.field("isSway", &LevelEventManager::isSway);
    t.field("spawn", &LevelEventManager::spawn);
    t.field("enemiesSpawned", &LevelEventManager::enemiesSpawned);
    t.field("subwayStarted", &LevelEventManager::subwayStarted);
    t.field("phase1", &LevelEventManager::phase1);
    t.field("phase2", &LevelEventManager::phase2);
    t.field("phase3", &LevelEventManager::phase3);
    t.invokable("FinishPlayerFly", &LevelEventManager::FinishPlayerFly);
    t.invokable("Survive", &LevelEventManager::Survive);
    t.invokable("SpawnEnemiesLow", &LevelEventManager::SpawnEnemiesLow);
    t.invokable("SpawnEnemies", &LevelEventManager::SpawnEnemies);
    t.invokable("SubwayCheck", &LevelEventManager::SubwayCheck);
    t.invokable("StopCamshake", &LevelEventManager::StopCamshake);
    t.invokable("SubwayExplosion", &LevelEventManager::SubwayExplosion);
    t.invokable("HandRaise", &LevelEventManager::HandRaise);
}

// Only the subway map arms phase1; the later phase flags are set by SubwayCheck as each phase is
// cleared.
void LevelEventManager::Awake() {
    m = world().FindObjectOfType<Manager>(true);
    if (Manager* mm = m.get()) mm->levelevent = &gameObject();
    if (IsSubway) phase1 = true;
    // The phase lists are refilled at every check; room for each parent's hostiles is set aside now.
    for (auto [parent, list] : {std::pair{&enemiesParent1_A, &enemiesParent1}, std::pair{&enemiesParent2_A, &enemiesParent2},
                                std::pair{&enemiesParent3_A, &enemiesParent3}})
        if (GameObject* go = parent->get()) list->reserve(go->transform().childCount() + 4);
    // Only the crash site spawns waves. With three templates this prepares fifteen copies, five of
    // each, under the same resource paths that SpawnOne asks for.
    if (IsCrash)
        for (const Ref<GameObject>& tmpl : enemiesToSpawn)
            if (const GameObject* go = tmpl.get()) world().PrewarmResource(std::string(kWavePath) + go->name, kWarmCopies);
}

// Tried every frame until the controller has an operator, then returns at its first line. The two
// shakers are taken in the same step, so they stay unset for as long as `p` does, and the shake
// code tests them for null.
void LevelEventManager::TakePlayer() {
    if (p) return;
    Manager* mm = m.get();
    MissionOperator* op = mm ? mm->player.get() : nullptr;
    if (!op) return;
    p = op;
    s = op->ViewShake();
    s2 = op->DamageShake();
}

// The test comes first so that no string or field list is built while the log is off.
void LevelEventManager::Report(const char* event, int32_t value) {
    if (!world().events().on()) return;
    world().events().Emit(world().time().time(), "level_event", {{"event", std::string(event)}, {"value", value}});
}

// The handlers dereference `m` without a test of their own, so the return on a missing controller
// must stay ahead of them. TakePlayer runs before them too, so a trigger that fires in the frame
// the operator first appears already finds `p` and its shakers.
void LevelEventManager::Update() {
    if (!m) m = world().FindObjectOfType<Manager>(true);
    if (!m) return;
    TakePlayer();
    const float dt = world().time().deltaTime();
    Plane(dt);
    Ship();
    Crash(dt);
    Subway();
}

void LevelEventManager::LoopShake(float fadeOut) {
    // A short shake each frame, each fading as the next begins, reads as one that lasts.
    if (CameraShake* a = s.get()) a->ShakeOnce(CamshakeloopPower, CamshakeloopFreq, 0.0f, fadeOut);
    if (CameraShake* b = s2.get()) b->ShakeOnce(Camshake2loopPower, Camshake2loopFreq, 0.0f, fadeOut);
}

// Writes only when the text differs, so repeated calls with the same words leave the label
// untouched.
void LevelEventManager::SetProgress(const char* text) {
    Manager* mm = m.get();
    if (UiText* progress = mm ? mm->ProgressBar.get() : nullptr; progress && progress->text != text) progress->text = text;
}

// Safe to repeat every frame, as Crash does: once the button is active, or the game has ended, the
// call does nothing.
void LevelEventManager::ShowExtract() {
    Manager* mm = m.get();
    GameObject* button = mm ? mm->ExtractNowButton.get() : nullptr;
    if (button && !mm->GameEnd && !button->activeSelf()) button->SetActive(true);
}

// --- Plane ---

void LevelEventManager::Plane(float dt) {
    if (!IsPlane) return;
    Manager& mm = *m.get();
    if (mm.gameStart && CamShakeLoop) LoopShake(0.3f);
    // Fills the label only while it is empty, so the later "Jump out of plane" is not overwritten
    // on the next frame.
    if (mm.gameStart)
        if (UiText* progress = mm.ProgressBar.get(); progress && progress->text.empty()) SetProgress("Eliminate all hostiles");
    MissionOperator* op = p.get();
    // The latch is set before anything else, since the volume may stay occupied for many frames
    // and the animation would otherwise restart in each of them.
    if (!planeHullBreach && Occupied(explosionTrigger)) {
        planeHullBreach = true;
        Report("hull_breach");
        PlayOn(PlaneAnimator, "HullBreach");
        if (CameraShake* a = s.get()) a->ShakeOnce(5.0f, 10.0f, 0.0f, 1.5f);
        if (op) {
            if (Animator* lean = op->LeanAnimator()) lean->Play("PlaneSwerve2", 0, kStart);
            CallIfDeclared(*op, "CoverEyes");
        }
    }
    if (!FlyTriggered && Occupied(flyTrigger)) {
        FlyTriggered = true;
        Report("lurch", 1);
        IsFly = true;
        // The lift lasts two seconds: IsFly stays set until the scheduled call clears it, and the
        // block further down pushes the operator up in every frame between. The second lurch only
        // tilts the view and leaves IsFly alone.
        Invoke("FinishPlayerFly", 2.0f);
        if (Animator* lean = op ? op->LeanAnimator() : nullptr) lean->Play("PlaneSwerve1", 0, kStart);
    }
    if (!Fly2Triggered && Occupied(flyTrigger2)) {
        Fly2Triggered = true;
        Report("lurch", 2);
        if (Animator* lean = op ? op->LeanAnimator() : nullptr) lean->Play("PlaneSwerve3", 0, kStart);
    }
    if (!planeDoorBreach && Occupied(endTrigger)) {
        planeDoorBreach = true;
        Report("door_breach");
        SetProgress("Jump out of plane");
        PlayOn(PlaneAnimator, "DoorBreach");
        if (CameraShake* a = s.get()) a->ShakeOnce(5.0f, 10.0f, 0.0f, 1.5f);
        if (op) CallIfDeclared(*op, "CoverEyes");
    }
    if (IsFly) {
        if (CameraShake* a = s.get()) a->ShakeOnce(0.2f, 4.0f, 0.0f, 1.0f);
        if (op) {
            op->ForgetFall();
            // Scaled by the frame time, so the amounts passed in over one second add up to
            // FlyForce at any frame rate; at 50 frames a second each is a fiftieth of it. Over the
            // two-second lift they come to about twice FlyForce.
            if (Rigidbody* body = op->Body()) body->AddForce(Vec3{0, 1, 0} * (FlyForce * dt));
        }
    }
    const DetectPlayerEvent* door = jumpOutTrigger.get();
    // The push repeats in every frame the door volume reports the operator, while JumpedOut limits
    // the gesture and the extraction to the first of them.
    if (door && door->Triggered && op) {
        if (Rigidbody* body = op->Body()) body->AddForce(JumpOutForce * dt);
        if (!JumpedOut) {
            JumpedOut = true;
            Report("jumped_out");
            CallIfDeclared(*op, "HandFly");
            mm.ExtractNow();
        }
    }
}

void LevelEventManager::FinishPlayerFly() { IsFly = false; }

// --- Ship ---

void LevelEventManager::Ship() {
    if (!IsShip) return;
    Manager& mm = *m.get();
    if (mm.gameStart && CamShakeLoop && mm.PlayerOnLevel) LoopShake(0.1f);
    // Without the latch, the five-second blends would begin again in every frame the trigger is
    // occupied and never get to finish.
    if (!isSway && Occupied(SwayTrigger)) {
        isSway = true;
        Report("sway");
        if (MissionOperator* op = p.get())
            if (Animator* lean = op->LeanAnimator()) lean->CrossFadeInFixedTime("ShipSway", 5.0f);
        if (Animator* ship = ShipAnim.get()) ship->CrossFade("Sway", 5.0f);
    }
}

// --- Crash site ---

void LevelEventManager::Crash(float dt) {
    if (!IsCrash) return;
    timer += dt;
    Manager& mm = *m.get();
    // `spawn` keeps the schedule to a single one; without it a new repeating call would be added
    // every frame. The first wave is due 10 seconds after the start is seen and the others every
    // 15 seconds, so the seventh comes at 10 + 6 × 15 = 100 seconds.
    if (mm.gameStart && !spawn) {
        spawn = true;
        Invoke("Survive", 8.0f);
        InvokeRepeating("SpawnEnemiesLow", 10.0f, 15.0f);
    }
    // The goal may be reached while waves are still coming: the offer stands all the same.
    if (mm.gameStart && mm.EnemiesKilled >= enemyKillsNeeded) ShowExtract();
}

void LevelEventManager::Survive() { SetProgress("Survive"); }

// An index past the end of the template list is ignored, so a map with two templates merely gets
// smaller waves when the third is drawn. The empty test on `spawns` must precede the random pick,
// which needs at least one node.
void LevelEventManager::SpawnOne(size_t index) {
    if (index >= enemiesToSpawn.size() || spawns.empty()) return;
    const GameObject* tmpl = enemiesToSpawn[index].get();
    const GameObject* node =
        spawns[static_cast<size_t>(world().random().Range(0, static_cast<int>(spawns.size())))].get();
    if (!tmpl || !node) return;
    // A node at height 3.00 puts the hostile at 1.75.
    const Vec3 at = node->transform().position() - Vec3{0, kBelowNode, 0};
    char path[128];
    // The size returned is what the full text would need, even when it did not fit, so it is cut
    // to the buffer's length before the view is made; otherwise the view could reach past the
    // array.
    const auto n = fmt::format_to_n(path, sizeof path, "{}{}", kWavePath, tmpl->name).size;
    const std::string_view resource(path, std::min(n, sizeof path));
    GameObject* made = nullptr;
    auto* rooms = world().GetService<net::RoomService>();
    // A room object, so the waves outlive a host who leaves and the next host fights on with them.
    if (rooms && rooms->client().InRoom()) made = rooms->SpawnSceneObject(resource, at, Quat::Identity());
    else made = world().InstantiateResource(resource, at, Quat::Identity());
    if (!made) {
        log::Warning("crash: wave hostile \"{}\" could not be spawned", resource);
        return;
    }
    // A hostile that arrives mid-mission learns the map as the placed ones did at its start.
    if (Component* ai = FindDeclaring(*made, kHostileMethod)) ai->CallMethod(kHostileMethod, {Value(m ? m.get()->levelindex : 0)});
}

// The count is raised before it is compared: the first seven calls bring it to 5 through 35 and
// each spawns a wave, while the eighth reaches 40 and returns. The repeating call is not
// cancelled, so later ones end at the same test. The wave number reported is the count divided by
// five, 1 to 7.
void LevelEventManager::SpawnEnemiesLow() {
    if (!IsHostPeer(world())) return;
    enemiesSpawned += kWaveSize;
    if (enemiesSpawned >= kWaveLimit) return;
    Report("wave", enemiesSpawned / kWaveSize);
    for (int32_t i = 0; i < kWaveSize; ++i) {
        // Shotguns three times in six, SMGs twice, the third template once.
        const int r = world().random().Range(0, 6);
        SpawnOne(r <= 2 ? 0 : r <= 4 ? 1 : 2);
    }
}

void LevelEventManager::SpawnEnemies() {
    // The template list must hold something before an index is drawn from it. This burst leaves
    // enemiesSpawned alone, so it does not use up any wave.
    if (!IsHostPeer(world()) || enemiesToSpawn.empty()) return;
    for (int32_t i = 0; i < 10; ++i)
        SpawnOne(static_cast<size_t>(world().random().Range(0, static_cast<int>(enemiesToSpawn.size()))));
}

// --- Subway ---

void LevelEventManager::Subway() {
    if (!IsSubway) return;
    Manager& mm = *m.get();
    if (mm.gameStart && CamShakeLoop) LoopShake(0.1f);
    // SubwayCheck is scheduled once, first after 5 seconds and then every 4, so a cleared phase
    // may be noticed up to about 4 seconds late.
    if (mm.gameStart && !subwayStarted) {
        subwayStarted = true;
        SetProgress("Stop the bomb train");
        InvokeRepeating("SubwayCheck", 5.0f, 4.0f);
    }
}

// A parent that is unset or inactive yields an empty list and therefore counts as clear.
bool LevelEventManager::PhaseClear(const Ref<GameObject>& parent, std::vector<Ref<GameObject>>& out) {
    out.clear();
    if (const GameObject* go = parent.get(); go && go->activeInHierarchy()) CollectHostiles(go->transform(), out);
    return out.empty();
}

// All three lists are refilled before any phase is judged, so the tests below work on one
// snapshot. A phase drops its own flag as it ends, which keeps its animation and scheduled calls
// from being repeated by later checks.
void LevelEventManager::SubwayCheck() {
    const bool clear1 = PhaseClear(enemiesParent1_A, enemiesParent1);
    const bool clear2 = PhaseClear(enemiesParent2_A, enemiesParent2);
    const bool clear3 = PhaseClear(enemiesParent3_A, enemiesParent3);
    // In this order, so one check may pass through several phases.
    if (phase1 && clear1) {
        phase1 = false;
        phase2 = true;
        Report("subway_phase", 2);
        PlayOn(trainAnim, "Subway1");
        CamShakeLoop = true;
        Invoke("StopCamshake", 3.0f);
    }
    if (phase2 && clear2) {
        phase2 = false;
        phase3 = true;
        Report("subway_phase", 3);
        PlayOn(trainAnim, "Subway2");
        // The explosion follows 3 seconds into "Subway2", a second before the shake is stopped and
        // before the next regular check is due.
        Invoke("SubwayExplosion", 3.0f);
        CamShakeLoop = true;
        Invoke("StopCamshake", 4.0f);
    }
    if (phase3 && clear3) {
        phase3 = false;
        Report("subway_cleared");
        ShowExtract();
    }
}

void LevelEventManager::StopCamshake() { CamShakeLoop = false; }

void LevelEventManager::SubwayExplosion() {
    Report("subway_explosion");
    std::vector<GameObject*> points;
    points.reserve(afterExplosionSpawns.size());
    // Unset entries are dropped first, so the draws below can only land on a point that exists. If
    // none is left, nobody is moved and no teammate is spawned, but the flash, particles and sound
    // still follow.
    for (const Ref<GameObject>& r : afterExplosionSpawns)
        if (GameObject* go = r.get()) points.push_back(go);
    MissionOperator* op = p.get();
    if (!points.empty()) {
        // Drawn apart from each other, so the two may land on the same point.
        GameObject* mine = points[static_cast<size_t>(world().random().Range(0, static_cast<int>(points.size())))];
        GameObject* ally = points[static_cast<size_t>(world().random().Range(0, static_cast<int>(points.size())))];
        // One metre above the point, with the operator's own rotation kept.
        if (op) op->PlaceAt(mine->transform().position() + Vec3{0, 1, 0}, op->transform().rotation());
        if (Manager* mm = m.get()) mm->SpawnAlly(ally);
    }
    // The blast fills the carriage: no wall or turned head spares the eyes.
    if (op) CallIfDeclared(*op, "GetFlashedUnconditionally", {Value(2.0f)});
    if (ParticleSystem* ps = psSubway.get()) ps->Play();
    if (Manager* mm = m.get()) mm->PlaySound("subwayExplosion");
    Invoke("HandRaise", 1.6f);
}

// Runs 1.6 seconds after the explosion and replaces "Stop the bomb train" with the goal of the
// last phase.
void LevelEventManager::HandRaise() {
    if (MissionOperator* op = p.get()) CallIfDeclared(*op, "CoverEyes");
    SetProgress("Eliminate all hostiles");
}

} // namespace kestrel
