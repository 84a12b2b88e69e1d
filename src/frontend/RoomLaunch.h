#pragma once
// What an online mission's launch asks for, carried in the profile like every launch: the room's code,
// its region and whether this peer makes the room. The command line writes these keys (the lobby will
// too); the game scene's connection reads them.
#include <cstdint>
#include <string>
#include <string_view>

namespace kestrel {

class ProfileStore;

struct RoomLaunch {
    /// The room's name; its first digit picks the application id.
    std::string code;
    /// Region index: 0 Asia, 1 US, 2 EU.
    int32_t server = 0;
    /// Make the room; otherwise join it by name.
    bool create = false;

    /// Writes "Offline" 0, "QuickPlay" 0, "CreateRoom", "Code" and "Server", and the map and time of day
    /// this peer chooses should it be the host.
    void Write(ProfileStore& profile, int32_t levelindex, int32_t nightmode) const;
    /// The launch the profile holds. A profile that never stored a code gets "11111", stored, so every
    /// later run of it names the same room.
    static RoomLaunch Read(ProfileStore& profile);

    /// The rooms configuration's name of a region index ("asia", "us", "eu"); empty for another index.
    static std::string_view RegionName(int32_t server);
    /// The name players read ("Asia", "US", "EU"); empty for another index.
    static std::string_view RegionLabel(int32_t server);
    /// The index of a region named in any case; -1 for an unknown name.
    static int32_t RegionIndex(std::string_view name);
    /// Quick play's keys: "QuickPlay" 1, "Offline" 0, "Code" "0000", and the region.
    static void WriteQuickPlay(ProfileStore& profile, int32_t server);
    /// The code quick play stores: its "0" picks quick play's application identifier.
    static constexpr std::string_view kQuickPlayCode = "0000";
    /// "<version>.<build index><0 quick play, 1 code rooms>", so the two kinds of room never meet.
    static std::string GameVersion(int version, int buildIndex, bool quickPlay);
};

} // namespace kestrel
