#pragma once
// Time stamps: the local time as text, and the current UTC time as a file
// time (100-nanosecond units since 1 January 1601).

#include <chrono>
#include <cstdint>
#include <ctime>
#include <string>

// The local date and time in the C library's asctime form, on a 12-hour
// clock and without the line feed: "Mon Dec 14 05:10:59 2026".
std::string CurrentTimeText();

namespace Kr {
// A broken-down time in the same form (hours above 12 lose 12, hour 0 is 12).
std::string TimeText(const std::tm& time);
}  // namespace Kr

// The current system time (UTC) as a file time.
std::uint64_t CurrentFileTime();

namespace Kr {
// A point of the system clock as a file time (0 before 1601).
std::uint64_t FileTimeOf(std::chrono::system_clock::time_point time);
}  // namespace Kr
