#pragma once
#include <string>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioMixer.h"
#include "platform/core/Component.h"

namespace kestrel {

template <class T> class TypeInfo;
class AudioService;

/// Plays clips from the world's AudioService at this object's position. Without an AudioService in
/// the world it does nothing, so gameplay runs the same with or without sound.
class AudioSource final : public Component {
public:
    std::string clip;             ///< stock or loaded clip name ("Shot/Rifle")
    std::string group = "Effects"; ///< mixer group
    bool playOnAwake = false; ///< start playing `clip` whenever the component is enabled
    /// Volume, pitch, looping, spatial blend and distances as the mixer takes them (data names them
    /// flat); the clip, position and group index are filled in from the fields above each frame.
    SourceSettings settings;

    static void Reflect(TypeInfo<AudioSource>& t);

    /// Plays `clip` from the start (restarting it if it was playing).
    void Play();
    void Stop();
    bool isPlaying() const;
    /// Plays another clip once over whatever this source plays; `volumeScale` multiplies `volume`.
    void PlayOneShot(const std::string& clipName, float volumeScale = 1.0f);
    /// The mixer source behind this component; 0 until it first plays.
    SourceId sourceId() const { return id_; }

    /// Copies the fields and the object's position into the mixer (the service calls it each frame).
    void PushSettings(AudioService& service);

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    void PlayOneShotByName(const std::string& clipName) { PlayOneShot(clipName); }
    AudioService* Audio() const;
    /// The mixer source, created on first use; 0 without a service.
    SourceId Ensure(AudioService& service);

    SourceId id_ = 0;
    /// The clip of the last lookup; its name tells whether `clip` has changed since.
    ClipPtr loaded_;
    /// The name of the last lookup when it found nothing.
    std::string missingName_;
};

} // namespace kestrel
