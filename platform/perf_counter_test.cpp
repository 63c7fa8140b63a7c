/*
 * Checks that the system counters run forward in nanoseconds, then drives the counters by hand to
 * check steps, stamps and a missing counter.
 */
#include "platform/perf_counter.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(PerfCounter, SystemCountersRunForwardInNanoseconds) {
    std::int64_t frequency = 0, first = 0, second = 0;
    ASSERT_TRUE(QueryPerformanceFrequency(&frequency));
    EXPECT_EQ(frequency, 1000000000);
    ASSERT_TRUE(QueryPerformanceCounter(&first));
    ASSERT_TRUE(QueryPerformanceCounter(&second));
    EXPECT_GE(second, first);
    const std::uint64_t stamp = ReadTimeStampCounter();
    EXPECT_GE(ReadTimeStampCounter(), stamp);
}

TEST(PerfCounter, ManualCounterStepsOnEveryReadAndCarriesTheTimeStamp) {
    ScopedManualPerfCounter counter;
    counter->step = 2;
    counter->stamps_per_count = 10;
    std::int64_t value = -1;
    ASSERT_TRUE(QueryPerformanceCounter(&value));
    EXPECT_EQ(value, 0);
    ASSERT_TRUE(QueryPerformanceCounter(&value));
    EXPECT_EQ(value, 2);
    // Two reads at 2 counts each moved the counter by 4, and 4 counts at 10 stamps each make 40.
    EXPECT_EQ(ReadTimeStampCounter(), 40u);
    counter->Advance(5);
    // Advance goes by its argument and not by step: 5 counts add 50 stamps to the 40.
    EXPECT_EQ(ReadTimeStampCounter(), 90u);
}

TEST(PerfCounter, ManualCounterWithoutFrequencyIsAMissingCounter) {
    ScopedManualPerfCounter counter;
    counter->frequency = 0;
    std::int64_t value = 77;
    EXPECT_FALSE(QueryPerformanceFrequency(&value));
    EXPECT_FALSE(QueryPerformanceCounter(&value));
    // The 77 set above shows that a failed query leaves the caller's variable alone.
    EXPECT_EQ(value, 77);
}

}  // namespace
}  // namespace platform
