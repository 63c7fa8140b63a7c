/*
 * Exercises process starting and ending, both through the test switches and for real. The recorder
 * and the catcher replace the dangerous half of a call, while the measured run starts a real shell
 * and the last test really exits, in a child process.
 */
#include "platform/process.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/testing/scoped_env.h"

namespace platform {
namespace {

TEST(ProcessTest, TheRecorderRecordsCopiesInsteadOfStartingThem) {
    ScopedCopyRecorder recorder;
    EXPECT_TRUE(RunCopyOfThisProgram("KR_TEST_COPY", std::string("a\0b", 3)));
    // The explicit length of 3 keeps the zero byte, at which a plain literal would be cut to one
    // character.
    const std::vector<std::pair<std::string, std::string>> expected = {{"KR_TEST_COPY", std::string("a\0b", 3)}};
    EXPECT_EQ(recorder.Started(), expected);
}

TEST(ProcessTest, AMarkerIsTakenOnce) {
    kr_testing::ScopedEnv marker("KR_TEST_MARKER", "1");
    EXPECT_TRUE(TakeEnvironmentMarker("KR_TEST_MARKER"));
    EXPECT_EQ(std::getenv("KR_TEST_MARKER"), nullptr);
    EXPECT_FALSE(TakeEnvironmentMarker("KR_TEST_MARKER"));
}

TEST(ProcessTest, TheCatcherTurnsAnImmediateEndIntoAnException) {
    ScopedProcessEndCatcher catcher;
    try {
        EndProcessNow(3);
        ADD_FAILURE() << "returned";
    } catch (const ProcessEnded& ended) {
        EXPECT_EQ(ended.status, 3);
    }
}

TEST(ProcessTest, AMeasuredRunReportsItsStatusAndItsPeakMemory) {
    // dd reads 64 MB into one buffer, so the run held at least that much.
    ProgramRun run;
    ASSERT_TRUE(RunProgramMeasured("/bin/sh", {"-c", "dd if=/dev/zero of=/dev/null bs=64M count=1 2>/dev/null; exit 3"},
                                   {"PATH=/usr/bin:/bin"}, &run));
    // The exit after dd sets the status and makes the shell wait for dd, so the shell's usage
    // takes in dd's peak.
    EXPECT_EQ(run.exitStatus, 3);
    EXPECT_GE(run.peakResidentBytes, 64.0 * 1024 * 1024);
    // The upper bound catches a wrong unit: 64 MB scaled by 1024 once too often would read as 64
    // GB.
    EXPECT_LT(run.peakResidentBytes, 1024.0 * 1024 * 1024);
    EXPECT_GE(run.processorSeconds, 0.0);
    EXPECT_GT(run.wallSeconds, 0.0);
}

TEST(ProcessTest, EndProcessNowEndsWithTheStatus) {
    // No catcher is installed here, so the real exit runs; EXPECT_EXIT keeps it out of the test
    // program itself.
    EXPECT_EXIT(EndProcessNow(7), ::testing::ExitedWithCode(7), "");
}

}  // namespace
}  // namespace platform
