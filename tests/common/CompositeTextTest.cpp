/*
 * Pins the exact text form of the stored unlock, scope, daily mission and HUD layout values. Text
 * is written through an Append or Format function and compared literally, then that text or a
 * hand-written one goes to the matching reader. The tests hold no common state, so they need no
 * fixture and can run in any order. The readers differ in how they treat bad input: a mission is
 * refused as a whole, while a layout keeps its good numbers.
 */
#include <gtest/gtest.h>
#include <limits>

#include "common/DailyMissionText.h"
#include "common/HudLayoutText.h"
#include "common/ScopeList.h"
#include "common/UnlockList.h"

namespace kestrel {
namespace {

TEST(UnlockListTest, FirstRunListAndWholeEntryMatching) {
    // Each entry carries a comma on both sides, so 0 gives ",0," and adding 12 gives ",0,,12,".
    // The doubled comma is part of the format.
    std::string guns = AppendUnlock(AppendUnlock("", 0), 12);
    EXPECT_EQ(guns, ",0,,12,");
    EXPECT_TRUE(IsUnlocked(guns, 0));
    EXPECT_TRUE(IsUnlocked(guns, 12));
    EXPECT_FALSE(IsUnlocked(guns, 1));
    EXPECT_FALSE(IsUnlocked(guns, 2));

    // Repeats are tolerated and a number never matches inside a longer one.
    const std::string repeated = ",0,,5,,5,";
    EXPECT_EQ(AppendUnlock(AppendUnlock(",0,", 5), 5), repeated);
    EXPECT_TRUE(IsUnlocked(repeated, 5));
    EXPECT_FALSE(IsUnlocked(repeated, 15));
    EXPECT_FALSE(IsUnlocked(repeated, 50));
    EXPECT_FALSE(IsUnlocked("", 0));
}

TEST(ScopeListTest, OwnedWhenFreeOrItsDigitsAppear) {
    // Unlike the unlock list, a scope entry has only a leading comma, and the last one is not
    // closed.
    EXPECT_EQ(AppendScope(AppendScope("", 2), 3), ",2,3");
    const std::string onePurchase = AppendScope("", 2);
    EXPECT_EQ(onePurchase, ",2");
    EXPECT_TRUE(IsScopeOwned(onePurchase, 0));
    EXPECT_TRUE(IsScopeOwned(onePurchase, 2));
    EXPECT_FALSE(IsScopeOwned(onePurchase, 1));
    EXPECT_FALSE(IsScopeOwned(onePurchase, 3));
    EXPECT_TRUE(IsScopeOwned("", 0)) << "no scope is always free";
}

TEST(ScopeListTest, StoredIdMapsToMenuPosition) {
    // Stored ids and menu order differ: id 1 sits last at position 3, while ids 2 and 3 sit at 1
    // and 2. An id outside 0 to 3 has no position, so a caller must test the result before
    // indexing with it.
    EXPECT_EQ(ScopePositionFromId(0), 0);
    EXPECT_EQ(ScopePositionFromId(1), 3);
    EXPECT_EQ(ScopePositionFromId(2), 1);
    EXPECT_EQ(ScopePositionFromId(3), 2);
    EXPECT_EQ(ScopePositionFromId(4), std::nullopt);
    EXPECT_EQ(ScopePositionFromId(-1), std::nullopt);
}

TEST(DailyMissionTextTest, WritesThreeNumbersAndReadsOnlyThreeIntegers) {
    EXPECT_EQ(FormatDailyMission({4, 2, 0}), "4,2,0");
    EXPECT_EQ(FormatDailyMission({-1, 0, 1}), "-1,0,1");

    struct Case {
        const char* text;
        std::optional<DailyMissionEntry> entry;
    };
    // Dropping empty parts comes before the count, so ",4,,2,,0," still yields three numbers,
    // while "4,2" and ",,," yield too few. With four parts the first three are used and the 9 is
    // ignored.
    const Case cases[] = {
        {"4,2,0", DailyMissionEntry{4, 2, 0}},
        {" 4 , 2 ,1 ", DailyMissionEntry{4, 2, 1}},
        {",4,,2,,0,", DailyMissionEntry{4, 2, 0}},  // empty parts are dropped before counting
        {"4,x,0", std::nullopt},                    // a part that is not a number names no mission
        {"4, ,1", std::nullopt},                    // blank but not empty: kept, and no number
        {"4,2,0,9", DailyMissionEntry{4, 2, 0}},
        {"4,99999999999,1", std::nullopt},          // beyond 32 bits
        {"4,2", std::nullopt},
        {"", std::nullopt},
        {",,,", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(ParseDailyMission(c.text), c.entry) << '"' << c.text << '"';
}

TEST(HudLayoutTextTest, RoundTripsInInvariantForm) {
    const HudControlLayout controls[] = {{-120.5f, 80.0f, 1.0f}, {0.25f, -3.0f, 1.5f}};
    std::string text = FormatHudLayout(controls);
    // Every number is closed by "I", even the last, so another control can be appended without
    // looking at what is already there. Whole values lose their fraction: 80.0 becomes "80".
    EXPECT_EQ(text, "-120.5I80I1I0.25I-3I1.5I");
    EXPECT_EQ(ParseHudLayout(text), std::vector<HudControlLayout>(std::begin(controls), std::end(controls)));

    std::string appended = "1I2I3I";
    AppendHudControl(appended, {4.0f, 5.0f, 6.0f});
    EXPECT_EQ(appended, "1I2I3I4I5I6I");

    const HudControlLayout odd[] = {{std::numeric_limits<float>::infinity(), 1.0f, 2.0f}};
    EXPECT_EQ(FormatHudLayout(odd), "0I1I2I") << "a value that cannot be read back is stored as 0";
}

TEST(HudLayoutTextTest, UnreadablePartsAreZeroAndShortTextsGiveFewerControls) {
    struct Case {
        const char* text;
        std::vector<HudControlLayout> controls;
    };
    // Empty parts keep their place here, in contrast to the mission text. "III" is three empty
    // numbers and so one control of zeros; dropping them would shift later numbers into the wrong
    // field.
    const Case cases[] = {
        {"1IxI2I", {{1.0f, 0.0f, 2.0f}}},
        {"1,5I2I3I", {{0.0f, 2.0f, 3.0f}}},   // a decimal comma is not a number here
        {"1I2I nan I", {{1.0f, 2.0f, 0.0f}}}, // neither is NaN
        {"1I2I3", {{1.0f, 2.0f, 3.0f}}},      // the last "I" may be missing
        {"1I2I3I4I5I", {{1.0f, 2.0f, 3.0f}}}, // an incomplete group is left out
        {"", {}},
        {"III", {{0.0f, 0.0f, 0.0f}}},
    };
    for (const Case& c : cases) EXPECT_EQ(ParseHudLayout(c.text), c.controls) << '"' << c.text << '"';
}

} // namespace
} // namespace kestrel
