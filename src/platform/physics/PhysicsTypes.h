#pragma once
// Plain values that cross the physics API: handles, shape and body descriptions, query results and
// contact events. Nothing here knows about the library underneath.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Handle.h"
#include "platform/math/Quat.h"
#include "platform/math/Vec3.h"

namespace kestrel::physics {

// A handle to a destroyed thing is refused with a warning, never taken for whatever reuses its slot.
using ColliderId = Handle<struct ColliderTag>;
using BodyId = Handle<struct BodyTag>;
using JointId = Handle<struct JointTag>;

/// Every layer.
inline constexpr uint32_t kAllLayers = 0xffffffffu;
/// What queries hit when the caller gives no mask: everything but the "Ignore Raycast" layer (2).
inline constexpr uint32_t kDefaultQueryLayers = ~(1u << 2);

enum class ShapeType : uint8_t { Box, Sphere, Capsule, Mesh, Convex };

/// Triangles for mesh and convex colliders, shared between colliders that use the same mesh.
struct MeshData {
    std::vector<Vec3> vertices;
    std::vector<uint32_t> indices; ///< three per triangle; unused by convex shapes
};

/// A collider's shape in its owner's frame. Sizes are in metres and already include the owner's scale.
struct ShapeDesc {
    ShapeType type = ShapeType::Box;
    Vec3 center;                  ///< offset from the owner's origin, in the owner's frame
    Vec3 size{1, 1, 1};           ///< box: full edge lengths
    float radius = 0.5f;          ///< sphere and capsule
    float height = 2.0f;          ///< capsule: full height including both caps
    int direction = 1;            ///< capsule axis: 0 x, 1 y, 2 z
    std::shared_ptr<const MeshData> mesh; ///< mesh and convex

    static ShapeDesc Box(const Vec3& size, const Vec3& center = {}) {
        ShapeDesc s;
        s.type = ShapeType::Box;
        s.size = size;
        s.center = center;
        return s;
    }
    static ShapeDesc Sphere(float radius, const Vec3& center = {}) {
        ShapeDesc s;
        s.type = ShapeType::Sphere;
        s.radius = radius;
        s.center = center;
        return s;
    }
    static ShapeDesc Capsule(float radius, float height, int direction = 1, const Vec3& center = {}) {
        ShapeDesc s;
        s.type = ShapeType::Capsule;
        s.radius = radius;
        s.height = height;
        s.direction = direction;
        s.center = center;
        return s;
    }
    static ShapeDesc Mesh(std::shared_ptr<const MeshData> mesh, bool convex = false) {
        ShapeDesc s;
        s.type = convex ? ShapeType::Convex : ShapeType::Mesh;
        s.mesh = std::move(mesh);
        return s;
    }
};

/// Surface response. Two touching materials combine by geometric mean, so a zero on either side wins.
struct PhysicMaterial {
    float friction = 0.6f;   ///< 0 = ice
    float bounciness = 0.0f; ///< 0 = no bounce, 1 = no energy lost
    constexpr bool operator==(const PhysicMaterial&) const = default;
};

struct ColliderDesc {
    ShapeDesc shape;
    uint64_t objectId = 0;  ///< stable id of the owning object; orders events and names it in warnings
    std::string name;       ///< owning object's name, for warnings
    int layer = 0;          ///< 0-31
    bool isTrigger = false;
    bool enabled = true;
    PhysicMaterial material;
    Vec3 position;          ///< owner's world pose (the shape's centre is added to it)
    Quat rotation;
};

/// Per-axis locks of a body, in world axes.
enum Freeze : uint8_t {
    kFreezeNone = 0,
    kFreezePositionX = 1 << 0,
    kFreezePositionY = 1 << 1,
    kFreezePositionZ = 1 << 2,
    kFreezeRotationX = 1 << 3,
    kFreezeRotationY = 1 << 4,
    kFreezeRotationZ = 1 << 5,
    kFreezePosition = kFreezePositionX | kFreezePositionY | kFreezePositionZ,
    kFreezeRotation = kFreezeRotationX | kFreezeRotationY | kFreezeRotationZ,
    kFreezeAll = kFreezePosition | kFreezeRotation,
};

struct BodyDesc {
    uint64_t objectId = 0;
    std::string name;
    Vec3 position;            ///< owner's world pose
    Quat rotation;
    float mass = 1.0f;        ///< kg
    float drag = 0.0f;        ///< linear drag per second: each step speed is divided by (1 + drag * dt)
    float angularDrag = 0.05f;
    bool useGravity = true;
    bool isKinematic = false; ///< moved only by MoveBody/teleports; pushes dynamic bodies, is never pushed
    uint8_t freeze = kFreezeNone;
    bool interpolate = false; ///< keep the previous pose so drawing can blend between steps
};

enum class ForceMode : uint8_t {
    Force,          ///< newtons, over the step
    Acceleration,   ///< m/s², over the step, ignoring mass
    Impulse,        ///< N·s, at once
    VelocityChange, ///< m/s, at once, ignoring mass
};

/// Whether a query reports trigger colliders.
enum class QueryTriggers : uint8_t { UseWorldDefault, Ignore, Collide };

struct QueryFilter {
    uint32_t layerMask = kDefaultQueryLayers;
    QueryTriggers triggers = QueryTriggers::UseWorldDefault;
};

struct RaycastHit {
    Vec3 point;           ///< world position of the hit
    Vec3 normal;          ///< surface normal at the hit, unit length
    float distance = 0;   ///< metres along the cast from its origin
    ColliderId collider;
    BodyId body;          ///< body the collider belongs to, if any
    uint64_t objectId = 0;
};

struct Pose {
    Vec3 position;
    Quat rotation;
};

enum class ContactPhase : uint8_t { Enter, Stay, Exit };

/// A trigger collider and another collider overlapping it. Sent once for each side that is a trigger.
struct TriggerEvent {
    ContactPhase phase = ContactPhase::Enter;
    ColliderId trigger;
    ColliderId other;
    uint64_t triggerObject = 0;
    uint64_t otherObject = 0;
};

/// Two solid colliders starting or ending contact. Point and normal are from the deepest contact;
/// the normal points from b toward a. Exit events carry the last known point and normal.
struct CollisionEvent {
    ContactPhase phase = ContactPhase::Enter;
    ColliderId a, b;                ///< a's object id is the lower of the two
    uint64_t objectA = 0, objectB = 0;
    BodyId bodyA, bodyB;
    Vec3 point;
    Vec3 normal;
    Vec3 relativeVelocity;          ///< velocity of a minus velocity of b before the step, m/s
    int contactCount = 0;
};

} // namespace kestrel::physics
