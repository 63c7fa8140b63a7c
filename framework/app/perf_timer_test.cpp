/*
 * Checks the timer against a hand-driven performance counter, so that durations are exact and no
 * test waits. Each test advances the counter between calls and compares the milliseconds reported
 * while the timer is running, stopped, restarted or without a usable counter.
 */
#include "framework/app/perf_timer.h"

#include <gtest/gtest.h>

#include "platform/perf_counter.h"

namespace Pyxa {
namespace {

TEST(PerfTimer, FreshTimerIsStoppedWithNoDuration) {
    platform::ScopedManualPerfCounter counter;
    PerfTimer timer;
    EXPECT_FALSE(timer.IsRunning());
    counter->Advance(500);
    EXPECT_EQ(timer.GetDuration(), 0.0);
}

TEST(PerfTimer, RunningTimerMeasuresUpToNowAndStopFreezesTheDuration) {
    platform::ScopedManualPerfCounter counter;
    counter->frequency = 4000;  // counts per second
    counter->count = 123456;
    PerfTimer timer;
    timer.Start();
    // At 4000 counts per second, 1000 counts are 250 ms.
    counter->Advance(1000);
    EXPECT_DOUBLE_EQ(timer.GetDuration(), 250.0);
    // Two more counts add 0.5 ms, which Stop must include; the 4000 counts after it must not show.
    counter->Advance(2);
    timer.Stop();
    EXPECT_FALSE(timer.IsRunning());
    counter->Advance(4000);
    EXPECT_DOUBLE_EQ(timer.GetDuration(), 250.5);
    timer.Stop();  // not running: keeps the duration
    EXPECT_DOUBLE_EQ(timer.GetDuration(), 250.5);
}

TEST(PerfTimer, RestartMeasuresFromTheNewStart) {
    platform::ScopedManualPerfCounter counter;
    PerfTimer timer;
    timer.Start();
    counter->Advance(700);
    timer.Start();
    // Only these 30 counts remain after the restart; the earlier 700 are dropped.
    counter->Advance(30);
    EXPECT_DOUBLE_EQ(timer.GetDuration(), 30.0);
}

TEST(PerfTimer, WithoutAPerformanceCounterTheDurationIsZero) {
    platform::ScopedManualPerfCounter counter;
    counter->frequency = 0;
    PerfTimer timer;
    timer.Start();
    counter->Advance(100);
    EXPECT_EQ(timer.GetDuration(), 0.0);
}

TEST(PerfTimer, FrameRateTimerIsOneProcessWideInstance) {
    EXPECT_EQ(&FrameRateTimer(), &FrameRateTimer());
}

}  // namespace
}  // namespace Pyxa
