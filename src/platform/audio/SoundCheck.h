#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/core/Component.h"

namespace kestrel {

template <class T> class TypeInfo;

/// Plays every clip of the world's library in turn through the AudioSource on the same object:
/// an ear test of the synthesised sounds and the whole audio path.
class SoundCheck final : public Component {
public:
    float gap = 0.25f; ///< seconds of silence between clips
    bool repeat = false; ///< start over after the last clip

    static void Reflect(TypeInfo<SoundCheck>& t);

    /// Clips started so far.
    int32_t played() const { return played_; }
    /// True once the last clip has finished (never with `repeat`).
    bool finished() const { return finished_; }
    /// The clip started last ("" before the first), and how many clips there are to play.
    const std::string& current() const { return current_; }
    size_t total() const { return total_; }

    void Update() override;

private:
    size_t next_ = 0;
    double nextAt_ = 0.0;
    int32_t played_ = 0;
    bool finished_ = false;
    std::string current_;
    size_t total_ = 0;
};

} // namespace kestrel
