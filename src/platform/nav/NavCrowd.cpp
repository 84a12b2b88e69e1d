/*
 * Moves agents over a navigation mesh by keeping its own record of each one beside a Detour crowd.
 * The records outlive the crowd: SetMesh takes the agents out, builds a new crowd and places them
 * again, so handles, settings and destinations carry over where the new mesh allows. Setters
 * change the record first and push to Detour only if the agent is placed. Update decides who has
 * arrived, steps the crowd, then copies position and velocity back, and most getters read those
 * copies.
 */
#include "platform/nav/NavCrowd.h"

#include <DetourCommon.h>
#include <DetourCrowd.h>

#include <cmath>
#include <vector>

#include "platform/core/Log.h"
#include "platform/core/SlotMap.h"
#include "platform/nav/NavMeshImpl.h"

namespace kestrel {

namespace {

// Points PathDistance can take from one query; the straight buffer holds three floats for each.
constexpr int kMaxStraightPath = 256;
// An agent held at its stopping distance walks again only once pushed this much further away, so it
// does not stutter on the boundary.
constexpr float kStopHysteresis = 0.05f;
// Below this horizontal speed (m/s) the facing is left alone: a standing agent has no direction.
constexpr float kTurnMinSpeed = 0.01f;

// The crowd comes from dtAllocCrowd, so it has to go back through Detour's own free function
// rather than delete.
struct CrowdDeleter {
    void operator()(dtCrowd* c) const { dtFreeCrowd(c); }
};

// Avoidance presets, cheapest first: (adaptive divisions, rings, depth).
constexpr unsigned char kAvoidance[4][3] = {{5, 2, 1}, {5, 2, 2}, {7, 2, 3}, {7, 3, 3}};

// What is known of an agent apart from Detour. It must be enough to rebuild the crowd entry, since
// Place starts from nothing else.
struct Agent {
    std::string name;
    NavAgentParams params;
    int crowdIndex = -1; // -1 while disabled or without a mesh
    bool enabled = true;
    bool stopped = false;
    bool held = false; // within stopping distance
    bool hasDestination = false;
    Vec3 destination;
    Vec3 position;
    Vec3 velocity;
    float yaw = 0.0f;
    // The speed and avoidance last given to Detour, compared by ApplyMotion to skip needless
    // pushes. Valid speeds are not negative, so -1 never matches and forces a push.
    float appliedSpeed = -1.0f;
    bool appliedAvoidance = true;
};

const char* Label(const Agent& a) { return a.name.empty() ? "(unnamed)" : a.name.c_str(); }

// The three states between asking for a target and having a path. A failed request is in none of
// them, so PathPending and HasPath can both be false while a destination is set.
bool Pending(unsigned char state) {
    return state == DT_CROWDAGENT_TARGET_REQUESTING || state == DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE ||
           state == DT_CROWDAGENT_TARGET_WAITING_FOR_PATH;
}

} // namespace

// Invariant: an agent has a crowdIndex of 0 or more only while crowd exists, which is why
// CrowdAgent and ApplyMotion use crowd without testing it.
struct NavCrowd::Impl {
    int maxAgents;
    float maxAgentRadius;
    const NavMesh* mesh = nullptr;
    std::unique_ptr<dtCrowd, CrowdDeleter> crowd;
    // The agent records by handle; a handle whose agent was removed finds nothing.
    SlotMap<Agent, NavAgentTag> agents;
    NavAgentParams defaults;
    // Scratch space for PathDistance, mutable so that const queries can fill it. Two distance
    // queries on one crowd must therefore not run at the same time.
    mutable std::vector<float> straight = std::vector<float>(kMaxStraightPath * 3);

    Agent* Find(NavAgentId id) { return agents.get(id); }
    const Agent* Find(NavAgentId id) const { return agents.get(id); }

    // The warning a call on a dead handle gets: the object behind it is gone, so say which slot.
    Agent* FindOrWarn(NavAgentId id, const char* call) {
        Agent* a = Find(id);
        if (!a) log::Warning("navigation: {} on a removed or unknown agent (slot {})", call, id.index);
        return a;
    }

    const dtCrowdAgent* CrowdAgent(const Agent& a) const {
        return a.crowdIndex >= 0 ? crowd->getAgent(a.crowdIndex) : nullptr;
    }

    // Returns a corrected copy, so the input may be the agent's own params. Bad values fall back
    // to the defaults, not to what the agent had before. Zero is refused for radius and height
    // only: a speed of 0 is a valid setting.
    NavAgentParams Sanitize(const NavAgentParams& in, const Agent& a) const {
        NavAgentParams p = in;
        bool bad = false;
        auto fix = [&](float& v, float fallback, bool mustBePositive) {
            if (!std::isfinite(v) || v < 0.0f || (mustBePositive && v == 0.0f)) {
                v = fallback;
                bad = true;
            }
        };
        fix(p.radius, defaults.radius, true);
        fix(p.height, defaults.height, true);
        fix(p.speed, defaults.speed, false);
        fix(p.acceleration, defaults.acceleration, false);
        fix(p.angularSpeed, defaults.angularSpeed, false);
        fix(p.stoppingDistance, defaults.stoppingDistance, false);
        if (bad) log::Warning("navigation agent '{}': a parameter was NaN, infinite or negative; reset", Label(a));
        if (p.radius > maxAgentRadius) {
            log::Warning("navigation agent '{}': radius {} is above the crowd's limit {}", Label(a), p.radius,
                         maxAgentRadius);
            // Detour is set up for agents up to maxAgentRadius, so a larger one is cut down to it.
            p.radius = maxAgentRadius;
        }
        // The quality is used as an index into the four avoidance presets.
        p.avoidanceQuality = std::clamp(p.avoidanceQuality, 0, 3);
        return p;
    }

    // Takes top speed and avoidance from the applied fields, not from params, so callers must set
    // those two first. The ranges grow with the agent: a radius of 0.4 looks 4.8 around for
    // neighbours and 12 along the path for shortcuts.
    dtCrowdAgentParams CrowdParams(const Agent& a) const {
        dtCrowdAgentParams p{};
        p.radius = a.params.radius;
        p.height = a.params.height;
        p.maxAcceleration = a.params.acceleration;
        p.maxSpeed = a.appliedSpeed;
        p.collisionQueryRange = a.params.radius * 12.0f;
        p.pathOptimizationRange = a.params.radius * 30.0f;
        p.separationWeight = 2.0f;
        p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO | DT_CROWD_SEPARATION;
        if (a.appliedAvoidance) p.updateFlags |= DT_CROWD_OBSTACLE_AVOIDANCE;
        p.obstacleAvoidanceType = static_cast<unsigned char>(a.params.avoidanceQuality);
        return p;
    }

    // A halted agent (stopped, or held at its stopping distance) gets zero top speed instead of losing
    // its move target, so its path and remaining distance stay live while it stands.
    void ApplyMotion(Agent& a) {
        if (a.crowdIndex < 0) return;
        bool halted = a.stopped || a.held;
        float speed = halted ? 0.0f : a.params.speed;
        // Runs for each placed agent on every Update, so nothing is sent unless the speed or the
        // avoidance really changes.
        if (speed == a.appliedSpeed && a.appliedAvoidance == !halted) return;
        a.appliedSpeed = speed;
        a.appliedAvoidance = !halted;
        dtCrowdAgentParams p = CrowdParams(a);
        crowd->updateAgentParameters(a.crowdIndex, &p);
    }

    // Distance through the steering corners Detour keeps (at most four). Exact when the last corner is
    // the path's end; otherwise a lower bound.
    static float CornerDistance(const dtCrowdAgent& ca, bool& exact) {
        // With no corner left to steer by, the straight line to the corridor's target is taken as
        // the whole distance.
        if (ca.ncorners == 0) {
            exact = true;
            return dtVdist(ca.npos, ca.corridor.getTarget());
        }
        float d = dtVdist(ca.npos, &ca.cornerVerts[0]);
        for (int i = 1; i < ca.ncorners; ++i) d += dtVdist(&ca.cornerVerts[(i - 1) * 3], &ca.cornerVerts[i * 3]);
        exact = (ca.cornerFlags[ca.ncorners - 1] & DT_STRAIGHTPATH_END) != 0;
        return d;
    }

    // Tries the few steering corners first and asks for the full straight path only if they stop
    // short of the end. If that query fails, the lower bound from the corners is returned.
    float PathDistance(const dtCrowdAgent& ca) const {
        bool exact = false;
        float d = CornerDistance(ca, exact);
        if (exact) return d;
        int count = 0;
        const dtNavMeshQuery& q = *mesh->Internal().query;
        dtStatus s = q.findStraightPath(ca.npos, ca.corridor.getTarget(), ca.corridor.getPath(),
                                        ca.corridor.getPathCount(), straight.data(), nullptr, nullptr, &count,
                                        kMaxStraightPath);
        if (dtStatusFailed(s) || count == 0) return d;
        float sum = dtVdist(ca.npos, straight.data());
        for (int i = 1; i < count; ++i) sum += dtVdist(&straight[(i - 1) * 3], &straight[i * 3]);
        // A path longer than the buffer: the rest is at least the straight line to the target.
        if (s & DT_BUFFER_TOO_SMALL) sum += dtVdist(&straight[(count - 1) * 3], ca.corridor.getTarget());
        return sum;
    }

    // Decides whether the agent stands at its stopping distance. With a distance of 2 it is held
    // once 2 or less remains, and released only when more than 2.05 does.
    void UpdateHold(Agent& a) {
        if (a.crowdIndex < 0 || !a.hasDestination) {
            a.held = false;
            return;
        }
        const dtCrowdAgent& ca = *crowd->getAgent(a.crowdIndex);
        // While a path is still being worked out there is no distance to judge by, so held stays
        // as it was.
        if (ca.targetState != DT_CROWDAGENT_TARGET_VALID) return;
        bool exact = false;
        float d = CornerDistance(ca, exact);
        float limit = a.held ? a.params.stoppingDistance + kStopHysteresis : a.params.stoppingDistance;
        // The corners only bound the distance from below; measure the whole path only when it matters.
        if (!exact && d <= limit) d = PathDistance(ca);
        a.held = d <= limit;
    }

    // Searches only within the crowd's query box around p. Callers may read nearest only when this
    // returns true.
    bool FindPoly(const Vec3& p, dtPolyRef& ref, float* nearest) const {
        const float* ext = crowd->getQueryHalfExtents();
        float pt[3] = {p.x, p.y, p.z};
        ref = 0;
        crowd->getNavMeshQuery()->findNearestPoly(pt, ext, crowd->getFilter(0), &ref, nearest);
        return ref != 0;
    }

    // Needs a placed agent. Snaps the destination onto the mesh, so Destination returns the
    // snapped point, not the one asked for. Clearing held lets an agent that had arrived set off
    // again at the next ApplyMotion. On failure the agent is left unchanged.
    bool RequestTarget(Agent& a) {
        dtPolyRef ref = 0;
        float pt[3];
        if (!FindPoly(a.destination, ref, pt)) return false;
        a.destination = ToVec3(pt);
        a.held = false;
        crowd->requestMoveTarget(a.crowdIndex, ref, pt);
        return true;
    }

    // Puts an enabled agent into the dtCrowd at its stored position and replans its destination.
    void Place(Agent& a) {
        a.crowdIndex = -1;
        if (!crowd || !a.enabled) return;
        // These are set before CrowdParams reads them, so a stopped agent enters the crowd with
        // zero speed already.
        a.appliedSpeed = a.stopped ? 0.0f : a.params.speed;
        a.appliedAvoidance = !a.stopped;
        a.held = false;
        dtCrowdAgentParams p = CrowdParams(a);
        float pos[3] = {a.position.x, a.position.y, a.position.z};
        a.crowdIndex = crowd->addAgent(pos, &p);
        if (a.crowdIndex < 0) {
            log::Warning("navigation agent '{}': the crowd is full", Label(a));
            return;
        }
        const dtCrowdAgent* ca = crowd->getAgent(a.crowdIndex);
        // Detour accepts an agent that is off the mesh but marks it invalid. It keeps its crowd
        // slot and its destination, and IsOnNavMesh reports false.
        if (ca->state == DT_CROWDAGENT_STATE_INVALID) {
            log::Warning("navigation agent '{}': no navigation mesh near ({}, {}, {}); it cannot move", Label(a),
                         a.position.x, a.position.y, a.position.z);
            return;
        }
        a.position = ToVec3(ca->npos);
        a.velocity = {};
        // The destination survived from before, but the mesh may not reach near it any more; then
        // it is dropped.
        if (a.hasDestination && !RequestTarget(a)) a.hasDestination = false;
    }

    // Leaves position, destination and the stopped flag alone, so a later Place can resume from
    // them.
    void Unplace(Agent& a) {
        if (a.crowdIndex >= 0 && crowd) crowd->removeAgent(a.crowdIndex);
        a.crowdIndex = -1;
        a.velocity = {};
    }
};

NavCrowd::NavCrowd(int maxAgents, float maxAgentRadius) : impl_(std::make_unique<Impl>()) {
    impl_->maxAgents = std::max(1, maxAgents);
    // Live agents never outnumber maxAgents, so neither do their slots: agents leaving and joining
    // (a hostile's death, a recycled copy) never grow these.
    impl_->agents.reserve(size_t(impl_->maxAgents));
    // An unusable limit becomes 1, since Sanitize cuts radii down to this value and a zero or NaN
    // would spoil them.
    impl_->maxAgentRadius = std::isfinite(maxAgentRadius) && maxAgentRadius > 0.0f ? maxAgentRadius : 1.0f;
}

// Defined here, where Impl is a complete type and can be destroyed.
NavCrowd::~NavCrowd() = default;

// The mesh is not copied or owned: it has to stay alive until another SetMesh or the end of this
// crowd. Null leaves the agents as records only, which can still be moved by Warp.
void NavCrowd::SetMesh(const NavMesh* mesh) {
    Impl& m = *impl_;
    // Must come before the reset: afterwards the stored indices would refer to a crowd that is
    // gone.
    for (auto [id, a] : m.agents) m.Unplace(a);
    m.crowd.reset();
    m.mesh = mesh;
    if (!mesh) return;
    m.crowd.reset(dtAllocCrowd());
    // dtCrowd wants a mutable mesh only to hand it to its own query; it never changes the tiles.
    auto* raw = const_cast<dtNavMesh*>(mesh->Internal().mesh.get());
    if (!m.crowd || !m.crowd->init(m.maxAgents, m.maxAgentRadius, raw)) {
        log::Error("navigation mesh '{}': crowd set-up failed", mesh->Name());
        m.crowd.reset();
        return;
    }
    // Overwrites only the sampling pattern of Detour's presets and keeps their other weights. This
    // follows init, which fills in those presets.
    for (int i = 0; i < 4; ++i) {
        dtObstacleAvoidanceParams p = *m.crowd->getObstacleAvoidanceParams(i);
        p.adaptiveDivs = kAvoidance[i][0];
        p.adaptiveRings = kAvoidance[i][1];
        p.adaptiveDepth = kAvoidance[i][2];
        m.crowd->setObstacleAvoidanceParams(i, &p);
    }
    for (auto [id, a] : m.agents) m.Place(a);
}

const NavMesh* NavCrowd::Mesh() const { return impl_->mesh; }

NavAgentId NavCrowd::AddAgent(const Vec3& position, const NavAgentParams& params, std::string name) {
    Impl& m = *impl_;
    if (!position.IsFinite()) {
        log::Warning("navigation agent '{}': not added, its position is not finite", name);
        return {};
    }
    // Counts disabled agents and those without a mesh too, so each has a crowd slot waiting when
    // it is placed.
    if (m.agents.size() >= size_t(m.maxAgents)) {
        log::Warning("navigation agent '{}': not added, the crowd already has {} agents", name, m.maxAgents);
        return {};
    }
    const NavAgentId id = m.agents.insert();
    Agent& a = m.agents.at(id);
    // The name is set before Sanitize and Place, whose warnings print it.
    a.name = std::move(name);
    a.params = m.Sanitize(params, a);
    a.position = position;
    // The handle is returned even if there is no mesh or none nearby; IsOnNavMesh tells whether
    // the agent can move.
    m.Place(a);
    return id;
}

// The crowd entry goes first, as its index is lost with the record. A dead handle is ignored
// without a warning.
void NavCrowd::RemoveAgent(NavAgentId id) {
    Agent* a = impl_->Find(id);
    if (!a) return;
    impl_->Unplace(*a);
    impl_->agents.erase(id);
}

bool NavCrowd::IsAlive(NavAgentId id) const { return impl_->Find(id) != nullptr; }
int NavCrowd::AgentCount() const { return int(impl_->agents.size()); }

// For a dead handle this returns the defaults, so the reference is never dangling at the time of
// the call.
const NavAgentParams& NavCrowd::Params(NavAgentId id) const {
    const Agent* a = impl_->Find(id);
    return a ? a->params : impl_->defaults;
}

void NavCrowd::SetParams(NavAgentId id, const NavAgentParams& params) {
    Agent* a = impl_->FindOrWarn(id, "SetParams");
    if (!a) return;
    a->params = impl_->Sanitize(params, *a);
    // Without a crowd entry the new values just wait in the record until Place uses them.
    if (a->crowdIndex < 0) return;
    a->appliedSpeed = -1.0f; // force the push below
    impl_->ApplyMotion(*a);
}

void NavCrowd::SetSpeed(NavAgentId id, float metresPerSecond) {
    if (const Agent* a = impl_->Find(id)) {
        NavAgentParams p = a->params;
        p.speed = metresPerSecond;
        SetParams(id, p);
    }
}

void NavCrowd::SetStoppingDistance(NavAgentId id, float metres) {
    if (const Agent* a = impl_->Find(id)) {
        NavAgentParams p = a->params;
        p.stoppingDistance = metres;
        SetParams(id, p);
    }
}

// A refused target leaves the previous destination and its path in force. A stopped agent accepts
// one and plans a path, but stays put until SetStopped(false).
bool NavCrowd::SetDestination(NavAgentId id, const Vec3& target) {
    Impl& m = *impl_;
    Agent* a = m.FindOrWarn(id, "SetDestination");
    if (!a) return false;
    if (!target.IsFinite()) {
        log::Warning("navigation agent '{}': destination ignored, it is not finite", Label(*a));
        return false;
    }
    const dtCrowdAgent* ca = m.CrowdAgent(*a);
    if (!ca || ca->state == DT_CROWDAGENT_STATE_INVALID) {
        log::Warning("navigation agent '{}': destination ignored, the agent is not on a navigation mesh", Label(*a));
        return false;
    }
    Vec3 previous = a->destination;
    a->destination = target;
    if (!m.RequestTarget(*a)) {
        a->destination = previous;
        log::Warning("navigation agent '{}': no navigation mesh near destination ({}, {}, {})", Label(*a), target.x,
                     target.y, target.z);
        return false;
    }
    a->hasDestination = true;
    m.ApplyMotion(*a);
    return true;
}

// Clearing held as well lets ApplyMotion restore the top speed, unless the agent is also stopped.
void NavCrowd::ResetPath(NavAgentId id) {
    Agent* a = impl_->Find(id);
    if (!a) return;
    a->hasDestination = false;
    a->held = false;
    if (a->crowdIndex >= 0) impl_->crowd->resetMoveTarget(a->crowdIndex);
    impl_->ApplyMotion(*a);
}

bool NavCrowd::HasDestination(NavAgentId id) const {
    const Agent* a = impl_->Find(id);
    return a && a->hasDestination;
}

Vec3 NavCrowd::Destination(NavAgentId id) const {
    const Agent* a = impl_->Find(id);
    if (!a) return {};
    return a->hasDestination ? a->destination : a->position;
}

bool NavCrowd::PathPending(NavAgentId id) const {
    const Agent* a = impl_->Find(id);
    const dtCrowdAgent* ca = a ? impl_->CrowdAgent(*a) : nullptr;
    return ca && a->hasDestination && Pending(ca->targetState);
}

bool NavCrowd::HasPath(NavAgentId id) const {
    const Agent* a = impl_->Find(id);
    const dtCrowdAgent* ca = a ? impl_->CrowdAgent(*a) : nullptr;
    return ca && a->hasDestination && ca->targetState == DT_CROWDAGENT_TARGET_VALID;
}

// Zero means no destination as well as arrival, so check HasDestination to tell them apart. Until
// a path is ready the answer is the straight-line distance, which may be shorter than the walk.
float NavCrowd::RemainingDistance(NavAgentId id) const {
    const Agent* a = impl_->Find(id);
    if (!a || !a->hasDestination) return 0.0f;
    const dtCrowdAgent* ca = impl_->CrowdAgent(*a);
    if (!ca || ca->targetState != DT_CROWDAGENT_TARGET_VALID) return Vec3::Distance(a->position, a->destination);
    return impl_->PathDistance(*ca);
}

Vec3 NavCrowd::Position(NavAgentId id) const {
    const Agent* a = impl_->Find(id);
    return a ? a->position : Vec3{};
}

Vec3 NavCrowd::Velocity(NavAgentId id) const {
    const Agent* a = impl_->Find(id);
    return a ? a->velocity : Vec3{};
}

float NavCrowd::Yaw(NavAgentId id) const {
    const Agent* a = impl_->Find(id);
    return a ? a->yaw : 0.0f;
}

void NavCrowd::SetYaw(NavAgentId id, float degrees) {
    Agent* a = impl_->Find(id);
    // Wrapped into one turn: -90 is stored as 270. Update turns on from this value once the agent
    // moves.
    if (a && std::isfinite(degrees)) a->yaw = Repeat(degrees, 360.0f);
}

bool NavCrowd::IsOnNavMesh(NavAgentId id) const {
    const Agent* a = impl_->Find(id);
    const dtCrowdAgent* ca = a ? impl_->CrowdAgent(*a) : nullptr;
    return ca && ca->state != DT_CROWDAGENT_STATE_INVALID;
}

// The new spot is tested before the agent is taken out, so a failed warp changes nothing. Place
// then plans again from there to any destination it had.
bool NavCrowd::Warp(NavAgentId id, const Vec3& position) {
    Impl& m = *impl_;
    Agent* a = m.FindOrWarn(id, "Warp");
    if (!a) return false;
    if (!position.IsFinite()) {
        log::Warning("navigation agent '{}': warp ignored, the position is not finite", Label(*a));
        return false;
    }
    if (!m.crowd || !a->enabled) {
        a->position = position; // placed on the mesh when it is enabled or a mesh arrives
        return true;
    }
    dtPolyRef ref = 0;
    float nearest[3];
    if (!m.FindPoly(position, ref, nearest)) {
        log::Warning("navigation agent '{}': warp ignored, no navigation mesh near ({}, {}, {})", Label(*a), position.x,
                     position.y, position.z);
        return false;
    }
    m.Unplace(*a);
    a->position = ToVec3(nearest);
    m.Place(*a);
    return true;
}

void NavCrowd::SetStopped(NavAgentId id, bool stopped) {
    Agent* a = impl_->Find(id);
    if (!a) return;
    a->stopped = stopped;
    impl_->ApplyMotion(*a);
}

bool NavCrowd::IsStopped(NavAgentId id) const {
    const Agent* a = impl_->Find(id);
    return a && a->stopped;
}

// Disabling frees the crowd slot and forgets the destination, but keeps position and the stopped
// flag. Enabling puts the agent back at that position.
void NavCrowd::SetEnabled(NavAgentId id, bool enabled) {
    Agent* a = impl_->Find(id);
    if (!a || a->enabled == enabled) return;
    a->enabled = enabled;
    if (enabled) {
        impl_->Place(*a);
    } else {
        impl_->Unplace(*a);
        a->hasDestination = false;
        a->held = false;
    }
}

bool NavCrowd::IsEnabled(NavAgentId id) const {
    const Agent* a = impl_->Find(id);
    return a && a->enabled;
}

void NavCrowd::Update(float dt) {
    Impl& m = *impl_;
    // Written as a negated comparison so that NaN is caught as well.
    if (!(dt > 0.0f) || !std::isfinite(dt)) {
        log::Warning("navigation: crowd step skipped, the time step {} is not a positive number", dt);
        return;
    }
    if (!m.crowd) return;
    // Holds are settled before the step, so an agent within its stopping distance does not take
    // one more step at full speed.
    for (auto [id, a] : m.agents) {
        if (a.crowdIndex < 0) continue;
        m.UpdateHold(a);
        m.ApplyMotion(a);
    }
    m.crowd->update(dt, nullptr);
    for (auto [id, a] : m.agents) {
        if (a.crowdIndex < 0) continue;
        const dtCrowdAgent& ca = *m.crowd->getAgent(a.crowdIndex);
        Vec3 p = ToVec3(ca.npos), v = ToVec3(ca.vel);
        if (!p.IsFinite() || !v.IsFinite()) {
            // Never seen, but a NaN here would spread into every transform that follows the agent.
            log::Warning("navigation agent '{}': the crowd produced a non-finite state; put back", Label(a));
            m.Unplace(a);
            // The stored position has not been overwritten yet, so the agent restarts from its
            // last finite one.
            m.Place(a);
            continue;
        }
        a.position = p;
        a.velocity = v;
        float horizontal = std::sqrt(v.x * v.x + v.z * v.z);
        if (horizontal > kTurnMinSpeed) {
            // With x as the first argument, yaw 0 faces +z and 90 faces +x. The turn is limited
            // per step: an angularSpeed of 90 and a dt of 0.1 allow 9 degrees.
            float target = std::atan2(v.x, v.z) * kRad2Deg;
            a.yaw = Repeat(MoveTowardsAngle(a.yaw, target, a.params.angularSpeed * dt), 360.0f);
        }
    }
}

} // namespace kestrel
