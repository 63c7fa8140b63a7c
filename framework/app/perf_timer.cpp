#include "framework/app/perf_timer.h"

#include "platform/perf_counter.h"

namespace Pyxa {

void PerfTimer::Start() {
    running_ = true;
    start_ = 0;
    platform::QueryPerformanceCounter(&start_);
}

void PerfTimer::Stop() {
    if (!running_) return;
    Measure();
    running_ = false;
}

double PerfTimer::GetDuration() {
    if (running_) Measure();
    return duration_;
}

void PerfTimer::Measure() {
    std::int64_t now = 0;
    std::int64_t frequency = 0;
    platform::QueryPerformanceCounter(&now);
    // Without a performance counter nothing can be measured: the duration is
    // 0 rather than a division by zero.
    if (!platform::QueryPerformanceFrequency(&frequency) || frequency <= 0) {
        duration_ = 0.0;
        return;
    }
    duration_ = static_cast<double>((now - start_) * 1000) / static_cast<double>(frequency);
}

PerfTimer& FrameRateTimer() {
    static PerfTimer timer;
    return timer;
}

}  // namespace Pyxa
