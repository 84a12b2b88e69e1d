#pragma once
// Stand-in for the camera's post-processing volume until the renderer's post effects are committed:
// only the lens-distortion setting the body-camera look adds to it.
#include "platform/core/Component.h"

namespace kestrel {

template <class T> class TypeInfo;

class PostVolumeStandIn final : public Component {
public:
    /// A lens-distortion setting is part of the profile.
    bool hasLens = false;
    float lensIntensity = 0.0f;
    float lensIntensityX = 1.0f;
    float lensIntensityY = 1.0f;

    void AddLens(float xMultiplier, float yMultiplier) {
        hasLens = true;
        lensIntensityX = xMultiplier;
        lensIntensityY = yMultiplier;
    }

    static void Reflect(TypeInfo<PostVolumeStandIn>& t);
};

} // namespace kestrel
