#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "platform/audio/AudioClip.h"

namespace kestrel {

/// The clips a world can play, by name ("Shot/Rifle"), in the order they were added.
class ClipLibrary {
public:
    /// Adds a clip; a clip of the same name is replaced in place.
    void Add(ClipPtr clip);
    /// The clip, or null when no clip has that name.
    ClipPtr Find(std::string_view name) const;
    const std::vector<ClipPtr>& clips() const { return clips_; }
    size_t size() const { return clips_.size(); }

private:
    std::vector<ClipPtr> clips_;
};

} // namespace kestrel
