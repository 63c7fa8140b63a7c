/*
 * Turns a broken-down time into fixed-form text and a system clock point into a count of
 * 100-nanosecond units. The functions for the current time only fetch it and hand it to the
 * converters in Kr, which can therefore be tested with fixed values.
 */
#include "foundation/time/time_stamp.h"

#include <cstdio>

namespace {

// Seconds from 1 January 1601 to 1 January 1970.
constexpr std::int64_t kFileTimeEpochOffsetSeconds = 11644473600;

// Guards the table lookups, since a caller's tm may hold an index out of range, such as a month of
// 12.
const char* NameOrUnknown(const char* const* names, int count, int index) {
    return index >= 0 && index < count ? names[index] : "???";
}

}  // namespace

std::string Kr::TimeText(const std::tm& time) {
    static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    int hour = time.tm_hour;
    // 17 becomes 5, 0 becomes 12, and 12 stays as it is.
    if (hour > 12) hour -= 12;
    if (hour == 0) hour = 12;
    char text[64];
    std::snprintf(text, sizeof text, "%.3s %.3s%3d %.2d:%.2d:%.2d %lld", NameOrUnknown(kDays, 7, time.tm_wday),
                  NameOrUnknown(kMonths, 12, time.tm_mon), time.tm_mday, hour, time.tm_min, time.tm_sec,
                  1900LL + time.tm_year);
    return text;
}

std::string CurrentTimeText() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return Kr::TimeText(local);
}

std::uint64_t Kr::FileTimeOf(std::chrono::system_clock::time_point time) {
    using Ticks = std::chrono::duration<std::int64_t, std::ratio<1, 10000000>>;
    const std::int64_t since_1970 = std::chrono::duration_cast<Ticks>(time.time_since_epoch()).count();
    const std::int64_t offset = kFileTimeEpochOffsetSeconds * 10000000;
    // Earlier points would give a negative sum, which the unsigned cast would turn into a huge
    // value.
    if (since_1970 < -offset) return 0;
    return static_cast<std::uint64_t>(since_1970 + offset);
}

std::uint64_t CurrentFileTime() { return Kr::FileTimeOf(std::chrono::system_clock::now()); }
