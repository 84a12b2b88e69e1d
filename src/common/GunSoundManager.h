#pragma once
// The pooled sound of one shot (pool slot 0): the taker sets `soundIndex` to its gun's sound, places
// and activates it; it plays that clip and goes back to the pool a second later.
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace kestrel {

class AudioSource;
template <class T> class TypeInfo;

class GunSoundManager final : public Component {
public:
    /// Clip names by a gun's sound index.
    std::vector<std::string> AllSounds;
    Ref<AudioSource> source;
    /// Which clip to play; set by the taker before activation.
    int32_t soundIndex = 0;

    void Awake() override;
    void OnEnable() override;
    void Update() override;
    static void Reflect(TypeInfo<GunSoundManager>& t);

    void DestroyAfter();
    /// Gives the source room for the longest clip name while the map loads, so that the first shot
    /// of each gun through a pooled copy copies its clip's name without allocating.
    void Prewarm();

private:
    /// The source's audible range as the scene set it, metres.
    float defaultMaxDistance_ = -1.0f;
    /// Seconds until it goes back. Counted each frame rather than scheduled, so that automatic fire
    /// adds nothing to the world's delayed calls.
    float left_ = 0.0f;
};

} // namespace kestrel
