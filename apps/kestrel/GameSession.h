#pragma once
// One running game: the type registry, the profile and the world with every service the game uses,
// set up the same way for a window, a headless run and the tests of the app.
#include <filesystem>
#include <memory>
#include <string>

#include "platform/core/World.h"

namespace kestrel {

class ProfileStore;

struct SessionOptions {
    std::filesystem::path dataDir;
    uint64_t seed = 1;
    bool headless = false;
    /// --profile-dir; empty: KESTREL_PROFILE_DIR, then the user's data folder.
    std::string profileDir;
    /// Write the mixed sound of the run to this WAV file.
    std::filesystem::path recordAudio;
};

/// Where an online session's room client goes.
struct RoomServerOptions {
    /// The region whose room server the command line asks for ("Asia", "US", "EU", any case); empty
    /// leaves the region to the launch (the menu's, or offline).
    std::string region;
    /// Overrides of that region's host and port in config/rooms.json (empty, 0: keep the file's).
    std::string host;
    int port = 0;
};

class GameSession {
public:
    ~GameSession();
    /// Builds the session, or returns null after printing why (profile in use, no data, no room server
    /// address).
    static std::unique_ptr<GameSession> Create(const SessionOptions& options, const RoomServerOptions& rooms = {});
    World& world() { return *world_; }
    ProfileStore* profile() { return profile_.get(); }
    /// The room server the command line's region reaches ("host:port"); empty without one.
    const std::string& roomServer() const { return roomServer_; }

private:
    GameSession() = default;
    std::unique_ptr<TypeRegistry> types_;
    // The profile and the bake's geometry source outlive the world, whose services refer to them.
    std::unique_ptr<ProfileStore> profile_;
    std::unique_ptr<World> world_;
    std::string roomServer_;
};

} // namespace kestrel
