/*
 * Pins the exact spelling of the profile keys and the value type reported for each kind of key,
 * since a changed letter would cut a player off from what is already stored. One test compares
 * constants and composed keys with literal text; the other passes whole key strings to
 * KnownKeyType and expects an empty optional for text it does not recognise.
 */
#include <gtest/gtest.h>

#include "common/ProfileKeys.h"

namespace kestrel {
namespace {

namespace keys = profile_keys;

TEST(ProfileKeysTest, CompositeKeysAndOddlyCasedTextsAreExact) {
    EXPECT_EQ(keys::ScopeUnlockedKey(5), "ScopeUnlocked5");
    EXPECT_EQ(keys::ScopeUnlockedKey(12), "ScopeUnlocked12");
    // The 1 is appended with no separator, so SPRING24 becomes SPRING241.
    EXPECT_EQ(keys::PromoCodeKey("SPRING24"), "SPRING241");
    // Slots count from zero and keys from one; a slot outside 0 to 2 gives an empty key.
    EXPECT_EQ(keys::MissionKey(0), "Mission1");
    EXPECT_EQ(keys::MissionKey(2), "Mission3");
    EXPECT_EQ(keys::MissionKey(3), "");
    EXPECT_EQ(keys::MissionKey(-1), "");
    // The lower-case and shortened names are what existing profiles hold.
    EXPECT_EQ(keys::Transparency, "transparency");
    EXPECT_EQ(keys::AdTimer, "adTimer");
    EXPECT_EQ(keys::TimerDailies, "timerDailies");
    EXPECT_EQ(keys::CurAlly, "CurAlly");
}

TEST(ProfileKeysTest, KnownTypesCoverFixedAndScopeKeys) {
    struct Case {
        std::string_view key;
        std::optional<ProfileType> type;
    };
    const Case cases[] = {
        {"Money", ProfileType::Int},           {"SensX", ProfileType::Float},
        {"transparency", ProfileType::Float}, {"Transparency", std::nullopt},
        {"Code", ProfileType::Text},           {"StoredDate", ProfileType::Text},
        {"ScopeUnlocked5", ProfileType::Text}, {"ScopeUnlocked", std::nullopt},
        {"ScopeUnlocked5x", std::nullopt},     {"SPRING241", std::nullopt},
        {"", std::nullopt},
    };
    // Matching is case-sensitive, and a scope key needs digits right up to its end.
    for (const Case& c : cases) EXPECT_EQ(keys::KnownKeyType(c.key), c.type) << c.key;
}

} // namespace
} // namespace kestrel
