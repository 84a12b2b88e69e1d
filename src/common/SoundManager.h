#pragma once
// A random-clip sound player beside an audio source (footsteps, hostile barks): each sound it plays is
// also noise that hostiles within `soundRange` turn towards, when the object has a SoundCamshakeRadius.
// It can also play once when the operator first comes near.
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace kestrel {

class AudioSource;
class Transform;
template <class T> class TypeInfo;

class SoundManager final : public Component {
public:
    /// The source on this object, found on creation.
    Ref<AudioSource> aud;
    /// Clip names to pick from.
    std::vector<std::string> clips;
    /// Metres of the hostile alert each sound raises.
    float soundRange = 2.0f;
    /// The radius effects on this object (what declares "SoundAlert"), found on creation; none means
    /// the sounds alert nobody.
    Ref<Component> soundcam;
    /// Play the source's clip once when `player` (the operator's object) comes within 4 m.
    bool PlayNearPlayer = false;
    Ref<Transform> player;
    /// The proximity sound has played.
    bool soundPlayed = false;

    void Awake() override;
    void Update() override;
    static void Reflect(TypeInfo<SoundManager>& t);

    /// Plays one of `clips` at random and raises the alert.
    void PlaySound();
};

} // namespace kestrel
