#pragma once
#include <cstdint>
#include <filesystem>
#include <string>

namespace kestrel {

struct PlayOptions {
    std::filesystem::path dataDir;
    std::string scene;       ///< scene name; empty: build index 0
    /// Level index to play offline (writes the launch keys, opens the game scene); -1: none.
    int map = -1;
    /// With `map`: a night mission.
    bool night = false;
    float seconds = 10.0f;   ///< simulated seconds for headless runs
    uint64_t seed = 1;
    bool headless = false;
    std::string profileDir;
    std::filesystem::path recordAudio;
    /// Write the last frame as PNG after `frames` frames, then exit.
    std::string screenshot;
    int frames = 0;
    /// Show the on-screen touch controls in every scene, worked by the mouse on a desktop.
    bool touch = false;
};

/// Runs a scene; returns the process exit code.
int RunPlay(const PlayOptions& options);

} // namespace kestrel
