#pragma once
// The mission's shared named-sound player (vaults, the hook, drawing and holstering, ambience, level
// events, reloads): each named sound gets a source of its own on this object, routed to one mixer
// group, and every play varies its volume and pitch a little so repeats do not sound canned.
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace kestrel {

class AudioSource;
template <class T> class TypeInfo;

/// One named sound of the AudioManager.
struct Sound {
    /// The name it is played by.
    std::string name;
    /// Clip name.
    std::string clip;
    /// Base volume, 0..1.
    float volume = 0.75f;
    /// Relative spread of the volume: each play is within ± half of it.
    float volumeVariance = 0.1f;
    /// Base playback speed factor.
    float pitch = 1.0f;
    /// Relative spread of the pitch: each play is within ± half of it.
    float pitchVariance = 0.1f;
    bool loop = false;
    /// Created with the manager.
    Ref<AudioSource> source;

    static void Reflect(TypeInfo<Sound>& t);
};

class AudioManager final : public Component {
public:
    std::vector<Sound> sounds;
    /// Mixer group every sound plays through.
    std::string mixerGroup = "Effects";

    void Awake() override;
    static void Reflect(TypeInfo<AudioManager>& t);

    /// Plays (or restarts) the first sound of that name; warns when there is none.
    void Play(const std::string& name);
    void Stop(const std::string& name);
    /// The first sound of that name, or null.
    Sound* Find(std::string_view name);
};

} // namespace kestrel
