#pragma once
#include <cstddef>
#include <cstdint>

namespace kestrel {

/// Plays mixed stereo float frames on the default SDL audio device. The game pushes audio each frame
/// (no callback thread touches the mixer), keeping a short queue ahead of the device.
/// Without a usable device it stays closed, logs that once and swallows everything.
class SdlAudioOutput {
public:
    SdlAudioOutput() = default;
    ~SdlAudioOutput();
    SdlAudioOutput(const SdlAudioOutput&) = delete;
    SdlAudioOutput& operator=(const SdlAudioOutput&) = delete;

    /// True when a device opened at `sampleRate`.
    bool Open(int sampleRate);
    bool isOpen() const { return device_ != 0; }
    /// Frames to mix now to keep about `aheadFrames` queued; `nominal` is the frame's share of time.
    size_t FramesWanted(size_t nominal) const;
    void Submit(const float* stereo, size_t frames);
    void Close();

    /// Frames kept queued ahead of the device: ~43 ms at 48 kHz, short enough for shots to feel instant.
    static constexpr size_t aheadFrames = 2048;

private:
    uint32_t device_ = 0;
    bool subsystem_ = false;
};

} // namespace kestrel
