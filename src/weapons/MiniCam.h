#pragma once
// The thrown wall camera: it flies until it meets a surface tagged "Wall", sticks there looking out of
// it, and can be looked through; while its owner looks, "Mouse X" and "Mouse Y" turn the view. Shots
// from its owner's gun destroy it; other peers' copies follow the owner's and are never removed there.
#include "common/RemoteCamera.h"
#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"
#include "platform/math/Vec3.h"

namespace kestrel {

class Camera;
class MissionHub;
class Player;
class Rigidbody;
template <class T> class TypeInfo;
namespace net {
class NetworkView;
}

class MiniCam final : public RemoteCamera {
public:
    Ref<Camera> cam;
    Ref<Rigidbody> rb;
    /// Where it stuck, world metres.
    Vec3 hitpoint;
    bool hitSurface = false;
    Ref<Player> player;
    Ref<net::NetworkView> pv;
    Ref<MissionHub> m;

    /// "Minicam Destroyed": the owner's view ends and the camera goes on every peer.
    void DestroyMinicam();
    void Remove() override { DestroyMinicam(); }

    void Awake() override;
    void FixedUpdate() override;
    void Update() override;
    void OnCollisionEnter(const Collision& collision) override;
    static void Reflect(TypeInfo<MiniCam>& t);

private:
    bool IsMine() const;
    /// Sticks to the surface at `point` with outward normal `normal`.
    void Stick(const Vec3& point, const Vec3& normal);
};

} // namespace kestrel
