#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/audio/AudioMixer.h"
#include "platform/audio/ClipLibrary.h"
#include "platform/audio/WavWriter.h"
#include "platform/core/Service.h"

namespace kestrel {

class AudioSource;
class SdlAudioOutput;

struct AudioOptions {
    /// Open the default audio device (none present: the game runs silent).
    bool device = true;
    /// When set, every mixed frame also goes into this WAV file, paced by frame time rather than by
    /// the device, so a headless run records exactly what its frames would have sounded like.
    std::filesystem::path recordFile;
    /// Frames per second of the mix, the device and the recording.
    int sampleRate = 48000;
};

/// The world's sound: the stock clips, the mixer and its outputs. Once a frame, after every
/// component has run, it copies the listener's and sources' poses into the mixer and mixes the
/// frame's share of audio.
class AudioService final : public Service {
public:
    explicit AudioService(AudioOptions options = {});
    ~AudioService() override;

    AudioMixer& mixer() { return mixer_; }
    ClipLibrary& clips() { return clips_; }
    const ClipLibrary& clips() const { return clips_; }
    /// Mixer group by name; unknown names play through Master.
    int GroupIndex(std::string_view name) const;

    /// Plays a clip once at a world position, tied to no object (a blast whose grenade is already
    /// gone). Fully positional, attenuated from `minDistance` metres. False for an unknown clip.
    bool PlayClipAtPoint(std::string_view clip, const Vec3& position, float volume = 1.0f,
                         std::string_view group = "Effects", float minDistance = 1.0f);

    bool deviceOpen() const;
    bool recording() const { return wav_.isOpen(); }
    /// Stereo frames mixed since start.
    uint64_t framesMixed() const { return framesMixed_; }
    /// Loudest absolute sample mixed so far, in [0, 1].
    float peak() const { return peak_; }

    void OnFrameEnd(World& world) override;
    /// Finishes the recording so the file is complete even if the process ends right after.
    void OnQuit(World& world) override;

private:
    void SyncScene(World& world);

    AudioOptions options_;
    AudioMixer mixer_;
    ClipLibrary clips_;
    std::unique_ptr<SdlAudioOutput> device_;
    WavWriter wav_;
    std::vector<float> buffer_;
    std::vector<AudioSource*> sources_; ///< this frame's sources, kept so the sync does not allocate
    uint64_t owedMicroFrames_ = 0; ///< frames times 10^6 not yet mixed, carried so time never drifts
    uint64_t framesMixed_ = 0;
    float peak_ = 0.0f;
};

/// Adds an AudioService to the world (before any scene plays sound) and returns it.
AudioService& AttachAudio(World& world, const AudioOptions& options = {});

} // namespace kestrel
