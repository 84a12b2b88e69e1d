#pragma once
// What OnCollisionEnter and OnCollisionExit receive: the other side of the contact.
#include "platform/math/Vec3.h"

namespace kestrel {

class Collider;
class GameObject;
class Rigidbody;
class Transform;

struct ContactPoint {
    Vec3 point;  ///< world position
    Vec3 normal; ///< unit, pointing from the other collider toward this one
};

struct Collision {
    Collider* collider = nullptr;     ///< the other collider
    Rigidbody* rigidbody = nullptr;   ///< the other collider's body, if any
    GameObject* gameObject = nullptr; ///< the other collider's object
    Transform* transform = nullptr;
    /// Velocity of this side minus the other's just before contact, m/s (exit: before the step).
    Vec3 relativeVelocity;
    ContactPoint contact; ///< the deepest point (exit: the last one seen)
    int contactCount = 0;
};

} // namespace kestrel
