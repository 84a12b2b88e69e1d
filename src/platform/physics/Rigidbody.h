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
    /// Mass (kg), drag, gravity, kinematic (moved only by its transform or MovePosition/MoveRotation;
    /// pushes bodies, is never pushed; switched either way, the body starts at rest), locks
    /// (physics::Freeze flags, world axes; "constraints" in data) and interpolation (blend the drawn
    /// pose between fixed steps), as the physics world takes them. Data names them flat; the pose,
    /// owner id and name are filled in when the body is made.
    physics::BodyDesc desc;

    /// m/s.
    Vec3 velocity() const;
    void SetVelocity(const Vec3& v);
    /// rad/s, world axes.
    Vec3 angularVelocity() const;
    void SetAngularVelocity(const Vec3& v);
    /// World position and rotation of the body as of the last step.
    Vec3 position() const;
    Quat rotation() const;
    Vec3 GetPointVelocity(const Vec3& worldPoint) const;

    void AddForce(const Vec3& force, physics::ForceMode mode = physics::ForceMode::Force);
    void AddForceAtPosition(const Vec3& force, const Vec3& worldPoint,
                            physics::ForceMode mode = physics::ForceMode::Force);
    void AddTorque(const Vec3& torque, physics::ForceMode mode = physics::ForceMode::Force);
    void AddExplosionForce(float force, const Vec3& position, float radius, float upwardsModifier = 0.0f,
                           physics::ForceMode mode = physics::ForceMode::Force);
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
    /// What the physics world was last given, so each step sends only what game code changed.
    physics::BodyDesc applied_;
    Vec3 writtenPosition_;
    Quat writtenRotation_;
};

} // namespace kestrel
