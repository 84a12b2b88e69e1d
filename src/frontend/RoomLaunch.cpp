/*
 * Carries an online launch through the profile: one side writes the keys, and the game scene later
 * reads them back into a RoomLaunch. Regions travel as an index into one small table, which also
 * gives their names and labels.
 */
#include "frontend/RoomLaunch.h"

#include <array>
#include <fmt/format.h>

#include "common/ProfileKeys.h"
#include "platform/store/ProfileStore.h"

namespace kestrel {

namespace {
struct Region {
    std::string_view name, label;
};
// The position is the region index kept in the profile, so reordering entries would send stored
// launches to another region; add new ones at the end.
constexpr std::array<Region, 3> kRegions{{{"asia", "Asia"}, {"us", "US"}, {"eu", "EU"}}};

constexpr std::string_view kUnsetCode = "11111";

// Folds ASCII A to Z only, whatever the locale. "EU" matches "eu", while "eu1" fails on length
// before any letter is compared.
bool SameLetters(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}
} // namespace

void RoomLaunch::Write(ProfileStore& profile, int32_t levelindex, int32_t nightmode) const {
    profile.SetInt(profile_keys::Offline, 0);
    // Cleared explicitly, since the profile may still hold a 1 from an earlier quick play.
    profile.SetInt(profile_keys::QuickPlay, 0);
    profile.SetInt(profile_keys::CreateRoom, create ? 1 : 0);
    profile.SetText(profile_keys::Code, code);
    profile.SetInt(profile_keys::Server, server);
    profile.SetInt(profile_keys::CurrentLevelIndex, levelindex);
    profile.SetInt(profile_keys::NightMode, nightmode);
}

RoomLaunch RoomLaunch::Read(ProfileStore& profile) {
    RoomLaunch launch;
    launch.code = profile.GetText(profile_keys::Code);
    // An empty stored code is treated like a missing one.
    if (launch.code.empty()) {
        launch.code = kUnsetCode;
        profile.SetText(profile_keys::Code, launch.code);
    }
    launch.server = profile.GetInt(profile_keys::Server);
    launch.create = profile.GetInt(profile_keys::CreateRoom) == 1;
    return launch;
}

std::string_view RoomLaunch::RegionName(int32_t server) {
    // The sign is tested before the cast to size_t, which would turn -1 into a huge index.
    return server >= 0 && server < int32_t(kRegions.size()) ? kRegions[size_t(server)].name : std::string_view();
}

std::string_view RoomLaunch::RegionLabel(int32_t server) {
    return server >= 0 && server < int32_t(kRegions.size()) ? kRegions[size_t(server)].label : std::string_view();
}

int32_t RoomLaunch::RegionIndex(std::string_view name) {
    for (size_t i = 0; i < kRegions.size(); ++i)
        if (SameLetters(name, kRegions[i].name)) return int32_t(i);
    return -1;
}

// Leaves CreateRoom, the map and the time of day as the profile has them.
void RoomLaunch::WriteQuickPlay(ProfileStore& profile, int32_t server) {
    profile.SetInt(profile_keys::QuickPlay, 1);
    profile.SetInt(profile_keys::Offline, 0);
    profile.SetText(profile_keys::Code, std::string(kQuickPlayCode));
    profile.SetInt(profile_keys::Server, server);
}

std::string RoomLaunch::GameVersion(int version, int buildIndex, bool quickPlay) {
    // The last digit is the room kind, with no separator: version 3 and build 7 give "3.70" for
    // quick play and "3.71" for code rooms.
    return fmt::format("{}.{}{}", version, buildIndex, quickPlay ? 0 : 1);
}

} // namespace kestrel
