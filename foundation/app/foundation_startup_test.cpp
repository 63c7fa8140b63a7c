/*
 * Checks that start-up seeds the random generator only once, and that invalid-parameter reports
 * carry the right texts. The generator and the start-up flag are shared by the whole process, so
 * the first test sets the seeds it relies on itself.
 */
#include "foundation/app/foundation_startup.h"

#include <gtest/gtest.h>

#include "foundation/errors/foundation_error.h"
#include "platform/clock.h"
#include "platform/random.h"

namespace {

struct StartupRaised {
    FatalErrorInfo info;
};

FatalErrorInfo RaiseInvalidParameter(const wchar_t* expression, const wchar_t* function) {
    // Raising the error does not return, so the guard's handler throws to bring a copy of the
    // report back to the test.
    FatalErrorGuard guard([](const FatalErrorInfo& info) { throw StartupRaised{info}; });
    try {
        InvalidParameterHandler(expression, function, L"file.cpp", 12, 0);
    } catch (const StartupRaised& r) {
        return r.info;
    }
    return {};
}

// The start-up seeds the random generator from the tick count the first
// time only: a later call leaves the generator's sequence alone.
TEST(FoundationStartup, RunsOnce) {
    // Uses up the one real run, so the call further down is certain to be a repeated one.
    FoundationStartup();
    platform::ScopedManualClock clock(777);
    platform::SeedRandom(777);
    const int seeded_from_the_clock = platform::Random();
    platform::SeedRandom(1);
    const int seeded_with_one = platform::Random();
    // If both seeds gave the same first number, the last check could not detect a reseeding from
    // the clock, which stands at 777.
    ASSERT_NE(seeded_from_the_clock, seeded_with_one);

    platform::SeedRandom(1);
    FoundationStartup();
    EXPECT_EQ(platform::Random(), seeded_with_one);
}

TEST(InvalidParameterHandler, RaisesWithTheFunctionAndExpression) {
    FatalErrorInfo info = RaiseInvalidParameter(L"buffer != NULL", L"strcpy_s");
    EXPECT_STREQ(info.message, "!!! EXCEPTION_INVALID_PARAMETER !!!");
    EXPECT_STREQ(info.function, "strcpy_s");
    EXPECT_STREQ(info.detail, "buffer != NULL");
}

TEST(InvalidParameterHandler, AMissingFunctionNameIsUnknown) {
    FatalErrorInfo info = RaiseInvalidParameter(nullptr, nullptr);
    EXPECT_STREQ(info.function, "<unknown>");
    EXPECT_STREQ(info.detail, "");
    info = RaiseInvalidParameter(L"x", L"");
    EXPECT_STREQ(info.function, "<unknown>");
}

TEST(InvalidParameterHandler, WideTextPassesLatin1AndMarksTheRest) {
    // U+00E9 fits in one byte and stays 0xE9; U+20AC is above 0xFF and becomes '?'.
    FatalErrorInfo info = RaiseInvalidParameter(L"caf\u00e9 \u20ac", L"f");
    EXPECT_STREQ(info.detail, "caf\xe9 ?");
}

}  // namespace
