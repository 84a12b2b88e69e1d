// What a launch connects with: the application identifier the room code's first character picks
// (and the shipped five), the game version that keeps quick play and code rooms apart, and the code a
// profile that never stored one connects with.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>

#include "common/ProfileKeys.h"
#include "frontend/ApplicationIds.h"
#include "frontend/RoomLaunch.h"
#include "platform/store/ProfileStore.h"

using namespace kestrel;

TEST(LobbyLaunch, TheCodesFirstCharacterPicksTheIdentifier) {
    const ApplicationIds ids{"quick", "one", "two", "three", "four"};
    struct Case {
        const char* code;
        const char* id;  // null: none picked, the settings' own stays
    };
    const Case cases[] = {{"0000", "quick"}, {"1111", "one"}, {"11111", "one"}, {"2480", "two"},
                          {"3999", "three"}, {"4998", "four"}, {"5555", nullptr}, {"", nullptr}, {"a12", nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        // Only the first character counts, so 1111 and 11111 pick the same identifier. A null
        // result means that none was picked, as for 5, a letter or an empty code.
        const std::string* got = ids.For(c.code);
        // Null is turned into a printable word on both sides, so the two cases compare as plain
        // strings.
        EXPECT_EQ(got ? got->c_str() : std::string("(none)"), std::string(c.id ? c.id : "(none)"));
    }
}

TEST(LobbyLaunch, TheShippedIdentifiersAreFiveDistinctOfTheRightForm) {
    // KESTREL_DATA_DIR has to be set in the environment before this test runs.
    std::ifstream in(std::string(std::getenv("KESTREL_DATA_DIR")) + "/config/appids.json");
    const auto j = nlohmann::json::parse(in);
    const ApplicationIds ids{j["quickPlay"], j["code1"], j["code2"], j["code3"], j["code4"]};
    EXPECT_EQ(ids.FirstMalformed(), "");
    // A set drops duplicates, so five entries mean that no two identifiers are equal.
    EXPECT_EQ((std::set<std::string>{ids.quickPlay, ids.code1, ids.code2, ids.code3, ids.code4}).size(), 5u);
    // In order: empty, one digit short, a hyphen missing with the length made up by an extra
    // letter, a letter that is not hexadecimal, and an underscore for a hyphen. Length alone would
    // therefore not catch them all.
    for (const char* bad : {"", "82447f18-b272-457e-ab62-b6fb738e3d9", "82447f18b272-457e-ab62-b6fb738e3d97x",
                            "82447f18-b272-457e-ab62-b6fb738e3d9g", "82447f18-b272-457e-ab62_b6fb738e3d97"})
        EXPECT_FALSE(ApplicationIds::IsWellFormed(bad)) << bad;
    EXPECT_TRUE(ApplicationIds::IsWellFormed("82447F18-B272-457E-AB62-B6FB738E3D97"));
    // The result is the name of the bad field, not its value, and empty text when all are well
    // formed.
    EXPECT_EQ((ApplicationIds{ids.quickPlay, ids.code1, "nope", ids.code3, ids.code4}).FirstMalformed(), "code2");
}

TEST(LobbyLaunch, QuickPlayAndCodeRoomsConnectWithVersionsThatNeverMeet) {
    // The last character is the only difference: 0 for quick play, 1 for code rooms.
    EXPECT_EQ(RoomLaunch::GameVersion(1, 1, true), "1.10");
    EXPECT_EQ(RoomLaunch::GameVersion(1, 1, false), "1.11");
    auto profile = ProfileStore::CreateInMemory();
    RoomLaunch::WriteQuickPlay(*profile, 2);
    // A leading 0 picks the quick play identifier, as in the first test.
    EXPECT_EQ(profile->GetText(profile_keys::Code), "0000");
    EXPECT_EQ(profile->GetInt(profile_keys::QuickPlay), 1);
    EXPECT_EQ(profile->GetInt(profile_keys::Offline), 0);
    EXPECT_EQ(profile->GetInt(profile_keys::Server), 2);
}

TEST(LobbyLaunch, AProfileThatNeverStoredACodeConnectsWith11111AndKeepsIt) {
    auto profile = ProfileStore::CreateInMemory();
    // Reading has a side effect: the default code is written to the profile, so later launches
    // find it there. A stored code is returned unchanged.
    EXPECT_EQ(RoomLaunch::Read(*profile).code, "11111");
    EXPECT_EQ(profile->GetText(profile_keys::Code), "11111");
    profile->SetText(profile_keys::Code, "2345");
    EXPECT_EQ(RoomLaunch::Read(*profile).code, "2345");
}
