/*
 * Flies an object with keyboard and mouse by feeding input to a FlyCamera and writing its pose
 * back to the transform. Start() takes over the object's pose, so it has to run before the first
 * Update().
 */
#include "platform/render/FreeFlyCamera.h"

#include "platform/core/Reflect.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"

namespace kestrel {

void FreeFlyCamera::Reflect(TypeInfo<FreeFlyCamera>& t) {
    t.field("speed", &FreeFlyCamera::speed).doc("metres per second");
    t.field("fastMultiplier", &FreeFlyCamera::fastMultiplier).doc("with Shift held");
    t.field("lookSensitivity", &FreeFlyCamera::lookSensitivity).doc("degrees per unit of mouse axis");
    t.field("alwaysLook", &FreeFlyCamera::alwaysLook).doc("look without holding the right button");
}

void FreeFlyCamera::Start() {
    fly_.position = transform().position();
    fly_.LookAlong(transform().rotation());
}

void FreeFlyCamera::Update() {
    const InputState& in = world().input();
    FlyInput f;
    auto axis = [&](KeyCode pos, KeyCode neg) { return (in.GetKey(pos) ? 1.0f : 0.0f) - (in.GetKey(neg) ? 1.0f : 0.0f); };
    // Holding W and UpArrow gives 2, but FlyCamera normalises any move longer than 1, so doubled
    // keys add no speed.
    f.forward = axis(KeyCode::W, KeyCode::S) + axis(KeyCode::UpArrow, KeyCode::DownArrow);
    f.right = axis(KeyCode::D, KeyCode::A) + axis(KeyCode::RightArrow, KeyCode::LeftArrow);
    f.up = std::clamp(axis(KeyCode::E, KeyCode::Q) + axis(KeyCode::Space, KeyCode::LeftControl), -1.0f, 1.0f);
    f.fast = in.GetKey(KeyCode::LeftShift) || in.GetKey(KeyCode::RightShift);
    if (alwaysLook || in.GetKey(KeyCode::Mouse1)) {
        // "Mouse Y" grows upward; pitch grows looking down.
        f.lookX = in.GetAxis("Mouse X");
        f.lookY = -in.GetAxis("Mouse Y");
    }
    // Copied every frame, so changes to the public settings apply at once.
    fly_.speed = speed;
    fly_.fastMultiplier = fastMultiplier;
    fly_.sensitivity = lookSensitivity;
    // Someone else moved the camera (a cutscene, a teleport): fly on from there.
    if ((transform().position() - fly_.position).SqrMagnitude() > 1e-8f) fly_.position = transform().position();
    fly_.Update(f, world().time().unscaledDeltaTime());
    // Rotation comes from fly_'s own yaw and pitch, so unlike a move of over 0.1 mm, a turn made
    // elsewhere is overwritten here.
    transform().SetPositionAndRotation(fly_.position, fly_.Rotation());
}

} // namespace kestrel
