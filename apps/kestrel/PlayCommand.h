#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "GameSession.h"

namespace kestrel {

struct PlayOptions {
    std::filesystem::path dataDir;
    std::string scene;       ///< scene name; empty: build index 0
    /// Level index to play offline (writes the launch keys, opens the game scene); -1: none.
    int map = -1;
    /// With `map`: a night mission.
    bool night = false;
    /// With `map`: play the map's file again whenever it changes; a file with errors leaves the last
    /// good map playing and shows them.
    bool watch = false;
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
    /// The window's size in pixels (a phone's shape, for one).
    int width = 1280, height = 720;
    /// The developer kit: every gadget 100 on fixed keys, whatever the class.
    bool kit = false;
    /// Play the local operator with the autoplay operator instead of the devices.
    bool autoplay = false;
    /// Autoplay: simulated seconds before it gives up.
    float timeLimit = 600.0f;
    /// Where the mission report (JSON) goes when its screen opens (autoplay: at the run's end, with the
    /// operator's keys added); empty writes none.
    std::filesystem::path report;
    /// Where the event log goes, one JSON line per event; empty writes none.
    std::filesystem::path events;
    /// With `events`: the engine log's lines too.
    bool eventsLog = false;
    /// The developer console: on in every build but release, where this asks for it.
    bool console = false;
    /// Console lines run one by one once the first scene has loaded (asks for the console).
    std::filesystem::path exec;
    /// Where the input written this run goes, as JSON lines; empty records none.
    std::filesystem::path recordInput;
    /// A recording to play back instead of the devices (runs headless to the recording's end).
    std::filesystem::path input;
    /// Online: the room's code (digits), its region ("Asia", "US", "EU"), whether to make it (the host
    /// plays `map`, level 0 when none is given; a joiner plays the host's), and the room server's address.
    std::string room;
    std::string region;
    bool create = false;
    /// Online with whoever else looks for a mission in `region`: a random open room, else a new one.
    bool quickPlay = false;
    /// Autoplay from the menu through its lobby: "quick", "create" or "join:CODE", in `region`.
    std::string lobby;
    /// Autoplay online: players the room must hold before the operator steps into the start room.
    int players = 0;
    std::string server;  ///< empty: the region's host in config/rooms.json
    int port = 0;        ///< 0: the region's port in config/rooms.json
    /// The local adverts' behaviour over config/ads.json's ("ok", "fail", "never-loads", "closed-early");
    /// empty: the file's.
    std::string ads;
    /// Hours the stored timers' wall clock stands from the machine's.
    double clockOffsetHours = 0.0;
};

/// The session a play run builds (online through the region's room server when a room is given), or
/// null after printing why.
std::unique_ptr<GameSession> CreatePlaySession(const PlayOptions& options);

/// Writes the launch keys the run needs (--map offline, --room online) and names the scene it opens:
/// the game scene for a map or a room, else --scene or build index 0. Empty after printing why, with
/// the exit code in `exitCode`.
std::string PrepareScene(GameSession& session, const PlayOptions& options, int& exitCode);

/// Runs a scene; returns the process exit code (autoplay: 0 when the operator extracted, 3 when not;
/// with a report asked for: 1 when the run ended without one).
int RunPlay(const PlayOptions& options);

} // namespace kestrel
