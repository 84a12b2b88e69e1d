#pragma once
// `kestrel play --map N --watch`: while a map is played, its scene file is read again whenever it
// changes on disk. A file that checks clean is played again from the start room (the game scene
// reloads and loads the new map); one with errors is not loaded: the last good map plays on and the
// errors, each with the file and the JSON pointer, go to standard error and onto the screen until
// the file is mended.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/core/Service.h"

namespace kestrel {

class MapWatch final : public Service {
public:
    /// Watches `sceneFile`, the map the run plays.
    MapWatch(World& world, std::filesystem::path sceneFile);

    /// Looks at the file now (the frame hook does so twice a second).
    void Poll();
    void OnFrameEnd(World&) override;

    /// The new file's errors while it has any, as "file: /pointer: message" lines; empty when the
    /// map played is the file as it stands.
    const std::vector<std::string>& errors() const { return errors_; }
    /// How many times a changed file was loaded.
    int reloads() const { return reloads_; }
    /// Draws the errors over the game (window runs; ImGui frame open).
    void DrawErrors() const;

private:
    World& world_;
    std::filesystem::path file_;
    uint64_t lastHash_ = 0;
    std::vector<std::string> errors_;
    int reloads_ = 0;
    std::chrono::steady_clock::time_point nextPoll_;
};

} // namespace kestrel
