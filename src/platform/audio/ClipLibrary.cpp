/*
 * Keeps clip names unique through a linear search, ignoring null clips; replacing a clip keeps its
 * slot, so the playing order holds.
 */
#include "platform/audio/ClipLibrary.h"

namespace kestrel {

void ClipLibrary::Add(ClipPtr clip) {
    if (!clip) return;
    for (auto& c : clips_) {
        if (c->name == clip->name) {
            c = std::move(clip);
            return;
        }
    }
    clips_.push_back(std::move(clip));
}

ClipPtr ClipLibrary::Find(std::string_view name) const {
    for (const auto& c : clips_)
        if (c->name == name) return c;
    return nullptr;
}

} // namespace kestrel
