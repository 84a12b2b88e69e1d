#pragma once
// Software mixer: every voice is resampled, attenuated and panned into one stereo float buffer.
// It runs on the game thread in a fixed voice order with plain float maths, so the same calls
// always produce the same samples (recorded runs compare byte for byte).
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/math/Quat.h"
#include "platform/math/Vec3.h"

namespace kestrel {

/// Handle of a mixer source; 0 is no source.
using SourceId = uint32_t;

/// What a source plays and how. Positions in metres, world space.
struct SourceSettings {
    ClipPtr clip;
    float volume = 1.0f; ///< linear gain, 0..1
    float pitch = 1.0f;  ///< playback speed factor; 2 plays an octave up and twice as fast
    bool loop = false;
    float spatialBlend = 0.0f; ///< 0 = flat (no attenuation or panning), 1 = fully positional
    Vec3 position;
    float minDistance = 1.0f;   ///< metres within which the source plays at full volume
    float maxDistance = 500.0f; ///< metres beyond which it is not heard
    int group = 0;              ///< mixer group index; 0 is "Master"
};

class AudioMixer {
public:
    explicit AudioMixer(int sampleRate = 48000);
    int sampleRate() const { return sampleRate_; }

    // --- Groups: volumes multiply down the chain of parents to Master ---
    /// Adds a group under `parent` (an existing group, else Master); returns its index. An existing
    /// name returns the existing group.
    int AddGroup(std::string name, float volume = 1.0f, std::string_view parent = "Master");
    /// Index of a group, or -1.
    int FindGroup(std::string_view name) const;
    void SetGroupVolume(int group, float volume);
    float GroupVolume(int group) const;
    /// The group's volume times every parent's.
    float EffectiveGroupVolume(int group) const;

    // --- Sources ---
    SourceId CreateSource();
    /// Stops the source and forgets it; its one-shots play out.
    void DestroySource(SourceId id);
    /// Live settings of a source (null for an unknown id); changes apply from the next Mix.
    SourceSettings* settings(SourceId id);
    /// Starts the source's clip from the beginning.
    void Play(SourceId id);
    void Stop(SourceId id);
    bool IsPlaying(SourceId id) const;
    /// Plays `clip` once with the source's current settings scaled by `volumeScale`, alongside
    /// whatever else it plays. Stop does not cut one-shots short.
    void PlayOneShot(SourceId id, ClipPtr clip, float volumeScale = 1.0f);
    /// A fire-and-forget sound at a position (or flat when spatialBlend is 0).
    void PlayOneShot(const SourceSettings& settings);
    /// Voices currently sounding (sources playing plus one-shots).
    size_t activeVoiceCount() const;

    // --- Listener ---
    void SetListener(const Vec3& position, const Quat& rotation);

    /// Gain for a positional source at `distance` metres: 1 up to minDistance, then falling as
    /// minDistance / distance (each doubling of distance is about -6 dB), and 0 from maxDistance on.
    static float Attenuation(float distance, float minDistance, float maxDistance);

    /// Writes `frames` stereo frames (interleaved left, right) into `out`, replacing its contents,
    /// and advances every voice. Samples are clamped to [-1, 1].
    void Mix(float* out, size_t frames);

private:
    struct Group {
        std::string name;
        float volume = 1.0f;
        int parent = -1;
    };
    struct Voice {
        SourceId owner = 0;  ///< source whose settings it follows; 0 for a detached one-shot
        bool main = false;   ///< the source's own clip (as opposed to a one-shot)
        SourceSettings settings; ///< used when detached
        ClipPtr clip;            ///< what it plays (a one-shot's own clip, not the source's)
        float scale = 1.0f;      ///< one-shot volume scale
        double cursor = 0.0; ///< position in clip frames
        float gainL = 0.0f, gainR = 0.0f;
        bool gainsSet = false;
        bool done = false;
    };
    struct Source {
        SourceId id = 0;
        SourceSettings settings;
    };

    const Source* FindSource(SourceId id) const;
    Source* FindSource(SourceId id) { return const_cast<Source*>(std::as_const(*this).FindSource(id)); }
    void Gains(const SourceSettings& s, float volumeScale, float& left, float& right) const;
    void Render(Voice& v, const SourceSettings& s, float* out, size_t frames) const;
    void RemoveMainVoice(SourceId id);

    int sampleRate_;
    std::vector<Group> groups_;
    std::vector<Source> sources_;
    std::vector<Voice> voices_;
    SourceId nextId_ = 1;
    Vec3 listenerPosition_;
    Quat listenerRotation_ = Quat::Identity();
};

} // namespace kestrel
