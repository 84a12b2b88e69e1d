#pragma once
// Puts an object under the physics simulation. Its colliders (on the object and its children, up to
// the next Rigidbody) form its shape. After each fixed step the transform gets the body's pose;
// moving the transform from game code teleports the body (a kinematic one is swept there instead,
// pushing what is in the way). Fields are re-read before each step and before each call below.
#include "platform/core/Component.h"
#include "platform/physics/PhysicsTypes.h"

namespace kestrel {

class PhysicsService;
template <class T> class TypeInfo;

class Rigidbody final : public Component {
public:
    /// Kilograms.
    float mass = 1.0f;
    /// Linear drag per second: each step the speed is divided by (1 + drag × 0.02).
    float drag = 0.0f;
    float angularDrag = 0.05f;
    bool useGravity = true;
    /// Moved only by its transform or MovePosition/MoveRotation; pushes bodies, is never pushed. Its
    /// velocity is how fast it was moved; switched either way, the body starts at rest.
    bool isKinematic = false;
    /// Blend the drawn pose between fixed steps (see interpolatedPose).
    bool interpolate = false;
    /// physics::Freeze flags: position and rotation locks per world axis.
    int32_t constraints = 0;

    /// m/s.
    Vec3 velocity() const;
    void SetVelocity(const Vec3& v);
    /// rad/s, world axes.
    Vec3 angularVelocity() const;
    void SetAngularVelocity(const Vec3& v);
    /// World position and rotation of the body as of the last step.
    Vec3 position() const;
    Quat rotation() const;
    /// The pose to draw this frame, between the last two steps.
    physics::Pose interpolatedPose() const;
    Vec3 GetPointVelocity(const Vec3& worldPoint) const;

    void AddForce(const Vec3& force, physics::ForceMode mode = physics::ForceMode::Force);
    /// Force in the body's own axes.
    void AddRelativeForce(const Vec3& force, physics::ForceMode mode = physics::ForceMode::Force);
    void AddForceAtPosition(const Vec3& force, const Vec3& worldPoint,
                            physics::ForceMode mode = physics::ForceMode::Force);
    void AddTorque(const Vec3& torque, physics::ForceMode mode = physics::ForceMode::Force);
    void AddExplosionForce(float force, const Vec3& position, float radius, float upwardsModifier = 0.0f,
                           physics::ForceMode mode = physics::ForceMode::Force);
    /// Kinematic bodies: arrive here at the next step. Dynamic ones are placed at once.
    void MovePosition(const Vec3& position);
    void MoveRotation(const Quat& rotation);
    bool IsSleeping() const;
    void Sleep();
    void WakeUp();

    physics::BodyId bodyId() const { return id_; }

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    static void Reflect(TypeInfo<Rigidbody>& t);

    // Used by PhysicsService.
    void Sync(PhysicsService& service);
    void WriteBack(PhysicsService& service);
    void Forget() { id_ = {}; }
    bool nested() const { return nested_; }

private:
    friend class PhysicsService;
    /// The service and body when usable; null with a warning naming the object otherwise.
    PhysicsService* Usable(const char* call) const;

    PhysicsService* service_ = nullptr;
    physics::BodyId id_;
    bool nested_ = false; ///< under another body's object: its transform moves with that one
    float appliedMass_ = 1.0f, appliedDrag_ = 0.0f, appliedAngularDrag_ = 0.05f;
    bool appliedGravity_ = true, appliedKinematic_ = false, appliedInterpolate_ = false;
    int32_t appliedConstraints_ = 0;
    Vec3 writtenPosition_;
    Quat writtenRotation_;
};

} // namespace kestrel
