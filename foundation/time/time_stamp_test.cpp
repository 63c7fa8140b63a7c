/*
 * Checks the text form with fixed broken-down times and the file time with known points of the
 * system clock. Functions that read the current time can only be checked for their pattern or a
 * lower bound.
 */
#include "foundation/time/time_stamp.h"

#include <gtest/gtest.h>

#include <regex>

namespace {

// Takes the calendar year and a month from 1, and converts them to the tm convention of years
// since 1900 and months from 0. The weekday is passed in, not computed.
std::tm Tm(int year, int month, int day, int wday, int hour, int minute, int second) {
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_wday = wday;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    return t;
}

TEST(TimeTextTest, TwelveHourAsctimeForm) {
    EXPECT_EQ(Kr::TimeText(Tm(2026, 12, 14, 1, 5, 10, 59)), "Mon Dec 14 05:10:59 2026");
    EXPECT_EQ(Kr::TimeText(Tm(2026, 12, 14, 1, 17, 0, 1)), "Mon Dec 14 05:00:01 2026");
    // Covers two cases at once: hour 0 reads as 12, and a one-digit day is padded with a blank.
    EXPECT_EQ(Kr::TimeText(Tm(2026, 1, 4, 0, 0, 30, 0)), "Sun Jan  4 12:30:00 2026");
    EXPECT_EQ(Kr::TimeText(Tm(1999, 7, 31, 6, 12, 0, 0)), "Sat Jul 31 12:00:00 1999");
}

TEST(TimeTextTest, CurrentTimeHasTheFormAndNoLineFeed) {
    const std::string text = CurrentTimeText();
    // The seconds may start with 6 because a tm can hold a leap second.
    EXPECT_TRUE(std::regex_match(text, std::regex(R"([A-Z][a-z]{2} [A-Z][a-z]{2} [ 123]\d (0\d|1[0-2]):[0-5]\d:[0-6]\d \d{4})")))
        << text;
}

TEST(FileTimeTest, UnixEpochAndLaterPoints) {
    using namespace std::chrono;
    // 11644473600 seconds times 10000000 units; one second more adds 10000000, and three
    // microseconds add 30.
    EXPECT_EQ(Kr::FileTimeOf(system_clock::time_point{}), 116444736000000000ull);
    EXPECT_EQ(Kr::FileTimeOf(system_clock::time_point{seconds(1)}), 116444736010000000ull);
    EXPECT_EQ(Kr::FileTimeOf(system_clock::time_point{duration_cast<system_clock::duration>(microseconds(3))}),
              116444736000000030ull);
}

TEST(FileTimeTest, CurrentTimeIsAfterTheTestWasWritten) {
    // 1 January 2026, 00:00 UTC.
    EXPECT_GT(CurrentFileTime(), 134116992000000000ull);
}

}  // namespace
