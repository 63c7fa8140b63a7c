/*
 * Checks what the error record holds, which handler receives it and how a raise ends the process.
 * Tests that go on after a raise use a guard whose handler throws the record out of the noreturn
 * call. Those that need the process to end run the raise in a death-test child and match its
 * stderr or exit code.
 */
#include "foundation/errors/foundation_error.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Leaves RaiseFoundationError by an exception only this test catches.
struct Raised {
    FatalErrorInfo info;
};

FatalErrorInfo RaiseAndCatch(const char* message, const char* function, const char* detail) {
    // The handler has to throw, since returning would reach the default handler and abort the test
    // program. The guard is destroyed on leaving this function, so the caller's own guard is
    // current again afterwards.
    FatalErrorGuard guard([](const FatalErrorInfo& info) { throw Raised{info}; });
    try {
        RaiseFoundationError(message, function, detail);
    } catch (const Raised& r) {
        return r.info;
    }
    ADD_FAILURE() << "returned from the raise";
    return {};
}

TEST(FoundationError, CarriesTheThreeTextsAndTheRaisingAddress) {
    FatalErrorInfo info = RaiseAndCatch("!!! MUTEX_LOCK_FAILED_ON_VSPRINTF !!!", "KrString::FormatV", "");
    EXPECT_STREQ(info.message, "!!! MUTEX_LOCK_FAILED_ON_VSPRINTF !!!");
    EXPECT_STREQ(info.function, "KrString::FormatV");
    EXPECT_STREQ(info.detail, "");
    EXPECT_NE(info.code_address, 0u);
}

TEST(FoundationError, TextsAreCutToTheirFieldsAndAlwaysEndInNul) {
    struct Case {
        std::size_t message, function, detail;
        std::size_t want_message, want_function, want_detail;
    };
    // The second row is the boundary: 1024 characters would fill the 1024-byte field and leave no
    // place for the NUL, so 1023 are kept.
    const Case cases[] = {
        {1023, 1023, 2047, 1023, 1023, 2047},
        {1024, 1024, 2048, 1023, 1023, 2047},
        {5000, 3000, 9000, 1023, 1023, 2047},
        {0, 1, 2, 0, 1, 2},
    };
    for (const Case& c : cases) {
        std::string m(c.message, 'm'), f(c.function, 'f'), d(c.detail, 'd');
        FatalErrorInfo info = RaiseAndCatch(m.c_str(), f.c_str(), d.c_str());
        EXPECT_EQ(std::strlen(info.message), c.want_message);
        EXPECT_EQ(std::strlen(info.function), c.want_function);
        EXPECT_EQ(std::strlen(info.detail), c.want_detail);
        EXPECT_EQ(info.message[sizeof info.message - 1], '\0');
        EXPECT_EQ(info.detail[sizeof info.detail - 1], '\0');
    }
}

TEST(FoundationError, NullTextsCountAsEmpty) {
    FatalErrorInfo info = RaiseAndCatch(nullptr, nullptr, nullptr);
    EXPECT_STREQ(info.message, "");
    EXPECT_STREQ(info.function, "");
    EXPECT_STREQ(info.detail, "");
}

TEST(FoundationError, TheRecordHasItsFixedLayout) {
    EXPECT_EQ(offsetof(FatalErrorInfo, function), 1024u);
    EXPECT_EQ(offsetof(FatalErrorInfo, detail), 2048u);
    EXPECT_EQ(offsetof(FatalErrorInfo, code_address), 4096u);
}

TEST(FoundationError, TheInnermostGuardReceivesIt) {
    // Stays 0 through the inner raise, which the inner guard takes; only the last raise, made
    // after that guard is gone, brings it to 1.
    int outer_calls = 0;
    FatalErrorGuard outer([&](const FatalErrorInfo&) {
        ++outer_calls;
        throw Raised{};
    });
    EXPECT_EQ(FatalErrorGuard::Current(), &outer);
    {
        FatalErrorInfo info = RaiseAndCatch("inner", "f", "d");
        EXPECT_STREQ(info.message, "inner");
        EXPECT_EQ(FatalErrorGuard::Current(), &outer);
    }
    EXPECT_THROW(RaiseFoundationError("outer", "f", "d"), Raised);
    EXPECT_EQ(outer_calls, 1);
}

TEST(FoundationErrorDeathTest, WithoutAGuardItIsPrintedAndAborts) {
    // In this style the child runs the test program afresh up to this statement rather than going
    // on from a bare fork, which matters once other threads exist.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(RaiseFoundationError("!!! SOMETHING BROKE !!!", "Fn::Name", "more"),
                 "Unrecoverable Error: !!! SOMETHING BROKE !!!.*function: Fn::Name.*detail: more");
}

TEST(FoundationErrorDeathTest, AHandlerThatReturnsStillEndsTheProcess) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The guard's handler does nothing, so the text matched here is printed by the default handler
    // that Dispatch falls through to.
    EXPECT_DEATH(
        {
            FatalErrorGuard guard([](const FatalErrorInfo&) {});
            RaiseFoundationError("returned", "f", "");
        },
        "returned");
}

TEST(FoundationErrorDeathTest, TheProcessHandlerServesThreadsWithoutAGuard) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The handler is installed only in the child, so later tests keep the default. Exit code 7
    // tells its own exit from an abort.
    EXPECT_EXIT(
        {
            Kr::SetProcessFatalErrorHandler([](const FatalErrorInfo& info) {
                std::fprintf(stderr, "process handler: %s\n", info.message);
                std::_Exit(7);
            });
            RaiseFoundationError("oops", "f", "");
        },
        ::testing::ExitedWithCode(7), "process handler: oops");
}

}  // namespace
