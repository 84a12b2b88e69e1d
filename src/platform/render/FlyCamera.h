#pragma once
// Free-flying camera motion (WASD plus mouse look) for viewers and the greybox before an operator
// exists. Pure maths; whoever owns the input feeds it.
#include "platform/math/Quat.h"

namespace kestrel {

struct FlyInput {
    float forward = 0.0f; ///< -1..1 (S..W)
    float right = 0.0f;   ///< -1..1 (A..D)
    float up = 0.0f;      ///< -1..1 (Q/Ctrl..E/Space)
    float lookX = 0.0f;   ///< mouse motion this frame, pixels
    float lookY = 0.0f;
    bool fast = false;    ///< Shift
};

struct FlyCamera {
    Vec3 position;
    float yaw = 0.0f;          ///< degrees, positive turns right
    float pitch = 0.0f;        ///< degrees, positive looks down; held within +-89
    float speed = 4.0f;        ///< metres per second
    float fastMultiplier = 3.0f;
    float sensitivity = 0.12f; ///< degrees per pixel

    Quat Rotation() const { return Quat::Euler(pitch, yaw, 0.0f); }
    void Update(const FlyInput& in, float dt) {
        yaw += in.lookX * sensitivity;
        pitch = Clamp(pitch + in.lookY * sensitivity, -89.0f, 89.0f);
        const Quat rot = Rotation();
        Vec3 move = rot * Vec3::Forward() * in.forward + rot * Vec3::Right() * in.right + Vec3::Up() * in.up;
        if (move.SqrMagnitude() > 1.0f) move.Normalize();
        position += move * (speed * (in.fast ? fastMultiplier : 1.0f) * dt);
    }
    /// Starts looking along `rotation` (roll dropped).
    void LookAlong(const Quat& rotation) {
        Vec3 f = rotation * Vec3::Forward();
        yaw = std::atan2(f.x, f.z) * kRad2Deg;
        pitch = -std::asin(Clamp(f.y, -1.0f, 1.0f)) * kRad2Deg;
    }
};

} // namespace kestrel
