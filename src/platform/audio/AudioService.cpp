/*
 * Drives the mixer once per frame and passes its output on to a sound device, a recording, or
 * both. OnFrameEnd first copies the listener and source state from the scene into the mixer, then
 * works out how many frames to mix, mixes them and hands the same buffer to each open output.
 * Without either output it still mixes at the pace of frame time, so voices advance and end as
 * usual.
 */
#include "platform/audio/AudioService.h"

#include <cmath>

#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/ClipSynth.h"
#include "platform/audio/SdlAudioOutput.h"
#include "platform/core/Log.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"

namespace kestrel {

AudioService::AudioService(AudioOptions options) : options_(std::move(options)), mixer_(options_.sampleRate) {
    for (const char* group : {"Effects", "Weapons", "Voice", "UI", "Music"}) mixer_.AddGroup(group);
    AddStockClips(clips_, mixer_.sampleRate());
    if (options_.device) {
        device_ = std::make_unique<SdlAudioOutput>();
        // A device that fails to open is dropped, and the service carries on without one.
        if (!device_->Open(mixer_.sampleRate())) device_.reset();
    }
    if (!options_.recordFile.empty() && wav_.Open(options_.recordFile, mixer_.sampleRate()))
        log::Info("Audio: recording to {}", options_.recordFile.string());
}

AudioService::~AudioService() = default;

// Unknown names map to 0, the Master group, so a misspelt group is still heard.
int AudioService::GroupIndex(std::string_view name) const {
    int g = mixer_.FindGroup(name);
    return g < 0 ? 0 : g;
}

bool AudioService::PlayClipAtPoint(std::string_view clip, const Vec3& position, float volume, std::string_view group,
                                   float minDistance) {
    SourceSettings s;
    s.clip = clips_.Find(clip);
    if (!s.clip) {
        log::Warning("Audio: no clip named \"{}\"", clip);
        return false;
    }
    s.volume = volume;
    s.spatialBlend = 1.0f;
    s.position = position;
    s.minDistance = minDistance;
    s.group = GroupIndex(group);
    mixer_.PlayOneShot(s);
    return true;
}

bool AudioService::deviceOpen() const { return device_ && device_->isOpen(); }

void AudioService::SyncScene(World& world) {
    // One walk for the listener and the sources, into kept storage: this runs every frame.
    AudioListener* listener = nullptr;
    sources_.clear();
    world.VisitObjects([this, &listener](GameObject& go) {
        if (!go.activeInHierarchy()) return;
        // The first listener in visit order wins; inactive objects were skipped above.
        if (!listener) listener = go.GetComponent<AudioListener>();
        go.GetComponents(sources_);
    });
    // Without a listener the mixer keeps the last position and rotation it was given.
    if (listener) mixer_.SetListener(listener->transform().position(), listener->transform().rotation());
    for (AudioSource* source : sources_) source->PushSettings(*this);
}

void AudioService::OnFrameEnd(World& world) {
    SyncScene(world);
    // Frame time counted in whole microseconds: 0.02f is a hair under 0.02 s, and exact float
    // products would lose a sample every frame or so; integers keep the pace exact forever.
    owedMicroFrames_ += static_cast<uint64_t>(std::llround(world.time().unscaledDeltaTime() * 1e6)) *
                        static_cast<uint64_t>(mixer_.sampleRate());
    // At 48000 Hz a frame of 16667 microseconds owes 800016000, which gives 800 frames now and
    // carries 16000 over to the next.
    auto nominal = static_cast<size_t>(owedMicroFrames_ / 1000000u);
    owedMicroFrames_ %= 1000000u;
    // A recording is paced by frame time; a live device by how much it has left queued.
    size_t frames = nominal;
    // While recording, the nominal count holds even with a device open, so the file's length
    // follows frame time and not the device queue.
    if (!recording() && deviceOpen()) frames = device_->FramesWanted(nominal);
    if (frames == 0) return;
    // Sized to exactly this block, because the peak scan below reads the whole buffer.
    buffer_.resize(frames * 2);
    mixer_.Mix(buffer_.data(), frames);
    // A running maximum over all blocks; Mix has already clamped the samples, so it stays at or
    // below 1 unless it began higher.
    for (float s : buffer_) peak_ = std::max(peak_, std::fabs(s));
    framesMixed_ += frames;
    if (recording()) wav_.Write(buffer_.data(), frames);
    if (deviceOpen()) device_->Submit(buffer_.data(), frames);
}

void AudioService::OnQuit(World&) {
    if (recording()) {
        // The length is logged before the file is closed: 96000 frames at 48000 Hz read as 2.00 s.
        log::Info("Audio: recorded {:.2f} s to {}", static_cast<double>(wav_.framesWritten()) / mixer_.sampleRate(),
                  options_.recordFile.string());
        wav_.Close();
    }
    if (device_) device_->Close();
}

AudioService& AttachAudio(World& world, const AudioOptions& options) {
    return world.AddService<AudioService>(options);
}

} // namespace kestrel
