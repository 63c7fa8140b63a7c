#include "platform/process.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/testing/scoped_env.h"

namespace platform {
namespace {

TEST(ProcessTest, TheRecorderRecordsCopiesInsteadOfStartingThem) {
    ScopedCopyRecorder recorder;
    EXPECT_TRUE(RunCopyOfThisProgram("KR_TEST_COPY", std::string("a\0b", 3)));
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

TEST(ProcessTest, EndProcessNowEndsWithTheStatus) {
    EXPECT_EXIT(EndProcessNow(7), ::testing::ExitedWithCode(7), "");
}

}  // namespace
}  // namespace platform
