#pragma once
// The optional body-camera look of the player's camera: a strong lens distortion and a screen glitch
// that flares while the gun fires and settles back when it stops. Off unless the "Effects" setting is 1.
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/render/PostProfile.h"

namespace kestrel {

class Player;
class PostEffects;
template <class T> class TypeInfo;

class FXController final : public Component {
public:
    /// The camera's full-screen effects; the lens distortion goes into its profile.
    Ref<PostEffects> post;
    /// The lens-distortion setting added to that profile (its axis multipliers become 0.8).
    LensDistortionSettings lens;
    /// The effects whose profile carries the glitch; the camera's own when unset.
    Ref<PostEffects> glitch;
    /// Glitch strength, 0.15..0.6 once running; the scene gives its start.
    float glitchValue = 0.15f;
    /// Glitch strength lost per second while the gun is quiet.
    float decreaseRateGlitch = 0.5f;
    /// The "Effects" setting read at start: 1 body-camera look, 0 none.
    int32_t fx = 0;
    Ref<Player> player;

    void Start() override;
    void Update() override;
    static void Reflect(TypeInfo<FXController>& t);

private:
    PostEffects* Glitch() const;
};

} // namespace kestrel
