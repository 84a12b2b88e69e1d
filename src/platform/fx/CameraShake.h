#pragma once
// A camera-shake instance on a game object (put it on the camera or a rig between body and camera):
// shakes started on it move the object's local pose each LateUpdate and leave it where it was when
// they end. Other code may move the object meanwhile; the shake only adds its own offset.
#include "platform/core/Component.h"
#include "platform/fx/CameraShaker.h"

namespace kestrel {

template <class T> class TypeInfo;

class CameraShake final : public Component {
public:
    Vec3 defaultPositionInfluence{0.15f, 0.15f, 0.15f}; ///< metres per unit of magnitude
    Vec3 defaultRotationInfluence{1, 1, 1};             ///< degrees per unit of magnitude
    bool unscaledTime = false;                          ///< keep shaking while the game is paused

    CameraShaker::Id ShakeOnce(float magnitude, float roughness, float fadeIn, float fadeOut);
    CameraShaker::Id ShakeOnce(float magnitude, float roughness, float fadeIn, float fadeOut, const Vec3& positionInfluence,
                               const Vec3& rotationInfluence);
    CameraShaker::Id StartShake(float magnitude, float roughness, float fadeIn);
    bool StopShake(CameraShaker::Id id, float fadeOut = -1.0f) { return shaker_.StopShake(id, fadeOut); }
    void StopAll(float fadeOut = -1.0f) { shaker_.StopAll(fadeOut); }
    CameraShaker& shaker() { return shaker_; }

    void Awake() override;
    void LateUpdate() override;
    void OnDisable() override;
    static void Reflect(TypeInfo<CameraShake>& t);

private:
    void ShakeOnceByName(float magnitude, float roughness, float fadeIn, float fadeOut) {
        ShakeOnce(magnitude, roughness, fadeIn, fadeOut);
    }
    void Remove();
    CameraShaker shaker_;
    Vec3 appliedPosition_;
    Quat appliedRotation_;
};

} // namespace kestrel
