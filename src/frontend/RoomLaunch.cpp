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
constexpr std::array<Region, 3> kRegions{{{"asia", "Asia"}, {"us", "US"}, {"eu", "EU"}}};

// Build configuration: the room server separates players by these.
constexpr std::string_view kQuickPlayAppId = "b271af28-f866-4073-bbeb-5c8e129ff309";
constexpr std::array<std::string_view, 4> kCodeAppIds{
    "82447f18-b272-457e-ab62-b6fb738e3d97", "d8f0b4ed-0569-4e76-b463-09d9fcde28f2",
    "fdad34e8-83a1-4c7e-a2a9-aa9fe8615c03", "314a87a7-e936-4039-a3d1-f9f5af0d34ff"};
/// What the connection's settings carry when the code's first digit picks none.
constexpr std::string_view kDefaultAppId = kCodeAppIds[0];

constexpr std::string_view kUnsetCode = "11111";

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
    if (launch.code.empty()) {
        launch.code = kUnsetCode;
        profile.SetText(profile_keys::Code, launch.code);
    }
    launch.server = profile.GetInt(profile_keys::Server);
    launch.create = profile.GetInt(profile_keys::CreateRoom) == 1;
    return launch;
}

std::string_view RoomLaunch::RegionName(int32_t server) {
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

std::string_view RoomLaunch::ApplicationId(std::string_view code) {
    if (code.empty()) return kDefaultAppId;
    if (code.front() == '0') return kQuickPlayAppId;
    if (code.front() >= '1' && code.front() <= '4') return kCodeAppIds[size_t(code.front() - '1')];
    return kDefaultAppId;
}

std::string RoomLaunch::GameVersion(int version, int buildIndex, bool quickPlay) {
    return fmt::format("{}.{}{}", version, buildIndex, quickPlay ? 0 : 1);
}

} // namespace kestrel
