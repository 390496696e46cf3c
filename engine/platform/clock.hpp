#pragma once
// The wall clock the game reads for daily and timed rewards: the system clock moved by the setting
// clock.offsetMinutes, so tests and automation can set the device clock forward or back.
#include <chrono>
#include <string>
#include <string_view>

namespace engine {

// A local date and time, broken down.
struct DateTime {
    int year = 1970;
    int month = 1;        // 1..12
    int day = 1;          // 1..31
    int hour = 0;         // 0..23
    int minute = 0;
    int second = 0;       // 0..60 (a leap second)
    int millisecond = 0;
    int weekday = 4;      // 0 = Sunday; filled in by Clock::toLocal
    int yearDay = 0;      // 0..365; filled in by Clock::toLocal
    bool sameMoment(const DateTime& o) const {
        return year == o.year && month == o.month && day == o.day && hour == o.hour && minute == o.minute &&
               second == o.second && millisecond == o.millisecond;
    }
};

class Clock {
public:
    using TimePoint = std::chrono::system_clock::time_point;

    static TimePoint now();
    static DateTime localNow() { return toLocal(now()); }
    // The offset in minutes (clock.offsetMinutes; values beyond ±20 years are refused with a warning).
    static double offsetMinutes();

    static DateTime toLocal(TimePoint t);
    // Fields out of range roll over (month 13 is January of the next year); the local time zone's
    // daylight-saving rule decides ambiguous hours.
    static TimePoint fromLocal(const DateTime& d);

    // "YYYY-MM-DD HH:MM:SS" (and ".mmm" when there are milliseconds): the text form the game stores.
    static std::string format(const DateTime& d);
    // Reads what format writes. On failure returns false, names the problem in `err` and leaves `out`.
    static bool parse(std::string_view text, DateTime& out, std::string& err);

    static void defineSettings();
};

} // namespace engine
