/*
 * Writes a moment as local time with its UTC offset, reads such text back, and measures the time
 * since it. The parser moves one position through the text with two small helpers, and any
 * mismatch ends in an empty result. With an offset, the time is worked out by calendar arithmetic;
 * without one, the C library's local time rules decide. The elapsed time turns an empty result
 * into zero.
 */
#include "common/StoredDate.h"

#include <cstdlib>
#include <ctime>
#include <fmt/format.h>

#include "platform/store/InvariantText.h"

namespace kestrel {

namespace {

// Reads exactly count digits at pos, moving pos past them.
bool Digits(std::string_view text, size_t& pos, size_t count, int& out) {
    // The length is checked before any character is read. On failure pos stays where it was, but
    // out may already hold part of the number.
    if (pos + count > text.size()) return false;
    out = 0;
    for (size_t i = 0; i < count; ++i) {
        char c = text[pos + i];
        if (c < '0' || c > '9') return false;
        out = out * 10 + (c - '0');
    }
    pos += count;
    return true;
}

bool Expect(std::string_view text, size_t& pos, char c) {
    if (pos >= text.size() || text[pos] != c) return false;
    ++pos;
    return true;
}

} // namespace

std::string FormatStoredDate(std::chrono::system_clock::time_point when) {
    // Floor rounds towards the past, so a time half a second before 1970 becomes the second before
    // it, not 1970 itself.
    std::time_t t = std::chrono::system_clock::to_time_t(std::chrono::floor<std::chrono::seconds>(when));
    std::tm local{};
    localtime_r(&t, &local);
    long offset = local.tm_gmtoff / 60; // minutes east of UTC
    char sign = offset < 0 ? '-' : '+';
    // The sign is taken first, because a negative offset would put a minus into both the hours and
    // the minutes: -210 minutes prints as "-", then 210 / 60 = 03 and 210 % 60 = 30.
    offset = std::labs(offset);
    return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}{}{:02}:{:02}", local.tm_year + 1900, local.tm_mon + 1,
                       local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, sign, offset / 60, offset % 60);
}

std::optional<std::chrono::sys_seconds> ParseStoredDate(std::string_view text) {
    using namespace std::chrono;
    text = TrimAscii(text);
    size_t pos = 0;
    int year, month, day, hour, minute, second;
    if (!Digits(text, pos, 4, year) || !Expect(text, pos, '-') || !Digits(text, pos, 2, month) ||
        !Expect(text, pos, '-') || !Digits(text, pos, 2, day))
        return std::nullopt;
    if (pos >= text.size() || (text[pos] != 'T' && text[pos] != ' ')) return std::nullopt;
    ++pos;
    if (!Digits(text, pos, 2, hour) || !Expect(text, pos, ':') || !Digits(text, pos, 2, minute) ||
        !Expect(text, pos, ':') || !Digits(text, pos, 2, second))
        return std::nullopt;
    if (pos < text.size() && text[pos] == '.') {
        ++pos;
        size_t start = pos;
        while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') ++pos;
        if (pos == start) return std::nullopt; // to the second is all the timers need
    }
    year_month_day date{std::chrono::year(year), std::chrono::month(static_cast<unsigned>(month)),
                        std::chrono::day(static_cast<unsigned>(day))};
    // Digits cannot yield a negative number, so only upper limits need checking. Second 60 is let
    // through as a leap second and carries into the next minute in the sum below.
    if (!date.ok() || hour > 23 || minute > 59 || second > 60) return std::nullopt;
    seconds timeOfDay = hours(hour) + minutes(minute) + seconds(second);

    if (pos == text.size()) {
        // No offset: local wall time, with the zone rules of that date deciding daylight saving.
        std::tm local{};
        local.tm_year = year - 1900;
        local.tm_mon = month - 1;
        local.tm_mday = day;
        local.tm_hour = hour;
        local.tm_min = minute;
        local.tm_sec = second;
        local.tm_isdst = -1;
        std::time_t t = std::mktime(&local);
        if (t == static_cast<std::time_t>(-1)) return std::nullopt;
        return sys_seconds(seconds(t));
    }
    seconds offset{0};
    if (text[pos] == 'Z') {
        ++pos;
    } else if (text[pos] == '+' || text[pos] == '-') {
        int sign = text[pos] == '-' ? -1 : 1;
        ++pos;
        int offHours = 0, offMinutes = 0;
        if (!Digits(text, pos, 2, offHours)) return std::nullopt;
        if (pos < text.size()) {
            // The result is ignored because the colon is optional: "+05:30" and "+0530" both pass,
            // while "+05:" fails on the missing digits.
            Expect(text, pos, ':');
            if (!Digits(text, pos, 2, offMinutes)) return std::nullopt;
        }
        if (offHours > 23 || offMinutes > 59) return std::nullopt;
        // The sign covers hours and minutes together, so "-03:30" is -210 minutes, not -3 hours
        // plus 30.
        offset = sign * (hours(offHours) + minutes(offMinutes));
    } else {
        return std::nullopt;
    }
    if (pos != text.size()) return std::nullopt;
    // Local time is ahead of UTC by the offset, so it is subtracted: 05:52:42+01:00 becomes
    // 04:52:42 UTC.
    return sys_days(date) + timeOfDay - offset;
}

double SecondsSinceStoredDate(std::string_view stored, std::chrono::system_clock::time_point now) {
    using namespace std::chrono;
    auto then = ParseStoredDate(stored);
    if (!then) return 0.0;
    // Both in whole seconds: far-off years would overflow the clock's nanoseconds.
    seconds elapsed = floor<seconds>(now).time_since_epoch() - then->time_since_epoch();
    return elapsed.count() > 0 ? static_cast<double>(elapsed.count()) : 0.0;
}

} // namespace kestrel
