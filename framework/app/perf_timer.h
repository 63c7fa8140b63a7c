#pragma once
// Wall-time measurement on the high-resolution performance counter.

#include <cstdint>

namespace Pyxa {

class PerfTimer {
public:
    // Not running; no duration yet.
    PerfTimer() = default;

    // Starts (or restarts) measuring from now.
    void Start();
    // When running: takes the duration up to now and stops.
    void Stop();
    // Milliseconds: up to now while running, else the last measured duration.
    double GetDuration();

    bool IsRunning() const { return running_; }

private:
    void Measure();

    std::int64_t start_ = 0;
    double duration_ = 0.0;
    bool running_ = false;
};

// The process-wide timer of the main loop's frame-rate overlay; stopped until
// the overlay starts it.
PerfTimer& FrameRateTimer();

}  // namespace Pyxa
