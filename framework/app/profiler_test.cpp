/*
 * Runs the profiler on a scripted counter and compares whole report texts. The tests move the
 * time-stamp counter by hand, so shares, averages and longest calls come out as exact numbers.
 * Profiler state and tick rate are process-wide, so the fixture clears up what one test could
 * leave to the next.
 */
#include "framework/app/profiler.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/message_box.h"
#include "platform/perf_counter.h"

namespace Pyxa {
namespace {

// Time-stamp ticks run at 1,000,000 per second once calibrated, so 1000
// ticks are one millisecond.
class ProfilerTest : public ::testing::Test {
protected:
    // At 1000 counts per second the 10 ms calibration spans 10 counts; with 1000 stamps per count
    // that is 10000 ticks, times 100 gives 1,000,000 per second. The step moves the counter as it
    // is read, without which the calibration loop would never reach its target.
    void SetUp() override {
        counter_->frequency = 1000;
        counter_->step = 1;
        counter_->stamps_per_count = 1000;
        counter_->stamp = 5000000;
        ResetTickRateForTesting();
    }
    void TearDown() override {
        // Stopping comes first because it may calibrate and cache a rate, which the reset below
        // then drops.
        if (IsProfiling()) ProfileStop();
        ResetTickRateForTesting();
    }

    // Moves only the stamps, not the performance counter; 12.5 ms become 12500 ticks. Fractions of
    // a tick are cut off.
    void AdvanceMs(double ms) { counter_->stamp += static_cast<std::uint64_t>(ms * 1000); }

    platform::ScopedManualPerfCounter counter_;
};

TEST_F(ProfilerTest, TickRateIsCalibratedAgainstThePerformanceCounterAndCached) {
    EXPECT_EQ(MeasureTickRate(), 1000000);
    EXPECT_EQ(GetTickRate(), 1000000);
    // The changed ratio must not show until the cache is reset; then 10 counts of 3 stamps, times
    // 100, give 3000.
    counter_->stamps_per_count = 3;
    EXPECT_EQ(GetTickRate(), 1000000);
    ResetTickRateForTesting();
    EXPECT_EQ(GetTickRate(), 3000);
}

TEST_F(ProfilerTest, MissingPerformanceCounterGivesTickRateOne) {
    counter_->frequency = 0;
    EXPECT_EQ(GetTickRate(), 1);
}

TEST_F(ProfilerTest, TimeStampCounterThatDoesNotMoveGivesTickRateOne) {
    // Both stamps of the calibration are equal, so the rate comes out as 0 and is raised to 1,
    // which keeps later divisions valid.
    counter_->stamps_per_count = 0;
    EXPECT_EQ(MeasureTickRate(), 1);
}

TEST_F(ProfilerTest, WithNoSectionsTheReportIsTheTotalTimeLine) {
    EXPECT_FALSE(IsProfiling());
    ProfileStart();
    EXPECT_TRUE(IsProfiling());
    AdvanceMs(2500);
    ProfileStop();
    EXPECT_FALSE(IsProfiling());
    EXPECT_EQ(GetProfileReport(), "Total Time: 2500.00\n");
}

TEST_F(ProfilerTest, ReportGivesShareAverageAndLongestCall) {
    ProfileStart();
    // Draw takes 10 + 30 + 20 = 60 ms; the gaps of 3 times 5 ms and the 25 ms at the end bring the
    // total to 100.
    for (double ms : {10.0, 30.0, 20.0}) {
        ProfileBegin("Draw");
        AdvanceMs(ms);
        ProfileEnd("Draw");
        AdvanceMs(5);
    }
    AdvanceMs(25);
    ProfileStop();
    EXPECT_EQ(GetProfileReport(),
              "Total Time: 100.00\n"
              "Draw (3 calls, %60.00 time): 60.00 (20.00 avg, 30.00 longest)\n");
}

TEST_F(ProfilerTest, NestedCallsOfOneSectionCountTwiceButMeasureTheOuterInterval) {
    ProfileStart();
    ProfileBegin("Update");
    AdvanceMs(10);
    ProfileBegin("Update");
    AdvanceMs(20);
    // Closes the inner call only and adds no time. The outer interval is 10 + 20 + 30 = 60 ms, and
    // the average divides it by both calls.
    ProfileEnd("Update");
    AdvanceMs(30);
    ProfileEnd("Update");
    AdvanceMs(40);
    ProfileStop();
    EXPECT_EQ(GetProfileReport(),
              "Total Time: 100.00\n"
              "Update (2 calls, %60.00 time): 60.00 (30.00 avg, 60.00 longest)\n");
}

TEST_F(ProfilerTest, EndWithoutABeginChangesNothing) {
    ProfileStart();
    // An end alone must not create an entry, so this name has no line in the report.
    ProfileEnd("Never");
    ProfileBegin("Once");
    AdvanceMs(10);
    ProfileEnd("Once");
    ProfileEnd("Once");  // one end too many
    ProfileBegin("Once");
    AdvanceMs(20);
    ProfileEnd("Once");
    AdvanceMs(20);
    ProfileStop();
    EXPECT_EQ(GetProfileReport(),
              "Total Time: 50.00\n"
              "Once (2 calls, %60.00 time): 30.00 (15.00 avg, 20.00 longest)\n");
}

TEST_F(ProfilerTest, SectionsAreKeyedAndOrderedWithoutRegardToCase) {
    ProfileStart();
    // "BETA" falls into the entry made by "beta", which keeps its first spelling and counts two
    // calls.
    for (const char* name : {"gamma", "beta", "Alpha", "BETA"}) {
        ScopedProfileSection section(name);
        AdvanceMs(1);
    }
    ProfileStop();
    const std::string report = GetProfileReport();
    const size_t alpha = report.find("Alpha (1 calls");
    const size_t beta = report.find("beta (2 calls");
    const size_t gamma = report.find("gamma (1 calls");
    ASSERT_NE(alpha, std::string::npos) << report;
    ASSERT_NE(beta, std::string::npos) << report;
    ASSERT_NE(gamma, std::string::npos) << report;
    EXPECT_LT(alpha, beta);
    EXPECT_LT(beta, gamma);
}

TEST_F(ProfilerTest, NothingIsRecordedWhileOffAndStartEmptiesTheTable) {
    // Dropped because profiling is off. "First" is recorded, but the second start clears it, so
    // the final report has no section lines.
    ProfileBegin("Before");
    ProfileStart();
    ProfileBegin("First");
    ProfileEnd("First");
    ProfileStop();
    ProfileEnd("Before");
    ProfileStart();
    AdvanceMs(1);
    ProfileStop();
    EXPECT_EQ(GetProfileReport(), "Total Time: 1.00\n");
}

TEST_F(ProfilerTest, LongMeasurementsGiveTheSameResultAcrossEventBatches) {
    ProfileStart();
    // Makes 10000 events, so two batches of 4096 are applied during the run and the other 1808 at
    // the stop. Each call lasts 2 ticks, or 0.002 ms, which prints as 0.00 although the sum is 10
    // ms.
    for (int i = 0; i < 5000; ++i) {
        ProfileBegin("Tick");
        AdvanceMs(0.002);
        ProfileEnd("Tick");
    }
    ProfileStop();
    EXPECT_EQ(GetProfileReport(),
              "Total Time: 10.00\n"
              "Tick (5000 calls, %100.00 time): 10.00 (0.00 avg, 0.00 longest)\n");
}

// Puts resets and boxes into one list, so that a test can check their order as well as their
// number.
class RecordingKeyHost : public ProfilerKeyHost {
public:
    void ResetFrameTimer() override { calls.push_back("reset"); }
    int ShowSystemMessageBox(const std::string& text, const std::string& caption, std::uint32_t type) override {
        calls.push_back(caption + "|" + text);
        EXPECT_EQ(type, platform::MB_OK);
        return platform::IDOK;
    }
    std::vector<std::string> calls;
};

TEST_F(ProfilerTest, ProfilerKeyStartsThenStopsAndShowsTheReport) {
    RecordingKeyHost host;
    ToggleProfiling(host);
    EXPECT_TRUE(IsProfiling());
    EXPECT_EQ(host.calls, std::vector<std::string>{"reset"});
    AdvanceMs(12.5);
    ToggleProfiling(host);
    EXPECT_FALSE(IsProfiling());
    // The second reset must follow the box, so that the time spent reading the report is discarded
    // too.
    EXPECT_EQ(host.calls, (std::vector<std::string>{"reset", "Perf Results|Total Time: 12.50\n", "reset"}));
}

}  // namespace
}  // namespace Pyxa
