/*
 * Converts float stereo frames to 16-bit samples and keeps the file's header in step with them.
 * Open writes a header with a data size of 0, Write appends samples and counts frames, and Close
 * returns to the start to write the header again from that count. The file handle they share is
 * null while no file is open, which turns Write and Close into no-ops.
 */
#include "platform/audio/WavWriter.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <vector>

#include "platform/core/Log.h"
#include "platform/math/MathUtil.h"

namespace kestrel {
namespace {

constexpr int kChannels = 2;
constexpr int kBytesPerSample = 2;

// Stores the low byte first whatever the host's byte order, as RIFF requires: 44100 (0xAC44)
// becomes 44 AC 00 00.
void Put32(unsigned char* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}
void Put16(unsigned char* p, uint16_t v) {
    p[0] = static_cast<unsigned char>(v);
    p[1] = static_cast<unsigned char>(v >> 8);
}

/// The 44-byte RIFF header of a PCM file holding `dataBytes` of samples.
void Header(unsigned char* h, int sampleRate, uint32_t dataBytes) {
    const unsigned char fixed[] = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' '};
    std::copy(std::begin(fixed), std::end(fixed), h);
    // The RIFF size leaves out the first 8 of the 44 header bytes, hence 36.
    Put32(h + 4, 36 + dataBytes);
    Put32(h + 16, 16);
    Put16(h + 20, 1); // PCM
    Put16(h + 22, kChannels);
    Put32(h + 24, static_cast<uint32_t>(sampleRate));
    Put32(h + 28, static_cast<uint32_t>(sampleRate * kChannels * kBytesPerSample));
    Put16(h + 32, kChannels * kBytesPerSample);
    Put16(h + 34, 8 * kBytesPerSample);
    h[36] = 'd', h[37] = 'a', h[38] = 't', h[39] = 'a';
    Put32(h + 40, dataBytes);
}

} // namespace

bool WavWriter::Open(const std::filesystem::path& file, int sampleRate) {
    // Finishes a file that is still open; otherwise its handle would be lost.
    Close();
    file_ = std::fopen(file.string().c_str(), "wb");
    if (!file_) {
        log::Warning("Audio: cannot write {}", file.string());
        return false;
    }
    sampleRate_ = sampleRate;
    frames_ = 0;
    unsigned char h[44];
    Header(h, sampleRate_, 0);
    std::fwrite(h, 1, sizeof h, file_);
    return true;
}

void WavWriter::Write(const float* stereo, size_t frames) {
    if (!file_ || frames == 0) return;
    std::vector<unsigned char> bytes(frames * kChannels * kBytesPerSample);
    for (size_t i = 0; i < frames * kChannels; ++i) {
        // With this scale 1.0 becomes 32767 and -1.0 becomes -32767, so both ends fit in 16 bits.
        auto v = static_cast<int16_t>(std::lround(Clamp(stereo[i], -1.0f, 1.0f) * 32767.0f));
        Put16(&bytes[2 * i], static_cast<uint16_t>(v));
    }
    std::fwrite(bytes.data(), 1, bytes.size(), file_);
    frames_ += frames;
}

void WavWriter::Close() {
    if (!file_) return;
    unsigned char h[44];
    Header(h, sampleRate_, static_cast<uint32_t>(frames_ * kChannels * kBytesPerSample));
    std::fseek(file_, 0, SEEK_SET);
    std::fwrite(h, 1, sizeof h, file_);
    std::fclose(file_);
    file_ = nullptr;
}

} // namespace kestrel
