#pragma once
// A game object that walks the navigation mesh. Its transform follows the crowd agent after every fixed
// step; moving the transform from game code teleports the agent. Field changes take effect at the next
// step (or at the next call below).
#include "platform/core/Component.h"
#include "platform/nav/NavCrowd.h"

namespace kestrel {

class Navigation;
template <class T> class TypeInfo;

class NavMeshAgent final : public Component {
public:
    /// Speed, size, turn rate and avoidance, as the crowd takes them (data names them flat).
    NavAgentParams params;
    /// Height of the transform's origin above the mesh, metres.
    float baseOffset = 0.0f;
    /// 0 (cheapest) to 3 (best) steering around other agents.
    int32_t avoidanceQuality = 2;
    /// Halts (keeping the path) while true.
    bool isStopped = false;
    /// Writes the agent's position to the transform each step.
    bool updatePosition = true;
    /// Turns the transform (about +y) toward the motion each step.
    bool updateRotation = true;

    /// Walks to the mesh point nearest `target`. False, with a warning naming the object, when the
    /// target is not usable or the agent is not on a mesh.
    bool SetDestination(const Vec3& target);
    /// The mesh point being walked to; the agent's position without one.
    Vec3 destination() const;
    void ResetPath();
    /// Teleports to the mesh point nearest `position`, keeping the destination.
    bool Warp(const Vec3& position);

    /// Metres left along the path (the straight line while it is pending; 0 without a destination).
    float remainingDistance() const;
    bool pathPending() const;
    bool hasPath() const;
    /// Metres per second.
    Vec3 velocity() const;
    bool isOnNavMesh() const;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    static void Reflect(TypeInfo<NavMeshAgent>& t);

    // Called by Navigation around each crowd step.
    void PushToCrowd(NavCrowd& crowd);
    void PullFromCrowd(const NavCrowd& crowd);
    NavAgentId agentId() const { return id_; }
    void ForgetAgent() { id_ = {}; }

    const NavAgentParams& Params() const { return params; }

private:
    /// The crowd when this agent can be used now; null (with a warning naming the object) otherwise.
    NavCrowd* Usable(const char* call) const;

    Navigation* navigation_ = nullptr;
    NavAgentId id_;
    NavAgentParams appliedParams_;
    Vec3 writtenPosition_;
    Quat writtenRotation_;
};

} // namespace kestrel
