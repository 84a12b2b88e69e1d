#pragma once
// Agents that walk a navigation mesh together, steering around each other. One crowd per mesh; the
// owner steps it on the fixed step.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/nav/NavMesh.h"
#include "platform/nav/NavTypes.h"

namespace kestrel {

struct NavAgentParams {
    /// Metres; clamped to the crowd's largest agent radius.
    float radius = 0.4f;
    /// Metres.
    float height = 1.8f;
    /// Top speed along the path, metres per second.
    float speed = 3.5f;
    /// Metres per second squared; how quickly the agent reaches speed and stops.
    float acceleration = 8.0f;
    /// How fast the agent's facing turns toward its motion, degrees per second.
    float angularSpeed = 120.0f;
    /// The agent stops once its remaining path is this short, metres.
    float stoppingDistance = 0.0f;
    /// 0 (cheapest) to 3 (best) steering around other agents.
    int avoidanceQuality = 2;

    bool operator==(const NavAgentParams&) const = default;
};

class NavCrowd {
public:
    /// `maxAgents` live agents at most; `maxAgentRadius` (metres) bounds every agent's radius.
    explicit NavCrowd(int maxAgents = 128, float maxAgentRadius = 1.0f);
    ~NavCrowd();
    NavCrowd(const NavCrowd&) = delete;
    NavCrowd& operator=(const NavCrowd&) = delete;

    /// The mesh agents walk on; it must outlive the crowd or be replaced first. Changing it (a rebake)
    /// puts every enabled agent back on the new mesh where it stood and replans its path. Null parks
    /// all agents.
    void SetMesh(const NavMesh* mesh);
    const NavMesh* Mesh() const;

    /// A new agent at `position` (placed on the nearest mesh point). `name` is used in warnings.
    /// Returns an invalid id when the crowd is full or the position is not finite.
    NavAgentId AddAgent(const Vec3& position, const NavAgentParams& params, std::string name = {});
    void RemoveAgent(NavAgentId id);
    /// False for ids never issued and for removed agents.
    bool IsAlive(NavAgentId id) const;
    int AgentCount() const;

    const NavAgentParams& Params(NavAgentId id) const;
    /// Replaces the parameters; values that are not finite or are negative are reported and reset.
    void SetParams(NavAgentId id, const NavAgentParams& params);
    void SetSpeed(NavAgentId id, float metresPerSecond);
    void SetStoppingDistance(NavAgentId id, float metres);

    /// Starts pathing to the mesh point nearest `target`. False (agent unchanged) when the target is not
    /// finite, no mesh lies near it, or the agent is not on a mesh.
    bool SetDestination(NavAgentId id, const Vec3& target);
    /// Drops the destination and path; the agent slows to a halt.
    void ResetPath(NavAgentId id);
    bool HasDestination(NavAgentId id) const;
    /// The mesh point being walked to; the agent's position when it has none.
    Vec3 Destination(NavAgentId id) const;
    /// True while the path to a new destination is still being searched.
    bool PathPending(NavAgentId id) const;
    /// True when a path has been found (it may be partial).
    bool HasPath(NavAgentId id) const;
    /// Metres left along the path; the straight-line distance while the path is pending; 0 without a
    /// destination.
    float RemainingDistance(NavAgentId id) const;

    Vec3 Position(NavAgentId id) const;
    /// Metres per second.
    Vec3 Velocity(NavAgentId id) const;
    /// Facing around +y, degrees, 0 = +z; turns toward the motion at the agent's angular speed.
    float Yaw(NavAgentId id) const;
    void SetYaw(NavAgentId id, float degrees);
    /// True when the agent stands on the mesh and can move.
    bool IsOnNavMesh(NavAgentId id) const;

    /// Moves the agent to the mesh point nearest `position` at once, keeping its destination. False
    /// (agent unchanged) when the point is not finite or no mesh lies near it.
    bool Warp(NavAgentId id, const Vec3& position);
    /// A stopped agent keeps its destination and path but slows to a halt until resumed.
    void SetStopped(NavAgentId id, bool stopped);
    bool IsStopped(NavAgentId id) const;
    /// A disabled agent leaves the crowd (others stop avoiding it) and drops its path; enabling puts it
    /// back where it was last placed.
    void SetEnabled(NavAgentId id, bool enabled);
    bool IsEnabled(NavAgentId id) const;

    /// Advances every agent by `dt` seconds (the fixed step).
    void Update(float dt);

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

} // namespace kestrel
