#pragma once
// Stand-in for the camera-shake utility until the effects issue brings it: keeps the influences the
// operator sets and counts one-shot shakes, without moving the camera.
#include "platform/core/Component.h"
#include "platform/math/Vec3.h"

namespace kestrel {

template <class T> class TypeInfo;

class StandInCameraShake final : public Component {
public:
    Vec3 DefaultPosInfluence{0.15f, 0.15f, 0.15f};
    Vec3 DefaultRotInfluence{1, 1, 1};
    int shakes = 0;
    float lastMagnitude = 0.0f, lastRoughness = 0.0f, lastFadeIn = 0.0f, lastFadeOut = 0.0f;

    void ShakeOnce(float magnitude, float roughness, float fadeIn, float fadeOut) {
        ++shakes;
        lastMagnitude = magnitude;
        lastRoughness = roughness;
        lastFadeIn = fadeIn;
        lastFadeOut = fadeOut;
    }

    static void Reflect(TypeInfo<StandInCameraShake>& t);
};

} // namespace kestrel
