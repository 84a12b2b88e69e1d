/*
 * Ties a game object to an agent in the crowd owned by the navigation service. Enabling registers
 * the agent and disabling drops it; `id_` is valid only in between, and the other calls check it.
 * `PushToCrowd` sends changes made to the component or its transform, and `PullFromCrowd` writes
 * the crowd's result back. Both share a record of the last transform written, which is how a move
 * by game code is told apart from the agent's own motion.
 */
#include "platform/nav/NavMeshAgent.h"

#include <cstring>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Reflect.h"
#include "platform/core/World.h"
#include "platform/nav/Navigation.h"

namespace kestrel {

namespace {
// A teleport smaller than this (metres) is float noise from the transform hierarchy, not game code.
constexpr float kMovedSq = 1e-8f;
// Same for rotations, degrees.
constexpr float kTurnedDegrees = 0.01f;
} // namespace

// Most fields live inside `params`, hence the two member pointers. A write here changes only the
// component; the crowd sees it at the next `PushToCrowd`.
void NavMeshAgent::Reflect(TypeInfo<NavMeshAgent>& t) {
    t.field("speed", &NavMeshAgent::params, &NavAgentParams::speed).doc("top speed, metres per second");
    t.field("acceleration", &NavMeshAgent::params, &NavAgentParams::acceleration)
        .doc("metres per second squared");
    t.field("angularSpeed", &NavMeshAgent::params, &NavAgentParams::angularSpeed)
        .doc("turn rate, degrees per second");
    t.field("stoppingDistance", &NavMeshAgent::params, &NavAgentParams::stoppingDistance)
        .doc("stop once the remaining path is this short, metres");
    t.field("radius", &NavMeshAgent::params, &NavAgentParams::radius).doc("metres");
    t.field("height", &NavMeshAgent::params, &NavAgentParams::height).doc("metres");
    t.field("baseOffset", &NavMeshAgent::baseOffset).doc("height of the origin above the mesh, metres");
    t.field("avoidanceQuality", &NavMeshAgent::params, &NavAgentParams::avoidanceQuality)
        .doc("0 (cheapest) to 3 (best) steering around other agents");
    t.field("isStopped", &NavMeshAgent::isStopped).doc("halts, keeping the path");
    t.field("updatePosition", &NavMeshAgent::updatePosition).doc("the transform follows the agent");
    t.field("updateRotation", &NavMeshAgent::updateRotation).doc("the transform turns toward the motion");
    t.invokable("SetDestination", &NavMeshAgent::SetDestination);
    t.invokable("Warp", &NavMeshAgent::Warp);
    t.invokable("ResetPath", &NavMeshAgent::ResetPath);
}

// Without the service `navigation_` stays null, so `OnEnable` never registers and `id_` stays
// invalid.
void NavMeshAgent::Awake() {
    navigation_ = world().GetService<Navigation>();
    if (!navigation_)
        log::Warning("navigation agent on '{}': the world has no navigation service; it will not move",
                     gameObject().name);
}

void NavMeshAgent::OnEnable() {
    if (!navigation_ || id_.valid()) return;
    // Records the starting pose as already written; otherwise the first push would take it for a
    // teleport and warp the agent.
    writtenPosition_ = transform().position();
    writtenRotation_ = transform().rotation();
    id_ = navigation_->Register(*this);
    appliedParams_ = Params();
    navigation_->crowd().SetStopped(id_, isStopped);
}

void NavMeshAgent::OnDisable() {
    if (navigation_ && id_.valid()) navigation_->Unregister(*this);
    // Clearing the id makes a second call harmless, which `OnDestroy` relies on when the agent was
    // disabled before.
    id_ = {};
}

void NavMeshAgent::OnDestroy() { OnDisable(); }

NavCrowd* NavMeshAgent::Usable(const char* call) const {
    // Tested before the id, because a destroyed object may already be unregistered and would then
    // be reported as merely disabled.
    if (destroyPending() || gameObject().destroyPending()) {
        log::Warning("navigation agent on '{}': {} after the object was destroyed", gameObject().name, call);
        return nullptr;
    }
    if (!navigation_ || !id_.valid()) {
        log::Warning("navigation agent on '{}': {} while the agent is disabled", gameObject().name, call);
        return nullptr;
    }
    return &navigation_->crowd();
}

bool NavMeshAgent::SetDestination(const Vec3& target) {
    NavCrowd* crowd = Usable("SetDestination");
    if (!crowd) return false;
    // Sends pending changes first, so if game code moved the transform just before this call, the
    // path starts from the new place.
    PushToCrowd(*crowd);
    return crowd->SetDestination(id_, target);
}

void NavMeshAgent::ResetPath() {
    if (NavCrowd* crowd = Usable("ResetPath")) crowd->ResetPath(id_);
}

bool NavMeshAgent::Warp(const Vec3& position) {
    NavCrowd* crowd = Usable("Warp");
    if (!crowd) return false;
    // The crowd works at mesh height and the transform sits `baseOffset` above it. With an offset
    // of 0.5, a target at y = 2 is looked up at 1.5. On failure the transform is left alone too.
    if (!crowd->Warp(id_, position - Vec3{0, baseOffset, 0})) return false;
    // The crowd snaps to the nearest mesh point, so the transform takes that result and not the
    // requested position. Recording it also keeps the next push from warping again.
    PullFromCrowd(*crowd);
    return true;
}

namespace {
// Getters stay quiet on a disabled agent (game code polls them every frame) but say so once the
// object is going away, since holding on to it then is a bug in the caller.
template <class T, class F> T Read(const NavMeshAgent& agent, const Navigation* nav, NavAgentId id, T fallback, F f) {
    if (agent.destroyPending() || agent.gameObject().destroyPending()) {
        log::Warning("navigation agent on '{}': read after the object was destroyed", agent.gameObject().name);
        return fallback;
    }
    if (!nav || !id.valid()) return fallback;
    return f(nav->crowd());
}
} // namespace

Vec3 NavMeshAgent::destination() const {
    Vec3 here = transform().position();
    return Read(*this, navigation_, id_, here,
                [&](const NavCrowd& c) { return c.HasDestination(id_) ? c.Destination(id_) : here; });
}
float NavMeshAgent::remainingDistance() const {
    return Read(*this, navigation_, id_, 0.0f, [&](const NavCrowd& c) { return c.RemainingDistance(id_); });
}
bool NavMeshAgent::pathPending() const {
    return Read(*this, navigation_, id_, false, [&](const NavCrowd& c) { return c.PathPending(id_); });
}
bool NavMeshAgent::hasPath() const {
    return Read(*this, navigation_, id_, false, [&](const NavCrowd& c) { return c.HasPath(id_); });
}
Vec3 NavMeshAgent::velocity() const {
    return Read(*this, navigation_, id_, Vec3{}, [&](const NavCrowd& c) { return c.Velocity(id_); });
}
bool NavMeshAgent::isOnNavMesh() const {
    return Read(*this, navigation_, id_, false, [&](const NavCrowd& c) { return c.IsOnNavMesh(id_); });
}

// Must run before `PullFromCrowd` in a step, since the pull overwrites the transform and a move by
// game code would be lost.
void NavMeshAgent::PushToCrowd(NavCrowd& crowd) {
    NavAgentParams p = Params();
    // Bitwise, so a NaN the game wrote is reported once when it appears, not again every step.
    if (std::memcmp(&p, &appliedParams_, sizeof p) != 0) {
        crowd.SetParams(id_, p);
        appliedParams_ = p;
    }
    if (crowd.IsStopped(id_) != isStopped) crowd.SetStopped(id_, isStopped);
    if (updatePosition) {
        Vec3 here = transform().position();
        // Compares squared lengths, so 1e-8 stands for a move of 0.0001 metres.
        if ((here - writtenPosition_).SqrMagnitude() > kMovedSq) {
            crowd.Warp(id_, here - Vec3{0, baseOffset, 0});
            // Updated whether or not the warp succeeded, so one move is tried once and not again
            // on each push.
            writtenPosition_ = here;
        }
    }
    if (updateRotation) {
        Quat now = transform().rotation();
        if (Quat::Angle(now, writtenRotation_) > kTurnedDegrees) {
            // Only the turn around y reaches the crowd; a change in tilt alone still counts as a
            // turn here, but just resends the yaw.
            crowd.SetYaw(id_, now.EulerAngles().y);
            writtenRotation_ = now;
        }
    }
}

void NavMeshAgent::PullFromCrowd(const NavCrowd& crowd) {
    if (updatePosition) {
        transform().SetPosition(crowd.Position(id_) + Vec3{0, baseOffset, 0});
        // Reads the position back instead of keeping the value passed in, because going through
        // parent transforms can round it, and the next push compares against what the transform
        // returns.
        writtenPosition_ = transform().position();
    }
    if (updateRotation) {
        // Sets a pure yaw, so tilt on the transform is lost while `updateRotation` is on.
        transform().SetRotation(Quat::Euler(0, crowd.Yaw(id_), 0));
        writtenRotation_ = transform().rotation();
    }
}

} // namespace kestrel
