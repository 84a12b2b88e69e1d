#pragma once
#include <memory>
#include <string>
#include <vector>

namespace kestrel {

/// A mono sound held in memory: samples in [-1, 1] at `sampleRate` frames per second.
/// Clips never change once built, so voices share them through `std::shared_ptr<const AudioClip>`.
struct AudioClip {
    std::string name;
    int sampleRate = 48000;
    std::vector<float> samples;

    /// Seconds.
    float length() const {
        return sampleRate > 0 ? static_cast<float>(samples.size()) / static_cast<float>(sampleRate) : 0.0f;
    }
};

using ClipPtr = std::shared_ptr<const AudioClip>;

} // namespace kestrel
