#pragma once
// The game's services on a world, in the one order every build of the game uses: the app's session,
// the slice benchmark and the integration tests. Service order is hook order: devices first, then the
// UI that reads them; the rooms before physics, physics before navigation moves agents, animation
// and sound after them; the profile store flushes last.
#include <chrono>
#include <filesystem>
#include <memory>

#include "platform/ads/AdvertisingPlatform.h"
#include "platform/audio/AudioService.h"
#include "platform/input/InputService.h"

namespace kestrel {

class ProfileStore;
class World;
namespace net {
class RoomClient;
}

struct GameServiceOptions {
    static InputOptions ClosedInput() {
        InputOptions o;
        o.openDevices = false;
        o.playing = false;
        return o;
    }
    static AudioOptions SilentAudio() {
        AudioOptions o;
        o.device = false;
        return o;
    }

    /// Devices, pointer capture and rebind folder. Tests and headless runs leave the devices closed.
    InputOptions input = ClosedInput();
    /// The audio device and an optional recording. Off by default for the same reason.
    AudioOptions audio = SilentAudio();
    /// The room client; null plays offline.
    std::unique_ptr<net::RoomClient> rooms;
    /// The player's profile, kept by the caller for the world's lifetime; null runs without one.
    ProfileStore* profile = nullptr;
    /// Where baked navigation meshes are kept; empty bakes at every load.
    std::filesystem::path navCacheDirectory;
    /// The advertising SDK; null runs the local backend without a window (an advert is over at once).
    std::unique_ptr<ads::AdvertisingPlatform> ads;
    /// How far the stored timers' wall clock stands from the machine's (--clock-offset).
    std::chrono::seconds clockOffset{0};
};

/// Adds every service the game's scenes rely on to `world`.
void AddGameServices(World& world, GameServiceOptions options);

} // namespace kestrel
