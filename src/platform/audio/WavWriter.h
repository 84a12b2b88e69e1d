#pragma once
#include <cstdint>
#include <cstdio>
#include <filesystem>

namespace kestrel {

/// Streams stereo float frames into a 16-bit PCM WAV file. The header's sizes are filled in on
/// Close, so a file cut short by a crash still opens, just with a wrong length.
class WavWriter {
public:
    WavWriter() = default;
    ~WavWriter() { Close(); }
    WavWriter(const WavWriter&) = delete;
    WavWriter& operator=(const WavWriter&) = delete;

    /// False (and logs why) when the file cannot be created.
    bool Open(const std::filesystem::path& file, int sampleRate);
    bool isOpen() const { return file_ != nullptr; }
    /// Appends interleaved left/right frames; samples outside [-1, 1] are clamped.
    void Write(const float* stereo, size_t frames);
    /// Finishes the header and closes the file. Safe to call twice.
    void Close();
    uint64_t framesWritten() const { return frames_; }

private:
    std::FILE* file_ = nullptr;
    int sampleRate_ = 0;
    uint64_t frames_ = 0;
};

} // namespace kestrel
