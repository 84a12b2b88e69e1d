#pragma once
// The local operator as the mission controller drives it: the class health it starts with, the move
// from the start room onto a spawn of the map, its gun brought out for the mission, the camera the
// render distance sets, and the death of falling off the map. The operator itself (`Player`, in
// player/) derives from this, so the mission beside the features never includes them; the hub keeps
// it as `MissionHub::player`. The gestures that come with later steps (night vision, covering the
// eyes) go by name through common/ReflectedCalls.h instead.
#include <cstdint>

#include "common/OperatorKit.h"
#include "platform/core/Component.h"
#include "platform/math/Quat.h"
#include "platform/math/Vec3.h"

namespace kestrel {

class Animator;
class Camera;
class CameraShake;
class Rigidbody;

class MissionOperator : public Component {
public:
    /// Health its class starts the mission with.
    virtual void SetClassHealth(int32_t health) = 0;
    /// Takes the class's (or the developer's) gadget amounts and keys in place of its own.
    virtual void GiveKit(const OperatorKit& kit) = 0;
    /// The gadgets it has left and their keys, for the ability slots.
    virtual OperatorKit Kit() const = 0;
    /// Leaving the start room: ends any action under way and lets the drawn gun forget its last shot.
    virtual void LeaveStartRoom() = 0;
    /// Puts it on a spawn: at `position` (world metres), its body stopped, its look turned to `rotation`.
    virtual void PlaceAt(const Vec3& position, const Quat& rotation) = 0;
    /// Brings the drawn gun out for the mission (its draw and sound); nothing without a gun.
    virtual void ReadyGun() = 0;
    /// The first-person camera, whose far clip follows the render distance; null without one.
    virtual Camera* ViewCamera() const = 0;
    /// Fell off the map: the fall's damage, back on the last safe ground.
    virtual void DieOutOfBounds() = 0;

    // What a map's scripted events move and shake: a lurching floor lifts the body, a swaying deck
    // leans the view. Null when the operator has no such part.
    virtual Rigidbody* Body() const { return nullptr; }
    /// The view's own shake and the one its damage uses: a map shakes both at once.
    virtual CameraShake* ViewShake() const { return nullptr; }
    virtual CameraShake* DamageShake() const { return nullptr; }
    virtual Animator* LeanAnimator() const { return nullptr; }
    /// A lift is no fall: forgets the time spent airborne so the landing does no damage.
    virtual void ForgetFall() {}
};

} // namespace kestrel
