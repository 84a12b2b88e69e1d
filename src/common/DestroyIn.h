#pragma once
// Timed removal of one-shot objects (explosions, flashes): after `Timer_` seconds the object goes back
// to the pool, is destroyed, or, when networked, is removed on every peer by its owner. Meanwhile the
// audible radius of its sound shrinks linearly to nothing, so a blast fades out with its smoke.
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace kestrel {

class AudioSource;
template <class T> class TypeInfo;
namespace net {
class NetworkView;
}

class DestroyIn final : public Component {
public:
    /// Seconds of life.
    float Timer_ = 5.0f;
    /// Go back to the pool rather than be destroyed.
    bool DeactivateInstead = false;
    /// The sound on this object, if any (found when enabled).
    Ref<AudioSource> sound;
    /// That sound's audible radius at the start of this life, metres.
    float x = 0.0f;
    /// The object's network view, if any (found when enabled).
    Ref<net::NetworkView> pv;

    void OnEnable() override;
    void Update() override;
    static void Reflect(TypeInfo<DestroyIn>& t);

    void DestroyNow();

private:
    /// The radius as the scene set it, so a pooled object starts each life at full range.
    float sceneMaxDistance_ = -1.0f;
    /// Seconds left until "DestroyNow". Counted each frame rather than scheduled, so that one-shots
    /// taken at the rate of automatic fire add nothing to the world's delayed calls.
    float left_ = 0.0f;
    bool done_ = false;
};

} // namespace kestrel
