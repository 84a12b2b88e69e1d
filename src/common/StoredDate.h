#pragma once
// The stored date ("StoredDate"): when the advert and daily-mission timers were last saved, as ISO 8601
// local time with its UTC offset ("2026-12-23T05:52:42+01:00"). The offset keeps the elapsed time right
// across a daylight-saving change or a trip to another time zone.
#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace kestrel {

/// when, to the second, as local time with the offset of that moment.
std::string FormatStoredDate(std::chrono::system_clock::time_point when);

/// Reads "YYYY-MM-DDTHH:MM:SS" (a space may stand for the T), optional fractional seconds, then an
/// optional "Z" or "+HH:MM" / "+HHMM" / "+HH" offset; without one the time is read as local time.
/// Empty when the text is not such a date or names an impossible one (month 13, 30 February).
std::optional<std::chrono::sys_seconds> ParseStoredDate(std::string_view text);

/// Seconds from the stored date to now. A text that is empty or not a date counts as now, and so
/// does a date in the future (the clock was set back), so neither can hand out time the player never
/// waited: the result is never negative.
double SecondsSinceStoredDate(std::string_view stored, std::chrono::system_clock::time_point now);

} // namespace kestrel
