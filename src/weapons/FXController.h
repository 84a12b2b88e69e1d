#pragma once
// The optional body-camera look of the player's camera: a strong lens distortion and a screen glitch
// that flares while the gun fires and settles back when it stops. Off unless the "Effects" setting is 1.
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace kestrel {

class GlitchStandIn;
class OperatorStandIn;
class PostVolumeStandIn;
template <class T> class TypeInfo;

class FXController final : public Component {
public:
    /// The camera's post-processing volume.
    Ref<PostVolumeStandIn> post;
    /// The analogue-glitch screen effect.
    Ref<GlitchStandIn> glitch;
    /// Glitch strength, 0.15..0.6 once running; the scene gives its start.
    float glitchValue = 0.15f;
    /// Glitch strength lost per second while the gun is quiet.
    float decreaseRateGlitch = 0.5f;
    /// The "Effects" setting read at start: 1 body-camera look, 0 none.
    int32_t fx = 0;
    Ref<OperatorStandIn> player;

    void Start() override;
    void Update() override;
    static void Reflect(TypeInfo<FXController>& t);
};

} // namespace kestrel
