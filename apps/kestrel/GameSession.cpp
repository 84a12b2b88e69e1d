#include "GameSession.h"

#include <fmt/format.h>
#include <optional>

#include "game/GameTypes.h"
#include "game/GameWorld.h"
#include "platform/core/Log.h"
#include "platform/store/ProfileDir.h"
#include "platform/store/ProfileStore.h"
#include "common/ProfileKeys.h"
#include "platform/net/RoomClient.h"
#include "platform/net/Transport.h"

namespace kestrel {

namespace {
/// The ENet room client every session carries, so the menu can launch online missions: each region's
/// address from config/rooms.json, with the command line's host and port over the asked region's.
/// `address` is that region's server. Null after printing why, when a region was asked for; without
/// one a broken file only costs online play.
std::unique_ptr<net::RoomClient> OnlineClient(const std::filesystem::path& dataDir, const RoomServerOptions& options,
                                              std::string& address) {
    net::RoomsConfig rooms;
    std::string error;
    const std::filesystem::path file = dataDir / "config" / "rooms.json";
    const bool asked = !options.region.empty();
    if (!rooms.Load(file.string(), error)) {
        fmt::print(stderr, "kestrel: {}{}\n", error, asked ? "" : "; online play is off");
        return asked ? nullptr : net::RoomClient::CreateOffline();
    }
    if (!asked) return net::RoomClient::CreateEnet(std::move(rooms));
    auto configured = rooms.AddressOf(options.region);
    std::string host;
    uint16_t port = 0;
    if (!configured || !net::SplitAddress(*configured, host, port)) {
        fmt::print(stderr, "kestrel: {} names no room server for {}\n", file.string(), options.region);
        return nullptr;
    }
    if (!options.host.empty()) host = options.host;
    if (options.port > 0) port = static_cast<uint16_t>(options.port);
    address = fmt::format("{}:{}", host, port);
    if (!rooms.ApplyOverride(options.region + "=" + address, error)) {
        fmt::print(stderr, "kestrel: {}\n", error);
        return nullptr;
    }
    return net::RoomClient::CreateEnet(std::move(rooms));
}
} // namespace

GameSession::~GameSession() {
    // The world first: its services flush into the profile and reach the registry.
    world_.reset();
    profile_.reset();
}

std::unique_ptr<GameSession> GameSession::Create(const SessionOptions& options, const RoomServerOptions& rooms) {
    std::unique_ptr<GameSession> s(new GameSession());
    s->types_ = std::make_unique<TypeRegistry>();
    RegisterGameTypes(*s->types_);

    auto dir = ResolveProfileDir(options.profileDir.empty() ? std::nullopt : std::optional(options.profileDir));
    if (dir.dir.empty()) {
        fmt::print(stderr, "kestrel: {}\n", dir.error);
        return nullptr;
    }
    auto opened = ProfileStore::Open({dir.dir});
    if (opened.status == ProfileOpenStatus::InUse) {
        fmt::print(stderr, "kestrel: {}\n", opened.message);
        return nullptr;
    }
    if (!opened.message.empty()) fmt::print(stderr, "kestrel: {}\n", opened.message);
    s->profile_ = std::move(opened.store);
    // The last run's log stays beside the profile, for bug reports.
    if (!log::AddFileSink((dir.dir / "kestrel.log").string()))
        log::Warning("cannot write the log file {}", (dir.dir / "kestrel.log").string());

    s->world_ = std::make_unique<World>(*s->types_, WorldOptions{options.seed, options.dataDir});
    GameServiceOptions services;
    services.input.openDevices = !options.headless;
    services.input.playing = !options.headless;
    services.input.userDataDir = dir.dir;
    services.audio.device = !options.headless;
    services.audio.recordFile = options.recordAudio;
    services.rooms = OnlineClient(options.dataDir, rooms, s->roomServer_);
    if (!services.rooms) return nullptr;
    services.profile = s->profile_.get();
    if (s->profile_) services.navCacheDirectory = dir.dir / "navcache";
    AddGameServices(*s->world_, std::move(services));
    return s;
}

} // namespace kestrel
