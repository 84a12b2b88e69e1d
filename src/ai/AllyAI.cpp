/*
 * Runs a teammate that takes move, follow, hold and watch orders, keeps out of the player's way,
 * and can be flashed, downed, revived or killed. Orders set currentState, a few flags and the
 * agent's destination, and Update then carries them out frame by frame. Movement, watching and
 * combat share rot_dir, the wanted facing, which TurnAndAnimate applies to the gfx model at the
 * end of the frame. IsDownedOrFlashed gates most orders and turning, while Downed tells a lost
 * life from a passing flash. Awake picks the teammate and its gun before Start labels the gadgets
 * and starts the repeating checks.
 */
#include "ai/AllyAI.h"

#include <cmath>

#include "ai/EnemyAI.h"
#include "ai/EnemyRagdoll.h"
#include "common/MissionHub.h"
#include "common/ProfileKeys.h"
#include "common/SoundManager.h"
#include "platform/audio/AudioSource.h"
#include "platform/anim/Animator.h"
#include "platform/core/Log.h"
#include "platform/core/Reflect.h"
#include "platform/core/World.h"
#include "platform/math/MathUtil.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/physics/Collider.h"
#include "platform/nav/Navigation.h"
#include "platform/store/ProfileStore.h"
#include "platform/store/ProfileStoreService.h"
#include "platform/ui/UiText.h"

namespace kestrel {

namespace {
/// Metres: how far from a commanded point the nearest mesh point may lie.
constexpr float kSampleRadius = 100.0f;
/// Metres the teammate keeps from the player it follows.
constexpr float kFollowDistance = 2.0f;
// Metres from the target at which a commanded move, or a step aside, counts as arrived.
constexpr float kMoveStoppingDistance = 0.2f;
/// A stopping distance no path is shorter than: the agent halts where it is.
constexpr float kHalt = 100.0f;
/// Seconds a status line stays on the banner.
constexpr float kLineSeconds = 2.0f;
/// Health after a revive.
constexpr int32_t kRevivedHealth = 75;
/// Seconds between checks that the teammate stands clear of the player's aim and path.
constexpr float kClearCheckEvery = 0.25f;
/// Metres: within this of the player's aim line, or this close to a player walking at it, it moves.
constexpr float kAimClearance = 0.9f;
constexpr float kBumpDistance = 1.4f;
/// Metres it steps aside.
constexpr float kStepAside = 1.6f;
/// Metres of the player's aim line that are kept clear.
constexpr float kAimReach = 12.0f;

/// The kind's name as data writes it: the gadget buttons' and markers' label.
const char* GadgetName(AllyStats::Gadgets g) {
    // Searches the reflected enum entries, so the label matches the spelling used in data; a value
    // with no entry gives an empty label.
    for (const auto& e : EnumTraits<AllyStats::Gadgets>::Entries())
        if (e.value == g) return e.name;
    return "";
}

// Drops the height so that facing and distances are judged on the ground plane. The result is not
// renormalised and can be zero.
Vec3 Flat(Vec3 v) {
    v.y = 0.0f;
    return v;
}
} // namespace

// Binds data names to members. Names passed as strings to Invoke, InvokeRepeating and CancelInvoke
// in this class are also listed here as invokables, so renaming one means changing both places.
void AllyAI::Reflect(TypeInfo<AllyAI>& t) {
    using T = AllyAI;
    t.field("AllyHealth", &T::AllyHealth).doc("hit points; 75 after each revival");
    t.field("Lives", &T::Lives).doc("downs left before death");
    t.field("rotSpeed", &T::rotSpeed).doc("turn rate: fraction of the remaining angle per second");
    // These four values live in agentParams and reach an agent only when Teleport creates it; an
    // agent already set in data does not get them from there.
    t.field("speed", &T::agentParams, &NavAgentParams::speed).doc("metres per second");
    t.field("acceleration", &T::agentParams, &NavAgentParams::acceleration).doc("metres per second squared");
    t.field("radius", &T::agentParams, &NavAgentParams::radius).doc("metres");
    t.field("angularSpeed", &T::agentParams, &NavAgentParams::angularSpeed).doc("degrees per second");
    t.field("agent", &T::agent);
    t.field("anim", &T::anim);
    t.field("gfx", &T::gfx);
    t.field("head", &T::head);
    t.field("left_hand", &T::left_hand);
    t.field("muzzle", &T::muzzle);
    t.field("gunSound", &T::gunSound);
    t.field("footstep", &T::footstep);
    t.field("detectEnemyBox", &T::detectEnemyBox);
    t.field("EnemyLayer", &T::EnemyLayer);
    t.field("DamageCollider", &T::DamageCollider);
    t.field("reviveVolume", &T::reviveVolume);
    t.field("riotshield_Collider", &T::riotshield_Collider);
    t.field("gunObjects", &T::gunObjects);
    t.field("ragdollBones", &T::ragdollBones);
    t.field("DeathRagdoll", &T::DeathRagdoll);
    t.field("bulletPrefabAlly", &T::bulletPrefabAlly);
    t.field("breachTemplate", &T::breachTemplate);
    t.field("throwables", &T::throwables).doc("grenade, flashbang, EMP, ammo bag, tear gas");
    t.field("allies", &T::allies);
    t.field("guns", &T::guns);
    t.field("allystats", &T::allystats);
    t.field("gun", &T::gun);
    t.field("currentState", &T::currentState);
    t.field("InCombat", &T::InCombat);
    t.field("currentEnemy", &T::currentEnemy);
    t.field("IsWatch", &T::IsWatch);
    t.field("IsAction", &T::IsAction);
    t.field("PlacingBreach", &T::PlacingBreach);
    t.field("ThrowingFlash", &T::ThrowingFlash);
    t.field("MovingToFlash", &T::MovingToFlash);
    t.field("RiotShielding", &T::RiotShielding);
    t.field("shieldingTemp", &T::shieldingTemp);
    t.field("OpeningDoor", &T::OpeningDoor);
    t.field("IsDownedOrFlashed", &T::IsDownedOrFlashed);
    t.field("Downed", &T::Downed);
    t.field("Dead", &T::Dead);
    t.field("Reloading", &T::Reloading);
    t.field("ammo", &T::ammo);
    t.field("shoottimer", &T::shoottimer).doc("seconds to the next burst");
    t.field("recoverTime", &T::recoverTime).doc("seconds after each shot");
    t.field("accuuracy", &T::accuuracy).doc("degrees");
    t.field("enemyDist", &T::enemyDist).doc("metres");
    t.field("rot_dir", &T::rot_dir);
    t.field("rot", &T::rot);
    t.field("moveTimer", &T::moveTimer).doc("seconds");
    t.field("step_timer", &T::step_timer).doc("seconds");
    t.field("BreachPlaced", &T::BreachPlaced);
    t.field("currentBreach", &T::currentBreach);
    t.field("breachSlot", &T::breachSlot);
    t.field("placeBreachPoint", &T::placeBreachPoint);
    t.field("placeBreachNormal", &T::placeBreachNormal);
    t.field("curThrowable", &T::curThrowable);
    t.field("curThrowableSlot", &T::curThrowableSlot);
    t.field("flashPoint", &T::flashPoint);
    t.field("flashnormal", &T::flashnormal);
    t.field("player", &T::player);
    t.field("shotsFired", &T::shotsFired);
    t.field("bursts", &T::bursts);
    t.field("reloads", &T::reloads);
    t.field("hits", &T::hits);
    t.field("damageTaken", &T::damageTaken);
    t.field("flashes", &T::flashes);
    t.field("lastDamageFrom", &T::lastDamageFrom);
    t.field("lastFlashTime", &T::lastFlashTime).doc("seconds");
    t.invokable("Move", &T::Move);
    t.invokable("WatchArea", &T::WatchArea);
    t.invokable("Follow", &T::Follow);
    t.invokable("Stop", &T::Stop);
    t.invokable("ThrowFlash", &T::ThrowFlash);
    t.invokable("PlaceBreach", &T::PlaceBreach);
    t.invokable("OpenShield", &T::OpenShield);
    t.invokable("Teleport", &T::Teleport);
    t.invokable("TakeDamage", &T::TakeDamage);
    t.invokable("GetFlashed", &T::GetFlashed);
    t.invokable("Revive", &T::Revive);
    t.invokable("EnemySeeCheck", &T::EnemySeeCheck);
    t.invokable("ReloadUpdate", &T::ReloadUpdate);
    t.invokable("FinishReload", &T::FinishReload);
    t.invokable("FinishWatch", &T::FinishWatch);
    t.invokable("PlaceBreachCharge", &T::PlaceBreachCharge);
    t.invokable("ExplodeBreach", &T::ExplodeBreach);
    t.invokable("ThrowAnimation", &T::ThrowAnimation);
    t.invokable("ThrowFlashObject", &T::ThrowFlashObject);
    t.invokable("StartRiotShielding", &T::StartRiotShielding);
    t.invokable("StopRiotShielding", &T::StopRiotShielding);
    t.invokable("FinishFlash", &T::FinishFlash);
}

void AllyAI::Awake() {
    // The teammate bought in the menu, with its gun; read before the mission places it.
    int32_t index = 0;
    // Without a profile service the index stays 0, so the first teammate in the list comes.
    if (auto* profile = world().GetService<ProfileStoreService>()) index = profile->store().GetInt(profile_keys::CurAlly);
    // An index outside the list falls back to 0. The warning is given only when there is a list to
    // choose from; with an empty one, allystats keeps the values it already had.
    if (index < 0 || static_cast<size_t>(index) >= allies.size()) {
        if (!allies.empty()) log::Warning("ally \"{}\": no teammate {} in its list; teammate 0 comes", gameObject().name, index);
        index = 0;
    }
    if (!allies.empty()) allystats = allies[static_cast<size_t>(index)];
    // One index serves both guns and gunObjects, and each use is checked against its own list's
    // size. Out of range, gun keeps its earlier value and every model stays hidden.
    const int32_t g = allystats.GunIndex;
    if (g >= 0 && static_cast<size_t>(g) < guns.size()) gun = guns[static_cast<size_t>(g)];
    // Several guns may share one model: all away first, then the carried one out.
    for (const Ref<GameObject>& model : gunObjects)
        if (GameObject* m = model.get()) m->SetActive(false);
    if (g >= 0 && static_cast<size_t>(g) < gunObjects.size())
        if (GameObject* m = gunObjects[static_cast<size_t>(g)].get()) m->SetActive(true);
    // Must follow the choice of gun, since the magazine size comes from it.
    ammo = gun.magSize;
    // Every hostile of a map can stand in the box at once; room for them now, not at first sight.
    found_.reserve(64);
    // The body's bone colliders would block the teammate's own sight lines and the hostiles' shots
    // meant for its damage collider; the shield's blocker is the one solid part the body keeps.
    if (GameObject* body = gfx.get()) {
        // Trigger colliders and the one on the shield object stay enabled; every other collider
        // found under the model is switched off.
        std::vector<Collider*> bones;
        body->GetComponentsInChildren(bones, true);
        const GameObject* shield = riotshield_Collider.get();
        for (Collider* bone : bones)
            if (!bone->isTrigger && &bone->gameObject() != shield) bone->SetEnabled(false);
    }
}

void AllyAI::Start() {
    // Looked up once and kept; later uses check it for null, so a scene without a hub merely loses
    // labels, banner lines and ground estimates.
    manager = world().FindObjectOfType<MissionHub>();
    if (MissionHub* m = manager.get()) {
        if (UiText* label = m->Gadget1.get()) label->text = GadgetName(allystats.Gadget1);
        if (UiText* label = m->Gadget2.get()) label->text = GadgetName(allystats.Gadget2);
    }
    // Taken while the teammate is still up: GoDown moves the damage collider to the downed layer,
    // and Revive needs this value to put it back.
    if (const GameObject* c = DamageCollider.get()) aliveLayer_ = c->layer();
    downedLayer_ = world().layers().IndexOf("Downed");
    InvokeRepeating("EnemySeeCheck", 0.0f, 0.2f);
    InvokeRepeating("ReloadUpdate", 3.0f, 4.0f);
    // The revive volume is active only between GoDown and Revive.
    if (GameObject* v = reviveVolume.get()) v->SetActive(false);
    if (GameObject* s = riotshield_Collider.get()) s->SetActive(false);
    // The throwables and the charge are built ahead, so the first use in play builds nothing.
    for (const PrefabRef& p : throwables)
        if (!p.empty()) world().PrewarmResource(p.path, 1);
    if (!breachTemplate.empty()) world().PrewarmResource(breachTemplate.path, 1);
    if (!bulletPrefabAlly.empty()) world().PrewarmResource(bulletPrefabAlly.path, 8);
    if (!DeathRagdoll.empty()) world().PrewarmResource(DeathRagdoll.path, 1);
}

void AllyAI::Say(const char* line) {
    if (MissionHub* m = manager.get()) m->NotificationOpen(line, kLineSeconds);
}

void AllyAI::PlayUpper(const char* state) {
    if (Animator* a = anim.get(); a && a->runtimeController()) a->Play(state, 1, 0.01f);
}

// Layer 1 is the upper body. A missing animator, controller or second layer reads as not being in
// the state.
bool AllyAI::UpperInState(const char* state) const {
    const Animator* a = anim.get();
    return a && a->runtimeController() && a->layerCount() > 1 && a->GetCurrentStateInfo(1).IsName(state);
}

// Lets the hub estimate the spot from the surface point and its normal; without a hub the point is
// used as given.
Vec3 AllyAI::Ground(const Vec3& point, const Vec3& normal) const {
    if (const MissionHub* m = manager.get()) return m->RaycastEstimate(point, normal);
    return point;
}

// TurnAndAnimate rotates the model and not the root, so the root's forward need not be where the
// teammate looks.
Vec3 AllyAI::gfxForward() const {
    if (const GameObject* body = gfx.get()) return body->transform().forward();
    return transform().forward();
}

// --- The frame ---

void AllyAI::Update() {
    if (Dead) return;
    const float dt = world().time().deltaTime();
    // MoveUpdate can switch the state to idle. The else keeps a single frame from running both
    // movement updates.
    if (currentState == AllyState::IsMove) MoveUpdate();
    else if (currentState == AllyState::IsFollow) FollowPlayerUpdate();
    // Counts down outside combat too, so it may already be below zero when a fight begins.
    shoottimer -= dt;
    if (InCombat) CombatUpdate();
    // Rebuilt from its parts each frame, so a value written elsewhere does not last. The two
    // animation checks keep it true while a place or throw clip is still playing, even if its flag
    // has been cleared. KeepClearOfPlayer reads it later in the same frame.
    IsAction = PlacingBreach || ThrowingFlash || OpeningDoor || RiotShielding || UpperInState("Place") ||
               UpperInState("Throw");
    if (PlacingBreach) BreachUpdate();
    if (MovingToFlash) ThrowApproachUpdate();
    clearTimer_ -= dt;
    if (clearTimer_ < 0.0f) {
        clearTimer_ = kClearCheckEvery;
        KeepClearOfPlayer();
    }
    // Runs after the movement, combat, breach and throw updates, so a facing they set takes effect
    // this frame.
    TurnAndAnimate(dt);
    moveTimer -= dt;
}

// --- Movement ---

void AllyAI::SetDestination(const Vec3& target, float stoppingDistance) {
    // With no enabled agent nothing happens here, although the caller still changes its state.
    NavMeshAgent* a = agent.get();
    if (!a || !a->enabled()) return;
    // Set with every destination because Stop leaves kHalt behind: with 100 m still in force, the
    // agent would count nearly any new target as reached.
    a->params.stoppingDistance = stoppingDistance;
    const Navigation* nav = world().GetService<Navigation>();
    // Snaps the target to the mesh, so a point on a wall or table still gives a reachable goal
    // nearby. When no mesh point is found the raw target is used.
    const std::optional<NavHit> hit = nav ? nav->SamplePosition(target, kSampleRadius) : std::nullopt;
    a->SetDestination(hit ? hit->position : target);
}

// Makes no check for being downed or flashed and says nothing on the banner; Move adds both for a
// player's order.
void AllyAI::MoveTo(const Vec3& target) {
    PlacingBreach = ThrowingFlash = false;
    SetDestination(target, kMoveStoppingDistance);
    currentState = AllyState::IsMove;
    // Gives the agent half a second to start. Its velocity is still zero just after the order, and
    // MoveUpdate would otherwise take that for arrival.
    moveTimer = 0.5f;
}

void AllyAI::Move(const Vec3& target) {
    if (IsDownedOrFlashed || Dead) return;
    MoveTo(target);
    Say("Moving");
}

void AllyAI::MoveUpdate() {
    const NavMeshAgent* a = agent.get();
    if (!a) return;
    if (a->velocity().SqrMagnitude() == 0.0f && moveTimer < 0.0f) currentState = AllyState::IsIdle;
    // Combat and watching own the facing while they last. Once the agent stands still this becomes
    // zero, which TurnAndAnimate ignores, so the last facing is kept.
    if (!InCombat && !IsWatch) rot_dir = Flat(a->velocity());
}

void AllyAI::FollowPlayerUpdate() {
    if (IsDownedOrFlashed) return;
    const GameObject* p = player.get();
    if (!p) return;
    const Vec3 at = p->transform().position();
    // The destination is sampled again only when the player has moved: a sample per frame would cost
    // a mesh query per frame for nothing.
    if ((at - lastPlayerPos_).SqrMagnitude() > 0.04f) {
        // The limit of 0.04 is squared, so it means 0.2 m. The stored position changes only when
        // it is passed, so small steps add up: after two steps of 0.08 m the square is 0.0256 and
        // nothing happens, after a third it is 0.0576 and a new destination is set.
        lastPlayerPos_ = at;
        SetDestination(at, kFollowDistance);
    }
    if (const NavMeshAgent* a = agent.get(); a && !InCombat && !IsWatch) rot_dir = Flat(a->velocity());
}

void AllyAI::KeepClearOfPlayer() {
    // A following teammate standing in the player's aim, or where the player is walking, steps aside:
    // off the aim line to the side it already leans toward, so a doorway or corridor is not held shut.
    // A spot it was ordered to (move, stop, watch) is held.
    if (IsDownedOrFlashed || Dead || IsAction || currentState != AllyState::IsFollow) return;
    const GameObject* p = player.get();
    const NavMeshAgent* a = agent.get();
    // The limit is squared: above 0.5 m/s the teammate is already on its way and is left alone.
    if (!p || !a || a->velocity().SqrMagnitude() > 0.25f) return;
    const Vec3 me = transform().position();
    const Transform& pt = p->transform();
    Vec3 aim = pt.forward();
    aim = Flat(aim);
    // A player looking straight up or down has no direction on the ground, and normalising such a
    // short vector would give a meaningless one.
    if (aim.SqrMagnitude() < 1e-4f) return;
    aim = aim.Normalized();
    const Vec3 rel = Flat(me - pt.position());
    // Splits the offset from the player into a part along the aim and a part beside it. With the
    // player at the origin aiming along +z and the teammate at (0.5, 0, 3), along is 3 and side is
    // (0.5, 0, 0). Both are within 12 m and 0.9 m, so it steps 1.6 m further along +x, to x = 2.1.
    const float along = Vec3::Dot(rel, aim);
    const Vec3 side = rel - aim * along;
    const bool inAim = along > 0.0f && along < kAimReach && side.Magnitude() < kAimClearance;
    // Distance alone decides this, so it also holds for a teammate beside or behind the player.
    const bool bumped = rel.Magnitude() < kBumpDistance;
    if (!inAim && !bumped) return;
    // Exactly on the aim line there is no side to lean toward, so the horizontal perpendicular of
    // the aim is taken instead.
    Vec3 away = side.SqrMagnitude() > 1e-4f ? side.Normalized() : Vec3::Cross(Vec3::Up(), aim).Normalized();
    // When the two are too close, half a metre straight away from the player is added to the
    // sidestep.
    const Vec3 target = me + away * kStepAside + (bumped ? Flat(rel).Normalized() * 0.5f : Vec3{});
    const Navigation* nav = world().GetService<Navigation>();
    // The search radius is 1 m, not the 100 m used for orders, so a blocked side can come back
    // empty instead of snapping to some distant spot.
    const std::optional<NavHit> hit = nav ? nav->SamplePosition(target, 1.0f) : std::nullopt;
    // A wall on that side: the other side.
    const std::optional<NavHit> other = !hit && nav ? nav->SamplePosition(me - away * kStepAside, 1.0f) : std::nullopt;
    const Vec3* to = hit ? &hit->position : other ? &other->position : nullptr;
    // With no mesh on either side the teammate stays where it is, and the next check tries again.
    if (!to) return;
    if (NavMeshAgent* ag = agent.get()) {
        // The follow distance of 2 m must not stay in force here: it is longer than the 1.6 m
        // step, so the agent would already count as arrived and not move.
        ag->params.stoppingDistance = kMoveStoppingDistance;
        ag->SetDestination(*to);
    }
    // The follow resumes once it is clear: the next player move samples a new destination.
    lastPlayerPos_ = pt.position();
}

void AllyAI::Follow() {
    if (IsDownedOrFlashed || Dead) return;
    currentState = AllyState::IsFollow;
    PlacingBreach = ThrowingFlash = false;
    // A position this far off makes the next FollowPlayerUpdate set a destination even if the
    // player has not moved.
    lastPlayerPos_ = Vec3{1e9f, 0, 0};
    Say("Following");
}

void AllyAI::Stop() {
    // Only death blocks this order. A downed or flashed teammate still drops its path and tasks,
    // but no line is shown.
    if (Dead) return;
    PlacingBreach = ThrowingFlash = IsWatch = false;
    currentState = AllyState::IsIdle;
    if (NavMeshAgent* a = agent.get()) {
        a->params.stoppingDistance = kHalt;
        a->ResetPath();
    }
    if (!IsDownedOrFlashed) Say("Holding");
}

void AllyAI::WatchArea(const Vec3& point, float time) {
    if (IsDownedOrFlashed || Dead) return;
    // Watching changes the facing and the state but leaves the agent's path alone.
    PlacingBreach = ThrowingFlash = false;
    IsWatch = true;
    // An earlier watch must not end this one. If Teleport starts a 6 s watch and a hit at second 5
    // starts one of 2 s, the old timer would otherwise end it at second 6 instead of 7.
    CancelInvoke("FinishWatch");
    Invoke("FinishWatch", time);
    InCombat = false;
    currentEnemy.Reset();
    currentState = AllyState::IsIdle;
    rot_dir = Flat(point - transform().position());
}

void AllyAI::Teleport(const Vec3& position) {
    if (Dead) return;
    log::Info("ally \"{}\": placed at ({:.1f}, {:.1f}, {:.1f})", allystats.Name, position.x, position.y, position.z);
    transform().SetPosition(position);
    // The first placement creates the agent if none was set, once the transform is already at the
    // new position.
    if (!agent) {
        NavMeshAgent* made = gameObject().AddComponent<NavMeshAgent>();
        made->params = agentParams;
        // The facing is turned on the model by TurnAndAnimate, so the agent must not rotate the
        // root as well.
        made->updateRotation = false;
        agent = made;
    }
    if (NavMeshAgent* a = agent.get()) {
        a->SetEnabled(true);
        a->Warp(position);
    }
    if (const GameObject* p = player.get()) {
        const Transform& pt = p->transform();
        // WatchArea returns at once while this flag is set, so it is lowered for the call and then
        // put back as it was.
        const bool down = IsDownedOrFlashed;
        // The watch is a look, not an order: it does not wait for the flash to end.
        IsDownedOrFlashed = false;
        WatchArea(pt.position() + pt.forward() * 10.0f, 6.0f);
        IsDownedOrFlashed = down;
    }
    // Has to come after WatchArea, which sets the state to idle. The teammate then follows while
    // still looking along the player's view, because following leaves rot_dir alone during a
    // watch.
    if (!IsDownedOrFlashed) {
        currentState = AllyState::IsFollow;
        PlacingBreach = ThrowingFlash = false;
        lastPlayerPos_ = Vec3{1e9f, 0, 0};
    }
}

void AllyAI::TurnAndAnimate(float dt) {
    GameObject* body = gfx.get();
    // A zero rot_dir means no wish to turn, and normalising it would give no usable direction.
    if (!IsDownedOrFlashed && body && rot_dir.SqrMagnitude() > 1e-6f) {
        const Quat want = Quat::LookRotation(rot_dir.Normalized(), Vec3::Up());
        // Turns by a share of the remaining angle. With rotSpeed 5 and a frame of 0.02 s the share
        // is 0.1, so 90 degrees left becomes 81, then 72.9. The clamp stops a long frame from
        // turning past the goal.
        body->transform().SetRotation(Quat::Slerp(body->transform().rotation(), want, Clamp01(dt * rotSpeed)));
    }
    const NavMeshAgent* a = agent.get();
    const Vec3 v = a ? a->velocity() : Vec3{};
    if (Animator* an = anim.get(); an && an->runtimeController()) {
        // The velocity is taken relative to the model, so walking one way while looking another
        // plays as a sidestep or a backward walk. At 2 m/s straight ahead moveY is driven toward
        // 1.
        const Vec3 local = body ? body->transform().InverseTransformDirection(v) : v;
        an->SetFloat("chestLook", 0.5f);
        an->SetFloat("moveX", 0.5f * local.x, 0.1f, dt);
        an->SetFloat("moveY", 0.5f * local.z, 0.1f, dt);
    }
    // Steps sound about every 0.3 s whatever the speed. Standing still refills the timer, so the
    // first step comes 0.3 s after setting off.
    if (v.Magnitude() > 0.2f) {
        step_timer -= dt;
        if (step_timer < 0.0f) {
            step_timer = 0.3f;
            if (SoundManager* s = footstep.get()) s->PlaySound();
        }
    } else {
        step_timer = 0.3f;
    }
}

// --- Damage, downing, revival and flashes ---

void AllyAI::TakeDamage(int32_t damage, const Vec3& from) {
    // Hits on a downed teammate still count in the totals and lower its health further; the Downed
    // test below keeps them from costing another life.
    if (Dead) return;
    ++hits;
    damageTaken += damage;
    lastDamageFrom = from;
    // Turns it toward where the hit came from. WatchArea also drops the current enemy and any
    // breach or throw under way.
    if (!IsDownedOrFlashed) WatchArea(from, 2.0f);
    AllyHealth -= damage;
    // A teammate blinded at the moment its health runs out still goes down: left flashed it could
    // never be revived.
    if (AllyHealth <= 0 && !Downed) {
        // Set before GoDown so that orders are refused from here on, whether or not a flash had
        // already set it.
        IsDownedOrFlashed = true;
        CancelInvoke("FinishFlash");
        GoDown();
    }
}

// Ends whatever the teammate was doing, then either spends a life and waits for Revive, or dies
// for good. With Lives at 2, the first two downs can be revived and the third is death.
void AllyAI::GoDown() {
    Downed = true;
    PlacingBreach = ThrowingFlash = MovingToFlash = false;
    InCombat = false;
    currentEnemy.Reset();
    StopAllRoutines();
    DropShield();
    // The agent is paused, not switched off; Revive has to clear this again.
    if (NavMeshAgent* a = agent.get()) a->isStopped = true;
    if (Lives > 0) {
        Lives -= 1;
        Say("Ally Is Downed");
        if (Animator* a = anim.get(); a && a->runtimeController()) {
            // TakeDamage has cancelled FinishFlash, which would otherwise have cleared this
            // parameter.
            a->SetBool("IsFlashed", false);
            a->Play("Downed", 0, 0.01f);
            a->Play("Downed", 1, 0.01f);
            // Layers 1 and 2 are faded out so that they do not play over the downed pose; Revive
            // restores their weight.
            for (int layer = 1; layer < a->layerCount() && layer <= 2; ++layer) a->SetLayerWeight(layer, 0.0f);
        }
        if (GameObject* c = DamageCollider.get(); c && downedLayer_ >= 0) c->SetLayer(downedLayer_);
        if (GameObject* v = reviveVolume.get()) v->SetActive(true);
        return;
    }
    Dead = true;
    Say("Ally Is Down");
    // Ends the repeating sight and reload checks from Start as well as any pending timers.
    CancelInvoke();
    if (!DeathRagdoll.empty()) {
        const Transform& t = transform();
        // The ragdoll is given this teammate's bones and object, so it has to be made before the
        // Destroy below. Without a ragdoll resource the teammate simply disappears.
        if (GameObject* body = world().InstantiateResource(DeathRagdoll.path, t.position(), t.rotation()))
            if (auto* ragdoll = body->GetComponent<EnemyRagdoll>()) ragdoll->AllyDie(ragdollBones, gameObject());
    }
    world().Destroy(&gameObject());
}

void AllyAI::Revive() {
    // A teammate that is only flashed is not Downed and is left to FinishFlash. The rest undoes
    // GoDown step by step, except that the spent life is not given back.
    if (!Downed || Dead) return;
    Downed = false;
    if (Animator* a = anim.get(); a && a->runtimeController()) {
        a->CrossFadeInFixedTime("Idle", 0.3f, 1);
        a->CrossFadeInFixedTime("Movement", 0.3f, 0);
        for (int layer = 1; layer < a->layerCount() && layer <= 2; ++layer) a->SetLayerWeight(layer, 1.0f);
    }
    if (GameObject* c = DamageCollider.get()) c->SetLayer(aliveLayer_);
    IsDownedOrFlashed = false;
    if (NavMeshAgent* a = agent.get()) a->isStopped = false;
    if (GameObject* v = reviveVolume.get()) v->SetActive(false);
    AllyHealth = kRevivedHealth;
    currentState = AllyState::IsIdle;
}

void AllyAI::GetFlashed(float time) {
    // Being downed outranks a flash; otherwise the flash would restart animations over the downed
    // pose and set a timer to end it.
    if (Dead || Downed) return;
    ++flashes;
    lastFlashTime = time;
    if (Animator* a = anim.get(); a && a->runtimeController()) {
        a->CrossFadeInFixedTime("Flashed", 0.1f, 1);
        a->SetBool("IsFlashed", true);
    }
    // The earlier order is not remembered: FinishFlash lifts the block on orders but does not
    // bring back a follow or a move.
    currentState = AllyState::IsIdle;
    InCombat = IsWatch = false;
    currentEnemy.Reset();
    IsDownedOrFlashed = true;
    Invoke("FinishFlash", time);
}

void AllyAI::FinishFlash() {
    // A downed teammate stays down.
    if (AllyHealth <= 0 || Downed) return;
    // Orders are accepted again from here.
    IsDownedOrFlashed = false;
    if (Animator* a = anim.get(); a && a->runtimeController()) {
        a->SetBool("IsFlashed", false);
        a->CrossFadeInFixedTime("Idle", 0.2f, 1);
    }
}

} // namespace kestrel
