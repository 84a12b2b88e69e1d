/*
 * Moves the operator by writing its transform while the component is enabled, with the capsule off
 * and the rigidbody kinematic. OnEnable finds the body, capsule and view that Update and OnDisable
 * then work on, so it has to run before them. OnDisable switches the capsule on and leaves the
 * body dynamic and at rest.
 */
#include "player/PlayerNoclip.h"

#include "platform/core/FieldCodec.h"
#include "platform/core/World.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Camera.h"
#include "player/Player.h"

namespace kestrel {

void PlayerNoclip::Reflect(TypeInfo<PlayerNoclip>& t) { t.field("speed", &PlayerNoclip::speed).doc("metres per second"); }

void PlayerNoclip::OnEnable() {
    body_.Reset(GetComponent<Rigidbody>());
    capsule_.Reset(GetComponent<CapsuleCollider>());
    const Player* player = GetComponent<Player>();
    Camera* camera = player ? player->cam.get() : nullptr;
    // Without a player camera, flight follows this object's own axes.
    view_.Reset(camera ? &camera->transform() : &transform());
    if (CapsuleCollider* c = capsule_.get()) c->SetEnabled(false);
    if (Rigidbody* b = body_.get()) {
        b->SetVelocity(Vec3{});
        b->desc.isKinematic = true;
    }
}

void PlayerNoclip::OnDisable() {
    if (CapsuleCollider* c = capsule_.get()) c->SetEnabled(true);
    if (Rigidbody* b = body_.get()) {
        b->desc.isKinematic = false;
        b->SetVelocity(Vec3{});
    }
}

void PlayerNoclip::Update() {
    const InputState& in = world().input();
    // The operator's own step makes the body dynamic again each frame; this runs after it.
    if (Rigidbody* b = body_.get()) b->desc.isKinematic = true;
    const Transform* view = view_.get();
    if (!view) return;
    Vec3 move = view->forward() * in.GetAxisRaw("Vertical") + view->right() * in.GetAxisRaw("Horizontal");
    if (in.GetKey(KeyCode::Space)) move = move + Vec3::Up();
    if (in.GetKey(KeyCode::LeftControl)) move = move - Vec3::Up();
    const float fast = in.GetKey(KeyCode::LeftShift) ? 3.0f : 1.0f;
    // At speed 8 with Left Shift held, one axis at full over a 0.02 s frame moves 8 * 3 * 0.02 =
    // 0.48 m.
    transform().SetPosition(transform().position() + move * (speed * fast * world().time().deltaTime()));
}

} // namespace kestrel
