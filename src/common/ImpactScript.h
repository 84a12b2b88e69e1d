#pragma once
// A bullet's mark on a wall (pool slot 2): plays one of its impact sounds when shown and leaves after
// `despawnTimer` seconds, back to the pool or for good. The mark itself (decal, sparks) is drawn from
// the components beside it.
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace kestrel {

class AudioSource;
template <class T> class TypeInfo;

class ImpactScript final : public Component {
public:
    /// Seconds the mark stays.
    float despawnTimer = 10.0f;
    /// Go back to the pool rather than be destroyed (pooled marks).
    bool deactivateInstead = false;
    /// Clip names, one picked at random per impact.
    std::vector<std::string> impactSounds;
    Ref<AudioSource> audioSource;

    void OnEnable() override;
    void Update() override;
    static void Reflect(TypeInfo<ImpactScript>& t);

    void DespawnTimer();
    /// Gives the source room for the longest impact sound's name while the map loads, so that a
    /// pooled mark's first showing copies its sound's name without allocating.
    void Prewarm();

private:
    /// Seconds left of the mark. Counted each frame rather than scheduled, so that marks made at the
    /// rate of automatic fire add nothing to the world's delayed calls.
    float left_ = 0.0f;
};

} // namespace kestrel
