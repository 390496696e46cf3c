/*
 * Supplies the game's wall-clock time and converts it between time points, local calendar fields
 * and text. now() reads the offset setting afresh on each call, so a changed setting takes effect
 * at once. offsetMinutes() defines the setting before reading it and turns an unusable value into
 * 0 with a warning, so callers need no error path.
 */
#include "engine/platform/clock.hpp"

#include <cmath>
#include <cstdio>
#include <ctime>
#include <mutex>

#include "engine/core/log.hpp"
#include "engine/platform/settings.hpp"

namespace engine {
namespace {

// Counts each year as 366 days, which makes the limit 10,540,800 minutes, slightly more than 20
// calendar years.
constexpr double kMaxOffsetMinutes = 20.0 * 366 * 24 * 60;

// Takes exactly `digits` decimal digits, with no sign or spaces: \"07\" gives 7 and \"+7\" fails.
// On failure both pos and out keep their values.
bool readInt(std::string_view text, size_t& pos, int digits, int& out) {
    if (pos + size_t(digits) > text.size()) return false;
    int v = 0;
    for (int i = 0; i < digits; ++i) {
        const char c = text[pos + size_t(i)];
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
    }
    pos += size_t(digits);
    out = v;
    return true;
}

bool expectChar(std::string_view text, size_t& pos, char c) {
    if (pos >= text.size() || text[pos] != c) return false;
    ++pos;
    return true;
}

// The month must be 1 to 12, as it indexes the table. By the century rule 2000 has a 29 February
// and 1900 does not.
int daysInMonth(int year, int month) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : days[month - 1];
}

} // namespace

void Clock::defineSettings() {
    static std::once_flag once;
    std::call_once(once, [] {
        Settings::current().define("clock.offsetMinutes", Value(0), "minutes added to the system clock");
    });
}

double Clock::offsetMinutes() {
    defineSettings();
    const Value v = Settings::current().value("clock.offsetMinutes");
    if (v.isNone()) return 0;
    if (!v.isNumber()) {
        Log::warning("setting clock.offsetMinutes: expected a number, got " + v.toString() + "; using 0");
        return 0;
    }
    const double m = v.asFloat();
    if (!std::isfinite(m) || std::fabs(m) > kMaxOffsetMinutes) {
        Log::warning("setting clock.offsetMinutes: " + v.toString() + " is more than 20 years; using 0");
        return 0;
    }
    return m;
}

Clock::TimePoint Clock::now() {
    const auto offset = std::chrono::duration_cast<std::chrono::system_clock::duration>(
        std::chrono::duration<double, std::ratio<60>>(offsetMinutes()));
    return std::chrono::system_clock::now() + offset;
}

DateTime Clock::toLocal(TimePoint t) {
    using namespace std::chrono;
    const auto ms = duration_cast<milliseconds>(t.time_since_epoch()).count();
    // Division rounds toward zero, so a time of -1 ms gives secs 0 and milli -1. The correction
    // below makes that second -1 with 999 ms, which keeps the millisecond field in 0..999.
    long long secs = ms / 1000;
    int milli = int(ms % 1000);
    if (milli < 0) {   // before 1970: floor, not truncate
        milli += 1000;
        --secs;
    }
    const std::time_t tt = std::time_t(secs);
    std::tm tm{};
    localtime_r(&tt, &tm);
    DateTime d;
    d.year = tm.tm_year + 1900;
    d.month = tm.tm_mon + 1;
    d.day = tm.tm_mday;
    d.hour = tm.tm_hour;
    d.minute = tm.tm_min;
    d.second = tm.tm_sec;
    d.millisecond = milli;
    d.weekday = tm.tm_wday;
    d.yearDay = tm.tm_yday;
    return d;
}

Clock::TimePoint Clock::fromLocal(const DateTime& d) {
    std::tm tm{};
    tm.tm_year = d.year - 1900;
    tm.tm_mon = d.month - 1;
    tm.tm_mday = d.day;
    tm.tm_hour = d.hour;
    tm.tm_min = d.minute;
    tm.tm_sec = d.second;
    // A negative value asks mktime to work out whether daylight-saving time applies; 0 would
    // declare standard time and shift summer times by the saving.
    tm.tm_isdst = -1;
    const std::time_t tt = std::mktime(&tm);
    return std::chrono::system_clock::from_time_t(tt) + std::chrono::milliseconds(d.millisecond);
}

std::string Clock::format(const DateTime& d) {
    char buf[48];
    if (d.millisecond)
        std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d.%03d", d.year, d.month, d.day, d.hour, d.minute,
                      d.second, d.millisecond);
    else
        std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", d.year, d.month, d.day, d.hour, d.minute,
                      d.second);
    return buf;
}

bool Clock::parse(std::string_view text, DateTime& out, std::string& err) {
    DateTime d;
    size_t p = 0;
    const bool shaped = readInt(text, p, 4, d.year) && expectChar(text, p, '-') && readInt(text, p, 2, d.month) &&
                        expectChar(text, p, '-') && readInt(text, p, 2, d.day) && expectChar(text, p, ' ') &&
                        readInt(text, p, 2, d.hour) && expectChar(text, p, ':') && readInt(text, p, 2, d.minute) &&
                        expectChar(text, p, ':') && readInt(text, p, 2, d.second);
    // The fraction is optional but, once begun, needs a dot and exactly three digits. A text
    // ending in \".12\" sets p to npos, which cannot equal the text's length, so the check below
    // refuses it, as it does trailing characters.
    if (shaped && p < text.size() && !(expectChar(text, p, '.') && readInt(text, p, 3, d.millisecond)))
        p = std::string_view::npos;
    if (!shaped || p != text.size()) {
        err = "\"" + std::string(text) + "\" is not a date-time of the form YYYY-MM-DD HH:MM:SS";
        return false;
    }
    // The month is checked before daysInMonth is called, so the table index stays in range. Hour,
    // minute and second need no lower bound, because readInt cannot produce a negative number.
    if (d.year < 1 || d.month < 1 || d.month > 12 || d.day < 1 || d.day > daysInMonth(d.year, d.month) ||
        d.hour > 23 || d.minute > 59 || d.second > 60) {
        err = "\"" + std::string(text) + "\" is not a real date and time";
        return false;
    }
    out = d;
    return true;
}

} // namespace engine
