#pragma once
// What the UI did, for the event log: a UI object shown or hidden, a text changed (a label or a text
// field), by object name. It compares the UI after each frame with the UI before it, so it sees what
// any code did, however it did it; when a whole panel comes or goes, only the panel is named, not
// everything in it. A loaded scene is the starting point, so what the first frame's Start calls open
// is logged. Button presses are logged by the button itself ("ui_press").
//
// Only added when someone listens to the event log: the walk over every UI object is a debugging cost.
#include <cstdint>
#include <string>
#include <unordered_map>

#include "platform/core/Service.h"

namespace kestrel {

class GameObject;

class UiEventWatch final : public Service {
public:
    void OnSceneLoaded(World& world) override { Scan(world, false); }
    void OnFrameEnd(World& world) override { Scan(world, true); }

private:
    struct Seen {
        bool shown = false;
        bool changed = false;   ///< shown or hidden in the current scan
        std::string text;
        uint64_t scan = 0;      ///< the last scan that saw it
    };
    /// Compares every UI object with what was seen; logs the differences when `log`.
    void Scan(World& world, bool log);
    std::unordered_map<uint64_t, Seen> seen_;  ///< by the object's creation id
    uint64_t scan_ = 0;
};

} // namespace kestrel
