// The wall clock: the settable offset, local broken-down time, and the stored text form.
#include "engine/platform/clock.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "engine/core/log.hpp"
#include "engine/platform/register.hpp"
#include "engine/platform/settings.hpp"

using namespace engine;
using namespace std::chrono;

namespace {

// Checks a wall clock that runs ahead of or behind the system clock by a settable number of
// minutes, and its conversions between time points, local calendar fields and text. The offset
// lives in the one shared Settings store, so the fixture resets it before and after each test; one
// left over would shift the next test's clock. Conversions are checked by round trips, and also
// against known UTC hours or exact text.
class ClockTest : public ::testing::Test {
protected:
    void SetUp() override {
        registerPlatformTypes();
        Settings::current().resetToDefaults();
    }
    void TearDown() override { Settings::current().resetToDefaults(); }
    void offset(const Value& minutes) {
        std::string err;
        ASSERT_TRUE(Settings::current().set("clock.offsetMinutes", minutes, err)) << err;
    }
    // The two clocks are read one after the other, so the difference carries a small error; the
    // callers' tolerance of 0.01 minutes allows 0.6 seconds between the reads.
    static double minutesAhead() { return duration<double, std::ratio<60>>(Clock::now() - system_clock::now()).count(); }
};

TEST_F(ClockTest, TheOffsetSettingMovesTheClock) {
    EXPECT_NEAR(minutesAhead(), 0, 0.01);
    offset(120);   // two hours forward: a waiting reward becomes due
    EXPECT_NEAR(minutesAhead(), 120, 0.01);
    offset(-90.5);
    EXPECT_NEAR(minutesAhead(), -90.5, 0.01);
    EXPECT_EQ(Clock::offsetMinutes(), -90.5);

    Log::clearRecent();
    // The store accepts this number because its kind is right. Clock then falls back to no offset
    // at all, not to the nearest limit.
    offset(1e9);   // beyond any device clock
    EXPECT_EQ(Clock::offsetMinutes(), 0);
    bool warned = false;
    for (const auto& l : Log::recent()) warned |= l.find("W: setting clock.offsetMinutes") == 0;
    EXPECT_TRUE(warned);
}

TEST_F(ClockTest, LocalTimeBreaksDownAndBuildsBackTheSameMoment) {
    DateTime d;
    d.year = 2024;
    d.month = 3;
    d.day = 1;
    d.hour = 12;
    d.minute = 34;
    d.second = 56;
    d.millisecond = 789;
    const Clock::TimePoint t = Clock::fromLocal(d);
    const DateTime back = Clock::toLocal(t);
    EXPECT_TRUE(back.sameMoment(d)) << Clock::format(back);
    EXPECT_EQ(back.weekday, 5);   // a Friday
    // Days of the year count from 0: January's 31 and leap February's 29 lie before 1 March.
    EXPECT_EQ(back.yearDay, 31 + 29);

    // Fields out of range roll over.
    DateTime over = d;
    // Month 13 of 2024 is January 2025, and day 32 of that is 1 February 2025.
    over.month = 13;
    over.day = 32;
    const DateTime rolled = Clock::toLocal(Clock::fromLocal(over));
    EXPECT_EQ(rolled.year, 2025);
    EXPECT_EQ(rolled.month, 2);
    EXPECT_EQ(rolled.day, 1);

    // One day later is 24 hours later in January (no daylight-saving change there).
    DateTime jan{2024, 1, 10, 12, 0, 0};
    DateTime next = jan;
    next.day = 11;
    EXPECT_EQ(duration_cast<hours>(Clock::fromLocal(next) - Clock::fromLocal(jan)).count(), 24);

    const DateTime now = Clock::localNow();
    EXPECT_GE(now.year, 2024);
}

// Runs the test body in another time zone (a POSIX rule, so no zone database is needed).
class ScopedTimeZone {
public:
    // Copies the old value before calling setenv, which may invalidate the pointer getenv
    // returned. TZ belongs to the whole process, and tzset makes the C library read it again.
    explicit ScopedTimeZone(const char* tz) {
        if (const char* old = std::getenv("TZ")) old_ = old, had_ = true;
        setenv("TZ", tz, 1);
        tzset();
    }
    ~ScopedTimeZone() {
        if (had_) setenv("TZ", old_.c_str(), 1);
        else unsetenv("TZ");
        tzset();
    }

private:
    std::string old_;
    // Tells a TZ that was unset from one set to an empty string, so the destructor can restore
    // either.
    bool had_ = false;
};

TEST_F(ClockTest, LocalTimeRoundTripsInSummerAndWinterOfADaylightSavingZone) {
    // POSIX offsets count westward, so CET-1 is one hour ahead of UTC; summer time runs from the
    // last Sunday of March to the last Sunday of October.
    ScopedTimeZone cet("CET-1CEST,M3.5.0,M10.5.0/3");
    for (DateTime d : {DateTime{2024, 7, 15, 9, 30, 0}, DateTime{2024, 1, 15, 9, 30, 0}}) {
        const Clock::TimePoint t = Clock::fromLocal(d);
        EXPECT_TRUE(Clock::toLocal(t).sameMoment(d)) << Clock::format(d) << " came back as " << Clock::format(Clock::toLocal(t));
    }
    // 09:30 in July is 07:30 UTC (summer time, +2); in January 08:30 UTC (+1).
    const auto utcHour = [](Clock::TimePoint t) {
        const std::time_t tt = system_clock::to_time_t(t);
        std::tm tm{};
        gmtime_r(&tt, &tm);
        return tm.tm_hour;
    };
    // A round trip alone would pass if both directions shared the same error. Taking the July time
    // as winter time would give 8 here, not 7.
    EXPECT_EQ(utcHour(Clock::fromLocal(DateTime{2024, 7, 15, 9, 30, 0})), 7);
    EXPECT_EQ(utcHour(Clock::fromLocal(DateTime{2024, 1, 15, 9, 30, 0})), 8);
}

TEST_F(ClockTest, TheTextFormReadsBackAndBadTextIsRefusedWithTheReason) {
    DateTime d{2024, 12, 31, 23, 59, 58};
    EXPECT_EQ(Clock::format(d), "2024-12-31 23:59:58");
    d.millisecond = 7;
    EXPECT_EQ(Clock::format(d), "2024-12-31 23:59:58.007");
    DateTime back;
    std::string err;
    ASSERT_TRUE(Clock::parse(Clock::format(d), back, err)) << err;
    EXPECT_TRUE(back.sameMoment(d));
    ASSERT_TRUE(Clock::parse("0001-01-01 00:00:00", back, err)) << err;   // the earliest moment
    EXPECT_EQ(back.year, 1);

    struct Case {
        const char* text;
        const char* reason;
    } bad[] = {
        {"", "is not a date-time of the form"},
        {"null", "is not a date-time of the form"},
        {"2024-1-5 10:00:00", "is not a date-time of the form"},
        {"2024-01-05T10:00:00", "is not a date-time of the form"},
        {"2024-01-05 10:00:00 extra", "is not a date-time of the form"},
        {"2024-01-05 10:00:00.5", "is not a date-time of the form"},
        {"2023-02-29 10:00:00", "is not a real date and time"},
        {"2024-13-01 10:00:00", "is not a real date and time"},
        {"2024-01-05 24:00:00", "is not a real date and time"},
    };
    for (const Case& c : bad) {
        // A year that no case contains, so a write to the output on failure would show.
        DateTime out{1999, 1, 1};
        err.clear();
        EXPECT_FALSE(Clock::parse(c.text, out, err)) << c.text;
        EXPECT_NE(err.find(c.reason), std::string::npos) << c.text << ": " << err;
        EXPECT_EQ(out.year, 1999) << c.text;   // left alone
    }
    ASSERT_TRUE(Clock::parse("2024-02-29 10:00:00", back, err)) << err;
}

} // namespace
