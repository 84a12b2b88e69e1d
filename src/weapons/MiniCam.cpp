#include "weapons/MiniCam.h"

#include "common/MissionHub.h"
#include "common/PeerAuthority.h"
#include "platform/core/Reflect.h"
#include "platform/core/World.h"
#include "platform/net/NetworkView.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Collision.h"
#include "platform/physics/PhysicsService.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Camera.h"
#include "player/Player.h"

namespace kestrel {

namespace {

/// Metres the camera sits out from the point where it met the wall.
constexpr float kStandOff = 0.1f;
/// Metres ahead of its centre the camera's edge reaches.
constexpr float kReach = 0.06f;
/// Degrees of turn per unit of look input, and how quickly the view follows (per second).
constexpr float kLookScale = 2.0f;
constexpr float kLookFollow = 20.0f;

} // namespace

void MiniCam::Reflect(TypeInfo<MiniCam>& t) {
    using T = MiniCam;
    t.field("isactive", &T::isactive);
    t.field("cam", &T::cam);
    t.field("rb", &T::rb);
    t.field("hitpoint", &T::hitpoint);
    t.field("hitSurface", &T::hitSurface);
    t.field("pv", &T::pv);
    t.invokable("DestroyMinicam", &T::DestroyMinicam);
}

void MiniCam::Awake() {
    isactive = false;
    if (!pv) pv = GetComponent<net::NetworkView>();
    if (!rb) rb = GetComponent<Rigidbody>();
    m = world().FindObjectOfType<MissionHub>();
    player = Player::LocalIn(world());
    if (Camera* c = cam.get()) {
        c->depth = -1.0f;
        c->gameObject().SetActive(false);
    }
}

bool MiniCam::IsMine() const {
    return ActsHere(pv.get());
}

void MiniCam::FixedUpdate() {
    // A throw covers 0.4 m a step, more than a wall is thick: the camera looks ahead along its flight
    // for the wall it is about to meet, rather than waiting for a contact from inside the wall.
    Rigidbody* body = rb.get();
    const MissionHub* hub = m.get();
    auto* physics = world().GetService<PhysicsService>();
    if (hitSurface || !body || body->desc.isKinematic || !hub || !physics) return;
    const Vec3 v = body->velocity();
    const float step = v.Magnitude() * world().time().fixedDeltaTime();
    if (step < 1e-4f) return;
    RaycastHit hit;
    if (physics->Raycast(transform().position(), v, hit, step + kReach, hub->WallFloorGlassAllSolids) && hit.collider &&
        hit.collider->gameObject().CompareTag("Wall"))
        Stick(hit.point, hit.normal);
}

void MiniCam::OnCollisionEnter(const Collision& collision) {
    if (hitSurface || !collision.gameObject || !collision.gameObject->CompareTag("Wall")) return;
    // The contact normal points out of the wall, toward the camera.
    Stick(collision.contact.point, collision.contact.normal);
}

void MiniCam::Stick(const Vec3& point, const Vec3& normal) {
    hitSurface = true;
    hitpoint = point;
    transform().SetRotation(Quat::LookRotation(normal, Vec3::Up()));
    transform().SetPosition(hitpoint + transform().forward() * kStandOff);
    if (Rigidbody* body = rb.get()) body->desc.isKinematic = true;
}

void MiniCam::Update() {
    if (!ShowView(rb.get(), IsMine(), cam.get())) return;
    const InputState& in = world().input();
    Transform& view = cam.get()->transform(); // ShowView saw it there
    const Quat target = view.rotation() * Quat::Euler({-kLookScale * in.GetAxisRaw("Mouse Y"),
                                                       kLookScale * in.GetAxisRaw("Mouse X"), 0.0f});
    view.SetRotation(Quat::Slerp(view.rotation(), target, world().time().deltaTime() * kLookFollow));
}

void MiniCam::DestroyMinicam() {
    if (!IsMine() || gameObject().destroyPending()) return;
    if (MissionHub* hub = m.get()) hub->NotificationOpen("Minicam Destroyed", 2.0f);
    if (Player* p = player.get()) {
        p->ForceGetOutDrone();
        p->MinicamActive = false;
    }
    isactive = false;
    NetworkDestroy(gameObject());
}

} // namespace kestrel
