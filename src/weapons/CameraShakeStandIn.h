#pragma once
// Stand-in for a camera-shake instance until the effects library's shake component is committed:
// keeps the last one-shot shake and counts them, without moving anything.
#include "platform/core/Component.h"

namespace kestrel {

template <class T> class TypeInfo;

class CameraShakeStandIn final : public Component {
public:
    int32_t shakes = 0;
    float lastMagnitude = 0.0f, lastRoughness = 0.0f, lastFadeIn = 0.0f, lastFadeOut = 0.0f;

    void ShakeOnce(float magnitude, float roughness, float fadeIn, float fadeOut) {
        ++shakes;
        lastMagnitude = magnitude;
        lastRoughness = roughness;
        lastFadeIn = fadeIn;
        lastFadeOut = fadeOut;
    }

    static void Reflect(TypeInfo<CameraShakeStandIn>& t);
};

} // namespace kestrel
