#pragma once
// The thrown drone: a small ground robot with a camera. While its owner looks through it the drone
// takes the look and move inputs (yaw from "Mouse X", pushes from "Horizontal" and "Vertical") and
// climbs a step it is driven against. Other peers see the owner's copy move; only the owner removes it.
#include "common/RemoteCamera.h"
#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"

namespace kestrel {

class Camera;
class DetectObstruction;
class MissionHub;
class Player;
class Rigidbody;
template <class T> class TypeInfo;
namespace net {
class NetworkView;
}

class Drone final : public RemoteCamera {
public:
    /// Degrees of yaw per unit of "Mouse X" per frame.
    float y_rotspeed = 2.0f;
    Ref<Camera> dronecam;
    /// Push per unit of input, scaled by the frame time and halved.
    float drone_speed = 600.0f;
    Ref<Rigidbody> rb;
    /// Volumes ahead of the drone: `wall` low (something to climb), `wallforward` higher (too tall).
    Ref<DetectObstruction> wallforward, wall;
    /// This peer's operator.
    Ref<Player> player;
    Ref<net::NetworkView> pv;
    Ref<MissionHub> m;

    /// "Drone Destroyed": the owner's view ends and the drone goes on every peer.
    void DestroyDrone();
    void Remove() override { DestroyDrone(); }

    void Awake() override;
    void Update() override;
    static void Reflect(TypeInfo<Drone>& t);

private:
    void Drive(float dt);
    bool IsMine() const;
};

} // namespace kestrel
