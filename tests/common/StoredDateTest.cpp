/*
 * Checks how moments in time become stored text and come back, under time zones that each test
 * sets for itself. A scoped guard changes the process-wide TZ variable and restores it, so guards
 * must be destroyed in reverse order of creation, as block scope ensures. Most cases revolve
 * around one fixed noon in UTC, so an expected text or moment can be worked out by adding or
 * subtracting the offset.
 */
#include <cstdlib>
#include <ctime>
#include <gtest/gtest.h>

#include "common/StoredDate.h"

namespace kestrel {
namespace {

using namespace std::chrono;

// Runs the test body under a given time zone and puts the old one back.
class TimeZone {
public:
    explicit TimeZone(const char* tz) {
        const char* old = std::getenv("TZ");
        had_ = old != nullptr;
        // Copied into a string because the pointer from getenv may become invalid once setenv
        // changes the variable.
        if (had_) old_ = old;
        setenv("TZ", tz, 1);
        // The C library picks up the new TZ value here; the destructor does the same after putting
        // the old one back.
        tzset();
    }
    ~TimeZone() {
        // An unset variable is removed again rather than set to empty text, which the C library
        // would treat as a zone of its own.
        if (had_) setenv("TZ", old_.c_str(), 1);
        else unsetenv("TZ");
        tzset();
    }

private:
    bool had_ = false;
    std::string old_;
};

constexpr sys_seconds kNoonUtc = sys_days(2026y / December / 23) + 12h;

TEST(StoredDateTest, WritesLocalTimeWithItsOffset) {
    {
        TimeZone utc("UTC0");
        EXPECT_EQ(FormatStoredDate(kNoonUtc), "2026-12-23T12:00:00+00:00");
    }
    // POSIX rules, so no zone database is needed: Central Europe, summer time from March to October.
    TimeZone cet("CET-1CEST,M3.5.0,M10.5.0/3");
    // POSIX zone offsets have the opposite sign to ISO ones: CET-1 lies one hour ahead of UTC, so
    // noon is written as 13:00 with +01:00.
    EXPECT_EQ(FormatStoredDate(kNoonUtc), "2026-12-23T13:00:00+01:00");
    EXPECT_EQ(FormatStoredDate(sys_days(2026y / July / 1) + 12h), "2026-07-01T14:00:00+02:00");
    // Nested inside the CET guard: this one restores CET first, then the CET guard restores the
    // outer zone.
    TimeZone newfoundland("NST3:30");
    EXPECT_EQ(FormatStoredDate(kNoonUtc), "2026-12-23T08:30:00-03:30");
}

TEST(StoredDateTest, ReadsBackTheSameMomentInAnyZone) {
    TimeZone cet("CET-1CEST,M3.5.0,M10.5.0/3");
    auto now = system_clock::now();
    std::string text = FormatStoredDate(now);
    // The text holds whole seconds, so the clock's fraction must be floored away before comparing.
    EXPECT_EQ(ParseStoredDate(text), floor<seconds>(now));
    // Saved in winter, read in summer: the offset keeps it exact across the clock change.
    std::string winter = FormatStoredDate(kNoonUtc);
    TimeZone tokyo("JST-9");
    EXPECT_EQ(ParseStoredDate(winter), kNoonUtc);
}

TEST(StoredDateTest, AcceptedAndRejectedForms) {
    TimeZone utc("UTC0");
    struct Case {
        const char* text;
        std::optional<sys_seconds> when;
    };
    const Case cases[] = {
        {"2026-12-23T12:00:00Z", kNoonUtc},
        {"2026-12-23T13:00:00+01:00", kNoonUtc},
        {"2026-12-23T13:00:00+0100", kNoonUtc},
        {"2026-12-23T07:00:00-05", kNoonUtc},
        {"2026-12-23 12:00:00", kNoonUtc},      // no offset: local time (UTC here)
        {"2026-12-23T12:00:00.750Z", kNoonUtc}, // fractions are dropped
        {" 2026-12-23T12:00:00Z ", kNoonUtc},
        {"", std::nullopt},
        {"12/23/2026 12:00:00 PM", std::nullopt},
        {"2026-02-30T12:00:00Z", std::nullopt},
        {"2026-13-01T12:00:00Z", std::nullopt},
        {"2026-12-23T24:00:00Z", std::nullopt},
        {"2026-12-23T12:00Z", std::nullopt},
        {"2026-12-23T12:00:00+25:00", std::nullopt},
        {"2026-12-23T12:00:00Zjunk", std::nullopt},
        {"2026-12-23T12:00:00.Z", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(ParseStoredDate(c.text), c.when) << '"' << c.text << '"';
}

TEST(StoredDateTest, ElapsedIsNeverNegativeNorInventedFromBadText) {
    const auto now = system_clock::time_point(kNoonUtc);
    EXPECT_EQ(SecondsSinceStoredDate("2026-12-23T11:00:00Z", now), 3600.0);
    EXPECT_EQ(SecondsSinceStoredDate("2026-12-22T12:00:00Z", now), 86400.0);
    EXPECT_EQ(SecondsSinceStoredDate("", now), 0.0) << "never stored: now";
    EXPECT_EQ(SecondsSinceStoredDate("garbage", now), 0.0) << "unreadable: now, not the epoch";
    EXPECT_EQ(SecondsSinceStoredDate("2027-01-01T00:00:00Z", now), 0.0) << "clock set back: no time owed";
    // Far-off years do not overflow.
    EXPECT_GT(SecondsSinceStoredDate("0001-01-01T00:00:00Z", now), 6e10);
    EXPECT_EQ(SecondsSinceStoredDate("9999-12-31T23:59:59Z", now), 0.0);
}

} // namespace
} // namespace kestrel
