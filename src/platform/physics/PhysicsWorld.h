#pragma once
// The engine's physics world: colliders, rigid bodies, joints, layers, queries and contact events on
// top of Bullet. It knows nothing of game objects; callers give each collider and body the stable id of
// the object it belongs to, which orders events and names the object in warnings.
//
// Colliders stand alone (static) until attached to a body. The solid colliders of a body form its
// shape; its trigger colliders follow it. Disabling or destroying a collider drops its contacts
// without exit events, so re-enabling one inside a trigger enters again.
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "platform/math/Geometry.h"
#include "platform/physics/PhysicsDebugDraw.h"
#include "platform/physics/PhysicsLayers.h"
#include "platform/physics/PhysicsTypes.h"

namespace kestrel::physics {

struct PhysicsSettings {
    Vec3 gravity{0.0f, -9.81f, 0.0f}; ///< m/s²
    float fixedDelta = 0.02f;         ///< seconds per Step
    bool queriesHitTriggers = true;   ///< what QueryTriggers::UseWorldDefault means
    int solverIterations = 10;
    float sleepLinearSpeed = 0.2f;    ///< m/s below which a body may fall asleep
    float sleepAngularSpeed = 0.2f;   ///< rad/s
};

/// A spring keeping two anchors between a minimum and a maximum distance apart.
struct SpringJointDesc {
    BodyId body;
    BodyId connectedBody;       ///< none: `connectedAnchor` is a world point
    Vec3 anchor;                ///< in the body owner's frame
    Vec3 connectedAnchor;       ///< in the connected owner's frame, or world
    bool autoConnect = true;    ///< put `connectedAnchor` where `anchor` is now, so the spring starts at rest
    float spring = 10.0f;       ///< N per metre outside [minDistance, maxDistance]
    float damper = 0.2f;        ///< N per m/s along the spring
    float minDistance = 0.0f;   ///< metres
    float maxDistance = 0.0f;   ///< metres
};

/// A ball joint with a cone limit on swing and a twist limit, for ragdoll bones.
struct ConeTwistJointDesc {
    BodyId body;
    BodyId connectedBody;       ///< none: the world
    Vec3 anchor;                ///< pivot in the body owner's frame
    Vec3 axis{1, 0, 0};         ///< twist axis in the body owner's frame
    float swingSpan1 = 45.0f;   ///< degrees
    float swingSpan2 = 45.0f;   ///< degrees
    float twistSpan = 20.0f;    ///< degrees
};

/// A door's hinge: the body turns about `axis` through `anchor` only, between the two limits.
struct HingeJointDesc {
    BodyId body;
    BodyId connectedBody;       ///< none: the world
    Vec3 anchor;                ///< pivot in the body owner's frame
    Vec3 axis{0, 1, 0};         ///< hinge axis in the body owner's frame
    bool useLimits = true;
    float lowerLimit = -100.0f; ///< degrees from the pose at creation
    float upperLimit = 100.0f;  ///< degrees
};

/// How many bodies, colliders and joints may exist at once before the world's own lists grow.
struct PhysicsCapacity {
    int bodies = 0;
    int colliders = 0;
    int joints = 0;
};

/// What BuildDebugDraw emits.
enum DebugDrawFlags : uint32_t {
    kDrawColliders = 1u << 0,
    kDrawContacts = 1u << 1,
    kDrawTriggers = 1u << 2,
    kDrawAll = 0xffffffffu,
};

class PhysicsWorld {
public:
    explicit PhysicsWorld(const PhysicsSettings& settings = {});
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    const PhysicsSettings& settings() const;

    const PhysicsLayers& layers() const;
    /// Replaces names and collision matrix; existing contacts that the new matrix forbids end at once.
    void SetLayers(const PhysicsLayers& layers);
    void SetLayerCollision(int a, int b, bool collide);
    /// Sets room aside for this many bodies, colliders and joints at once (it never shrinks), so
    /// creating and destroying up to that many mid-game allocates nothing of ours.
    void Reserve(const PhysicsCapacity& capacity);
    PhysicsCapacity Capacity() const;

    // Colliders ------------------------------------------------------------------------------------
    ColliderId CreateCollider(const ColliderDesc& desc);
    void DestroyCollider(ColliderId id);
    bool IsAlive(ColliderId id) const;
    /// Moves a standalone collider (its owner's pose). Attached colliders follow their body.
    void SetColliderPose(ColliderId id, const Vec3& position, const Quat& rotation);
    void SetColliderEnabled(ColliderId id, bool enabled);
    void SetColliderTrigger(ColliderId id, bool isTrigger);
    /// Takes effect at once for queries and contacts.
    void SetColliderLayer(ColliderId id, int layer);
    /// Keeps the collider's pairs: the next step reports stay or exit for them.
    void SetColliderShape(ColliderId id, const ShapeDesc& shape);
    void SetColliderMaterial(ColliderId id, const PhysicMaterial& material);
    bool IsEnabled(ColliderId id) const;
    BodyId ColliderBody(ColliderId id) const;
    /// World-space bounding box of an enabled collider; empty bounds otherwise.
    Bounds ColliderBounds(ColliderId id) const;

    // Bodies ---------------------------------------------------------------------------------------
    BodyId CreateBody(const BodyDesc& desc);
    /// Its colliders become standalone again, where the body left them.
    void DestroyBody(BodyId id);
    bool IsAlive(BodyId id) const;
    /// `localPosition`/`localRotation`: the collider owner's pose in the body owner's frame. Attaching
    /// again to the body it is on only moves the collider there: its trigger and contact pairs are kept.
    void AttachCollider(ColliderId collider, BodyId body, const Vec3& localPosition = {},
                        const Quat& localRotation = {});
    void DetachCollider(ColliderId collider);

    /// The body owner's pose after the last step (or teleport).
    Pose GetBodyPose(BodyId id) const;
    /// Between the pose before and after the last step, `alpha` in [0, 1]; the current pose for
    /// bodies without interpolation.
    Pose GetInterpolatedPose(BodyId id, float alpha) const;
    /// Places the body at once, keeping its velocity (a transform moved by game code).
    void TeleportBody(BodyId id, const Vec3& position, const Quat& rotation);
    /// Kinematic bodies: arrive at this pose during the next step, pushing what is in the way.
    void MoveBody(BodyId id, const Vec3& position, const Quat& rotation);

    Vec3 GetVelocity(BodyId id) const;  ///< m/s
    void SetVelocity(BodyId id, const Vec3& velocity);
    Vec3 GetAngularVelocity(BodyId id) const; ///< rad/s, world axes
    void SetAngularVelocity(BodyId id, const Vec3& radiansPerSecond);
    /// Velocity of a world point moving with the body.
    Vec3 GetPointVelocity(BodyId id, const Vec3& worldPoint) const;
    void AddForce(BodyId id, const Vec3& force, ForceMode mode = ForceMode::Force);
    void AddForceAtPosition(BodyId id, const Vec3& force, const Vec3& worldPoint, ForceMode mode = ForceMode::Force);
    void AddTorque(BodyId id, const Vec3& torque, ForceMode mode = ForceMode::Force);
    /// Pushes the body away from `position`, full strength at the centre fading to none at `radius`
    /// (radius 0: no falloff). `upwardsModifier` lowers the centre by that many metres so the push
    /// also lifts.
    void AddExplosionForce(BodyId id, float force, const Vec3& position, float radius, float upwardsModifier = 0.0f,
                           ForceMode mode = ForceMode::Force);

    void SetMass(BodyId id, float kg);
    void SetDrag(BodyId id, float drag);
    void SetAngularDrag(BodyId id, float drag);
    void SetUseGravity(BodyId id, bool use);
    /// Either way the body starts at rest: a released kinematic body does not keep how fast it was moved.
    void SetKinematic(BodyId id, bool kinematic);
    bool IsKinematic(BodyId id) const;
    void SetFreeze(BodyId id, uint8_t freezeFlags);
    void SetInterpolate(BodyId id, bool interpolate);
    bool IsSleeping(BodyId id) const;
    void Sleep(BodyId id);
    void WakeUp(BodyId id);

    // Joints ---------------------------------------------------------------------------------------
    JointId CreateSpringJoint(const SpringJointDesc& desc);
    JointId CreateConeTwistJoint(const ConeTwistJointDesc& desc);
    JointId CreateHingeJoint(const HingeJointDesc& desc);
    void DestroyJoint(JointId id);
    bool IsAlive(JointId id) const;
    /// Current distance between a spring joint's anchors, metres.
    float SpringLength(JointId id) const;

    // Stepping -------------------------------------------------------------------------------------
    /// One fixed step of settings().fixedDelta, then contact and trigger events are gathered.
    void Step();
    /// Bodies whose pose changed in the last step, in creation order; write these back to transforms.
    std::span<const BodyId> MovedBodies() const;
    /// Events of the last step, ordered by the lower object id of each pair, then the higher.
    std::span<const TriggerEvent> TriggerEvents() const;
    std::span<const CollisionEvent> CollisionEvents() const;

    // Queries --------------------------------------------------------------------------------------
    // Directions need not be unit length; a zero direction, a negative or NaN distance or a NaN
    // origin is refused with a warning. maxDistance may be infinite.
    bool Raycast(const Vec3& origin, const Vec3& direction, float maxDistance, RaycastHit& hit,
                 const QueryFilter& filter = {});
    /// One hit per collider, nearest first. Returns the count; `hits` is cleared first.
    int RaycastAll(const Vec3& origin, const Vec3& direction, float maxDistance, std::vector<RaycastHit>& hits,
                   const QueryFilter& filter = {});
    bool Linecast(const Vec3& start, const Vec3& end, RaycastHit& hit, const QueryFilter& filter = {});
    /// Colliders the sphere already overlaps at its start are not reported.
    bool SphereCast(const Vec3& origin, float radius, const Vec3& direction, float maxDistance, RaycastHit& hit,
                    const QueryFilter& filter = {});
    bool BoxCast(const Vec3& center, const Vec3& halfExtents, const Vec3& direction, const Quat& orientation,
                 float maxDistance, RaycastHit& hit, const QueryFilter& filter = {});
    /// Colliders touching or inside the sphere, ordered by object id then creation. `out` is cleared first.
    int OverlapSphere(const Vec3& center, float radius, std::vector<ColliderId>& out, const QueryFilter& filter = {});
    int OverlapBox(const Vec3& center, const Vec3& halfExtents, const Quat& orientation, std::vector<ColliderId>& out,
                   const QueryFilter& filter = {});
    bool CheckSphere(const Vec3& center, float radius, const QueryFilter& filter = {});

    // Debug ----------------------------------------------------------------------------------------
    /// Appends collider wireframes and the last step's contacts to `out`.
    void BuildDebugDraw(PhysicsDebugDraw& out, uint32_t flags = kDrawAll) const;

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

} // namespace kestrel::physics
