#include "foundation/app/foundation_startup.h"

#include <gtest/gtest.h>

#include "foundation/errors/foundation_error.h"

namespace {

struct Raised {
    FatalErrorInfo info;
};

FatalErrorInfo RaiseInvalidParameter(const wchar_t* expression, const wchar_t* function) {
    FatalErrorGuard guard([](const FatalErrorInfo& info) { throw Raised{info}; });
    try {
        InvalidParameterHandler(expression, function, L"file.cpp", 12, 0);
    } catch (const Raised& r) {
        return r.info;
    }
    return {};
}

TEST(FoundationStartup, RunsOnce) {
    FoundationStartup();
    FoundationStartup();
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
    FatalErrorInfo info = RaiseInvalidParameter(L"caf\u00e9 \u20ac", L"f");
    EXPECT_STREQ(info.detail, "caf\xe9 ?");
}

}  // namespace
