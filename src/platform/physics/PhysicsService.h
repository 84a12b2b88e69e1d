#pragma once
// The world's physics: owns the PhysicsWorld, keeps it in step with the collider and rigid body
// components, steps it after the components' FixedUpdate, writes body poses back to transforms, and then
// calls OnTriggerEnter/Stay/Exit and OnCollisionEnter/Exit, ordered by object. Queries answer in terms
// of components.
//
//     auto* physics = PhysicsService::Of(world());
//     RaycastHit hit;
//     if (physics->Raycast(eye, forward, hit, 10.0f, wallsMask)) hit.collider->gameObject() ...
#include <limits>
#include <span>
#include <vector>

#include "platform/core/LayerMask.h"
#include "platform/core/Ref.h"
#include "platform/core/Service.h"
#include "platform/physics/PhysicsWorld.h"

namespace kestrel {

class Collider;
class GameObject;
class Rigidbody;
class Transform;
class TypeRegistry;

/// Makes the collider, body and joint components known to scene loading.
void RegisterPhysicsTypes(TypeRegistry& types);

/// A query hit in terms of components.
struct RaycastHit {
    Vec3 point;
    Vec3 normal;
    float distance = 0.0f; ///< metres from the cast's origin
    Collider* collider = nullptr;
    Rigidbody* rigidbody = nullptr; ///< the collider's body, if any
    Transform* transform() const;
};

/// Layers queries use when given none: everything but "Ignore Raycast".
inline constexpr LayerMask kDefaultRaycastLayers{physics::kDefaultQueryLayers};
inline constexpr float kInfinity = std::numeric_limits<float>::infinity();

class PhysicsService final : public Service {
public:
    /// Takes layer names from the world and the collision matrix from its data's config/layers.json.
    explicit PhysicsService(World& world, physics::PhysicsSettings settings = {});
    ~PhysicsService() override;

    /// The world's physics service, or null (with a warning) when it has none.
    static PhysicsService* Of(World& world);

    physics::PhysicsWorld& engine() { return physics_; }

    // Queries ----------------------------------------------------------------------------------------
    bool Raycast(const Vec3& origin, const Vec3& direction, RaycastHit& hit, float maxDistance = kInfinity,
                 LayerMask mask = kDefaultRaycastLayers,
                 physics::QueryTriggers triggers = physics::QueryTriggers::UseWorldDefault);
    bool Raycast(const Vec3& origin, const Vec3& direction, float maxDistance = kInfinity,
                 LayerMask mask = kDefaultRaycastLayers,
                 physics::QueryTriggers triggers = physics::QueryTriggers::UseWorldDefault);
    /// Nearest first. The span stays valid until the next query of this service.
    std::span<const RaycastHit> RaycastAll(const Vec3& origin, const Vec3& direction, float maxDistance = kInfinity,
                                           LayerMask mask = kDefaultRaycastLayers,
                                           physics::QueryTriggers triggers = physics::QueryTriggers::UseWorldDefault);
    bool Linecast(const Vec3& start, const Vec3& end, RaycastHit& hit, LayerMask mask = kDefaultRaycastLayers,
                  physics::QueryTriggers triggers = physics::QueryTriggers::UseWorldDefault);
    bool Linecast(const Vec3& start, const Vec3& end, LayerMask mask = kDefaultRaycastLayers,
                  physics::QueryTriggers triggers = physics::QueryTriggers::UseWorldDefault);
    bool SphereCast(const Vec3& origin, float radius, const Vec3& direction, RaycastHit& hit,
                    float maxDistance = kInfinity, LayerMask mask = kDefaultRaycastLayers,
                    physics::QueryTriggers triggers = physics::QueryTriggers::UseWorldDefault);
    bool BoxCast(const Vec3& center, const Vec3& halfExtents, const Vec3& direction, RaycastHit& hit,
                 const Quat& orientation = Quat::Identity(), float maxDistance = kInfinity,
                 LayerMask mask = kDefaultRaycastLayers,
                 physics::QueryTriggers triggers = physics::QueryTriggers::UseWorldDefault);
    /// Ordered by object creation. The span stays valid until the next query of this service.
    std::span<Collider* const> OverlapSphere(const Vec3& center, float radius, LayerMask mask = LayerMask::Everything(),
                                             physics::QueryTriggers triggers = physics::QueryTriggers::UseWorldDefault);
    std::span<Collider* const> OverlapBox(const Vec3& center, const Vec3& halfExtents,
                                          const Quat& orientation = Quat::Identity(),
                                          LayerMask mask = LayerMask::Everything(),
                                          physics::QueryTriggers triggers = physics::QueryTriggers::UseWorldDefault);
    bool CheckSphere(const Vec3& center, float radius, LayerMask mask = LayerMask::Everything(),
                     physics::QueryTriggers triggers = physics::QueryTriggers::UseWorldDefault);

    /// Whether two layers collide from now on (both directions).
    void IgnoreLayerCollision(int a, int b, bool ignore = true);
    bool GetIgnoreLayerCollision(int a, int b) const;
    /// Collider wireframes and the last step's contacts.
    void BuildDebugDraw(physics::PhysicsDebugDraw& out) const;

    // Service hooks -----------------------------------------------------------------------------------
    void OnFixedStep(World& world) override;
    /// Sets room aside for every body, collider and joint the world holds, live or waiting to be
    /// brought in (prewarmed copies), so a death's ragdoll or a recycled copy allocates no lists here.
    void OnSceneLoaded(World& world) override;
    /// Room for this many bodies, colliders and joints at once; never shrinks.
    void Reserve(const physics::PhysicsCapacity& capacity);

    // For the components.
    physics::ColliderId AddCollider(Collider& c);
    void RemoveCollider(Collider& c, bool destroy);
    physics::BodyId AddBody(Rigidbody& b);
    void RemoveBody(Rigidbody& b);
    /// Attaches `c` to the nearest enabled Rigidbody above it, or leaves it standalone.
    void AttachToNearestBody(Collider& c);
    Collider* ColliderFor(physics::ColliderId id) const;
    Rigidbody* BodyFor(physics::BodyId id) const;
    /// Objects' stable id for ordering: their creation id.
    static uint64_t ObjectIdOf(const GameObject& go);

private:
    void OnLayerChanged(GameObject& go);
    /// Drops handles of removed colliders and bodies from the order lists (the step does it anyway),
    /// so a full list makes room before it would grow.
    void DropStaleOrder();
    void Dispatch();
    RaycastHit Convert(const physics::RaycastHit& h) const;
    static physics::QueryFilter Filter(LayerMask mask, physics::QueryTriggers triggers) {
        return {mask.value, triggers};
    }

    World& world_;
    physics::PhysicsWorld physics_;
    std::vector<Ref<Collider>> colliders_; ///< by collider index
    std::vector<Ref<Rigidbody>> bodies_;   ///< by body index
    std::vector<Ref<Collider>> colliderOrder_; ///< synced in registration order
    std::vector<Ref<Rigidbody>> bodyOrder_;
    /// The colliders below a body being added or removed; kept, so a ragdoll's bodies going in and
    /// out allocate no list each. Taken by swapping, so a nested use gets a list of its own.
    std::vector<Collider*> below_;
    std::vector<Collider*> own_; ///< an object's colliders while its layer changes
    std::vector<physics::RaycastHit> rawHits_;
    std::vector<RaycastHit> hits_;
    std::vector<physics::ColliderId> rawFound_;
    std::vector<Collider*> found_;
};

} // namespace kestrel
