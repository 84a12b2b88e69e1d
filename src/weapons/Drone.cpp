/*
 * Steers the drone on the peer that acts for it and ends its life there. Awake fills in missing
 * references and switches the camera's object off; from then on each Update asks ShowView whether
 * to go on, and only then turns the body and lets Drive push it. DestroyDrone takes the operator
 * out of the view before the object is destroyed over the network.
 */
#include "weapons/Drone.h"

#include <cmath>

#include "common/DetectObstruction.h"
#include "common/MissionHub.h"
#include "common/PeerAuthority.h"
#include "platform/core/Reflect.h"
#include "platform/core/World.h"
#include "platform/net/NetworkView.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Camera.h"
#include "player/Player.h"

namespace kestrel {

namespace {

/// Input beyond which the drone is pushed: forward and back, and sideways (stiffer, so a forward
/// push with a little drift stays straight).
constexpr float kDriveDeadZone = 0.3f;
constexpr float kStrafeDeadZone = 0.5f;
/// Speeds of a climb, metres per second forward and up.
constexpr float kClimbForward = 2.0f;
constexpr float kClimbUp = 2.0f;

} // namespace

void Drone::Reflect(TypeInfo<Drone>& t) {
    using T = Drone;
    t.field("y_rotspeed", &T::y_rotspeed).doc("degrees per unit of look input per frame");
    t.field("isactive", &T::isactive);
    t.field("dronecam", &T::dronecam);
    t.field("drone_speed", &T::drone_speed);
    t.field("rb", &T::rb);
    t.field("wallforward", &T::wallforward);
    t.field("wall", &T::wall);
    t.field("pv", &T::pv);
    t.invokable("DestroyDrone", &T::DestroyDrone);
}

void Drone::Awake() {
    isactive = false;
    // References set in the scene are kept; only empty ones are looked up on the drone's own
    // object.
    if (!pv) pv = GetComponent<net::NetworkView>();
    if (!rb) rb = GetComponent<Rigidbody>();
    m = world().FindObjectOfType<MissionHub>();
    player = Player::LocalIn(world());
    if (Camera* c = dronecam.get()) c->gameObject().SetActive(false);
}

bool Drone::IsMine() const {
    return ActsHere(pv.get());
}

void Drone::Update() {
    if (!ShowView(rb.get(), IsMine(), dronecam.get())) return;
    transform().Rotate(Vec3::Up(), world().input().GetAxisRaw("Mouse X") * y_rotspeed, Space::Self);
    Drive(world().time().deltaTime());
}

void Drone::Drive(float dt) {
    Rigidbody* body = rb.get();
    if (!body) return;
    const InputState& in = world().input();
    float h = in.GetAxisRaw("Horizontal"), v = in.GetAxisRaw("Vertical");
    // Input longer than 1 is cut back to length 1, so a diagonal is no faster than straight ahead:
    // 1 and 1 become about 0.71 each, which still passes both dead zones.
    const float length = std::sqrt(h * h + v * v);
    if (length > 1.0f) {
        h /= length;
        v /= length;
    }
    const Transform& t = transform();
    const float push = dt * drone_speed * 0.5f;
    if (v > kDriveDeadZone) {
        body->AddForce(t.TransformDirection({0.0f, 0.0f, push * std::fabs(v)}));
        // A step low enough to climb and nothing taller behind it: up it goes.
        const DetectObstruction* low = wall.get();
        const DetectObstruction* high = wallforward.get();
        // The velocity is replaced, not added to, so a climb lasting many frames stays at the same
        // speed. Without a low volume there is no climb, while a missing high one counts as clear.
        if (low && low->Obstruction && !(high && high->Obstruction))
            body->SetVelocity(t.forward() * kClimbForward + Vec3::Up() * kClimbUp);
    }
    if (v < -kDriveDeadZone) body->AddForce(t.TransformDirection({0.0f, 0.0f, -push * std::fabs(v)}));
    if (h > kStrafeDeadZone) body->AddForce(t.TransformDirection({push * std::fabs(h), 0.0f, 0.0f}));
    if (h < -kStrafeDeadZone) body->AddForce(t.TransformDirection({-push * std::fabs(h), 0.0f, 0.0f}));
}

void Drone::DestroyDrone() {
    // A second call before the object is gone stops here, so the notice and the exit from the view
    // happen once.
    if (!IsMine() || gameObject().destroyPending()) return;
    if (MissionHub* hub = m.get()) hub->NotificationOpen("Drone Destroyed", 2.0f);
    if (Player* p = player.get()) {
        p->ForceGetOutDrone();
        p->DroneActive = false;
    }
    isactive = false;
    NetworkDestroy(gameObject());
}

} // namespace kestrel
