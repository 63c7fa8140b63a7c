#pragma once
// Millisecond time for the whole program.
//
// GetTickCount is a wrapping 32-bit count of milliseconds on a monotonic
// clock; Sleep blocks the calling thread.  Tests install a ManualClock so
// that time moves only when they say so and sleeping never blocks.

#include <atomic>
#include <cstdint>

namespace platform {

// Where time comes from.  The default source is the system's monotonic clock.
class ClockSource {
public:
    virtual ~ClockSource() = default;
    virtual std::uint32_t Now() = 0;
    virtual void Sleep(std::uint32_t ms) = 0;
};

std::uint32_t GetTickCount();
void Sleep(std::uint32_t ms);

// The count wraps every 49.7 days and may stand anywhere when the program
// starts, so a moment is kept as a reading of the count, never as 0, and two
// moments are compared by the distance between them, never by their size:
// a moment is at or after another when it lies less than half the range
// (24.8 days) ahead of it.  The time between two moments is the unsigned
// difference (later - earlier), which holds across the wrap as it is.
constexpr bool TickNotBefore(std::uint32_t tick, std::uint32_t other) {
    return static_cast<std::int32_t>(tick - other) >= 0;
}

// Replaces the clock for the whole process; nullptr restores the real one.
// The source must outlive its installation.
void SetClockSource(ClockSource* source);

// A clock a test drives: Now() returns what the test set, and Sleep(ms)
// advances it by ms at once.
class ManualClock : public ClockSource {
public:
    explicit ManualClock(std::uint32_t start = 0) : now_(start) {}
    std::uint32_t Now() override { return now_.load(); }
    void Sleep(std::uint32_t ms) override { now_.fetch_add(ms); }
    void Set(std::uint32_t ms) { now_.store(ms); }
    void Advance(std::uint32_t ms) { now_.fetch_add(ms); }

private:
    std::atomic<std::uint32_t> now_;
};

// Installs a ManualClock for the lifetime of the object.
class ScopedManualClock {
public:
    explicit ScopedManualClock(std::uint32_t start = 0) : clock_(start) { SetClockSource(&clock_); }
    ~ScopedManualClock() { SetClockSource(nullptr); }
    ScopedManualClock(const ScopedManualClock&) = delete;
    ScopedManualClock& operator=(const ScopedManualClock&) = delete;
    ManualClock& operator*() { return clock_; }
    ManualClock* operator->() { return &clock_; }

private:
    ManualClock clock_;
};

}  // namespace platform
